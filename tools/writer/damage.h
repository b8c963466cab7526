// Damage for tests: mutations of a written database image in place (bit flips, zeroed and
// truncated pages, branch pages pointing back up, long-value chains that loop, tag counts and
// offsets out of range). Each page mutation can store a fresh checksum afterwards, so that a
// reader meets the damage itself rather than a checksum mismatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace esewriter {

class DamagedImage {
  public:
    DamagedImage(std::vector<uint8_t> bytes, uint32_t pageSize);
    static DamagedImage Load(const std::string& path, uint32_t pageSize);
    void Save(const std::string& path) const;

    std::vector<uint8_t>& Bytes() { return bytes_; }
    uint32_t PageSize() const { return pageSize_; }
    uint32_t PageCount() const;          // logical pages in the file
    uint8_t* Page(uint32_t pageNumber);  // null when the page lies beyond the file

    // Stores the page's checksum again (format taken from its flags).
    void Rechecksum(uint32_t pageNumber);

    // Flips bit `bit` (0..7) of the byte at file offset `offset`.
    void FlipBit(size_t offset, int bit);
    // Flips `count` bits at pseudo-random offsets after the two header pages (same seed, same
    // bits).
    void FlipRandomBits(uint32_t count, uint32_t seed);
    void ZeroPage(uint32_t pageNumber);
    // Cuts the file `keepBytes` bytes into logical page `pageNumber`.
    void Truncate(uint32_t pageNumber, uint32_t keepBytes = 0);

    // Branch page: makes the child pointer of node `node` (1 = first node after tag 0) point at
    // `target`, e.g. at the branch page itself or at the root.
    bool PointChildAt(uint32_t branchPage, uint32_t node, uint32_t target, bool rechecksum = true);
    // Sets the next-page number of a page (a leaf chain that loops when pointed back).
    void SetNextPage(uint32_t pageNumber, uint32_t next, bool rechecksum = true);
    // Sets the tag count (itagMicFree) of a page.
    void SetTagCount(uint32_t pageNumber, uint16_t count, bool rechecksum = true);
    // Overwrites the size and offset words of tag `tag` (flags kept on small pages).
    void SetTag(uint32_t pageNumber, uint32_t tag, uint16_t size, uint16_t offset,
                bool rechecksum = true);

  private:
    std::vector<uint8_t> bytes_;
    uint32_t pageSize_;
};

}  // namespace esewriter
