// The child entries of a branch page.
#include "ese/page_decoder.h"

void CEsePageDecoder::ReadBranchEntries(const uint8_t* page, const PageTagLists& tags,
                                        BranchEntries& out) const {
    out.Clear();
    if (tags.Count() == 0) return;
    const uint32_t header = static_cast<uint32_t>(HeaderSize());
    const uint32_t size = static_cast<uint32_t>(pageSize);
    out.prefixOffset = header + tags.offsets[0];
    out.prefixLength = tags.sizes[0];
    for (size_t i = 1; i < tags.Count(); ++i) {
        const uint32_t s = tags.sizes[i];
        const uint32_t nodeStart = header + tags.offsets[i];
        uint32_t o = nodeStart;
        uint16_t prefixLength = 0;
        const bool compressed = (tags.flags[i] & ~kNodeFlagVersion) != 0;
        const uint32_t fields = compressed ? 4 : 2;
        // The key-length fields and the 4-byte child number must lie inside the node.
        if (s < fields + 4) continue;
        if (compressed) {
            prefixLength = ReadU16(page + o) & 0x1FFF;
            o += 2;
        }
        uint32_t keyLength = ReadU16(page + o) & 0x1FFF;
        o += 2;
        if (keyLength > s - fields - 4) keyLength = 0;
        if (nodeStart + s > size) continue;
        out.children.push_back(ReadU32(page + nodeStart + s - 4));
        out.suffixOffsets.push_back(o);
        out.suffixLengths.push_back(static_cast<uint16_t>(keyLength));
        out.prefixLengths.push_back(prefixLength);
    }
}
