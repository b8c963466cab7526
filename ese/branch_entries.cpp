// The child entries of a branch page.
#include "ese/page_decoder.h"

// Tag 0 holds the page's shared key prefix and is recorded only as an offset and length. Each
// later tag adds one entry as positions within `page`. Damaged nodes are skipped, so the number of
// entries can be smaller than the number of tags minus one.
void CEsePageDecoder::ReadBranchEntries(const uint8_t* page, const PageTagLists& tags,
                                        BranchEntries& out) {
    out.Clear();
    if (tags.Count() == 0) return;
    const uint32_t header = static_cast<uint32_t>(HeaderSize());
    const uint32_t size = static_cast<uint32_t>(pageSize);
    out.prefixOffset = header + tags.offsets[0];
    out.prefixLength = tags.sizes[0];
    for (size_t i = 1; i < tags.Count(); ++i) {
        const uint32_t nodeSize = tags.sizes[i];
        const uint32_t nodeStart = header + tags.offsets[i];
        // Any flag besides the version flag means the node starts with an extra prefix-length
        // word.
        const bool compressed = (tags.flags[i] & ~kNodeFlagVersion) != 0;
        // The key-length words, then the key, then the 4-byte child number.
        const uint32_t fields = compressed ? 4 : 2;
        const uint32_t leastNode = fields + 4;
        // The size check comes after `nodeStart <= size` is known, so `size - nodeStart` cannot
        // wrap. An uncompressed node needs at least 6 bytes and a compressed one at least 8.
        if (nodeStart > size || nodeSize > size - nodeStart || leastNode > nodeSize) {
            PassOverDamaged(DamageKind::kRecord);
            continue;
        }
        uint32_t position = nodeStart;
        uint16_t prefixLength = 0;
        if (compressed) {
            prefixLength = ReadU16(page + position) & kNodeKeyLengthMask;
            position += 2;
        }
        uint32_t keyLength = ReadU16(page + position) & kNodeKeyLengthMask;
        position += 2;
        // For example, an uncompressed node of 10 bytes leaves 10 - 6 = 4 bytes for the key. A
        // longer key is treated as empty.
        if (keyLength > nodeSize - leastNode) {
            PassOverDamaged(DamageKind::kRecord);  // the key is cut off; the child is kept
            keyLength = 0;
        }
        // The child page number is always the node's last 4 bytes, so it can be read even when the
        // key was cut off.
        out.children.push_back(ReadU32(page + nodeStart + nodeSize - 4));
        out.suffixOffsets.push_back(position);
        out.suffixLengths.push_back(static_cast<uint16_t>(keyLength));
        out.prefixLengths.push_back(prefixLength);
    }
}
