// Texts numbered in the order first seen, for the folder tree build's lookups.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

// Texts numbered 0, 1, 2, ... in the order first seen: an open-addressing table of views, so
// that numbering a text costs one hash and no allocation of its own. The texts must stay in
// place and unchanged while the table lives.
class TextNumbering {
  public:
    void Reserve(size_t count);
    // The number of `text`; -1 when it was never numbered.
    int Find(std::u16string_view text) const;
    // The number of `text`, a new one (Count() before the call) when it was never numbered.
    int Number(std::u16string_view text);
    size_t Count() const { return texts_.size(); }

    // Equal texts, compared as bytes (char16_t's character comparison goes one by one).
    static bool Same(std::u16string_view a, std::u16string_view b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
    }

  private:
    struct Slot {
        size_t hash = 0;
        int number = -1;  // -1: empty
    };
    // The slot holding `text`, or the empty slot where it would go.
    size_t SlotOf(std::u16string_view text, size_t hash) const;
    void Rehash(size_t slotCount);

    std::vector<Slot> slots_;                 // a power of two in size, at most half full
    std::vector<std::u16string_view> texts_;  // by number
};
