/*
 * Gives texts numbers 0, 1, 2, ... in first-seen order, using an open-addressing table with linear
 * probing. slots_ holds each text's hash and number, and texts_ holds the views by number. Number
 * grows the table before it probes, so the table stays at most half full. SlotOf then always
 * reaches the match or an empty slot. Rehash places each kept hash again without hashing its text.
 */
#include "store/text_numbering.h"

#include <algorithm>
#include <functional>
#include <utility>

void TextNumbering::Reserve(size_t count) {
    // This finds the smallest power of two from 16 that is at least twice count. For example,
    // count 20 goes 16, 32, 64.
    size_t slotCount = 16;
    while (slotCount < 2 * count) slotCount *= 2;
    if (slotCount > slots_.size()) Rehash(slotCount);
}

size_t TextNumbering::SlotOf(std::u16string_view text, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    // This loop ends because the table is never more than half full, so an empty slot exists.
    while (slots_[at].number >= 0) {
        const Slot& slot = slots_[at];
        if (slot.hash == hash && Same(texts_[static_cast<size_t>(slot.number)], text)) return at;
        at = (at + 1) & mask;
    }
    return at;
}

int TextNumbering::Find(std::u16string_view text) const {
    if (slots_.empty()) return -1;
    return slots_[SlotOf(text, std::hash<std::u16string_view>()(text))].number;
}

int TextNumbering::Number(std::u16string_view text) {
    // Growing before the insert keeps the table half full with the new text too. For example, 8
    // texts in 16 slots give 2 * 9 = 18 > 16, so the table doubles to 32.
    if (2 * (texts_.size() + 1) > slots_.size()) Rehash(std::max<size_t>(16, 2 * slots_.size()));
    const size_t hash = std::hash<std::u16string_view>()(text);
    Slot& slot = slots_[SlotOf(text, hash)];
    if (slot.number < 0) {
        slot = {hash, static_cast<int>(texts_.size())};
        texts_.push_back(text);
    }
    return slot.number;
}

void TextNumbering::Rehash(size_t slotCount) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slotCount));
    texts_.reserve(slotCount / 2);
    for (const Slot& slot : old) {
        if (slot.number < 0) continue;
        size_t at = slot.hash & (slotCount - 1);
        while (slots_[at].number >= 0) at = (at + 1) & (slotCount - 1);
        slots_[at] = slot;
    }
}
