// Damaged input passed over, counted by kind. A decoder that meets damage stays quiet: it keeps
// what it could read and goes on. Every piece it passes over is counted here through the one
// helper of the decoder that owns the counts, so that a tool can say how much of a file was
// passed over. A piece is counted each time a walk passes over it.
#pragma once

#include <cstddef>
#include <cstdint>

enum class DamageKind : uint8_t {
    // A page passed over whole: beyond the file, of another tree, with a tag array reaching into
    // its header, entered a second time by one walk, or deeper than the deepest tree.
    kPage,
    // A node of a page passed over: one that runs past its page or cannot hold its key and data
    // (a leaf's record, a branch's child entry, a long-value chunk), a branch key cut off, or a
    // catalog row whose Type cannot be read.
    kRecord,
    // A value passed over or cut short: a record's fixed, variable or tagged values that lie
    // outside it, a compressed value whose data is damaged.
    kValue,
};
inline constexpr size_t kDamageKindCount = 3;

class CDamageCounts {
  public:
    void Count(DamageKind kind) { ++counts_[static_cast<size_t>(kind)]; }
    uint64_t Of(DamageKind kind) const { return counts_[static_cast<size_t>(kind)]; }
    uint64_t Total() const {
        uint64_t total = 0;
        for (const uint64_t count : counts_) total += count;
        return total;
    }
    void Clear() {
        for (uint64_t& count : counts_) count = 0;
    }

  private:
    uint64_t counts_[kDamageKindCount] = {};
};
