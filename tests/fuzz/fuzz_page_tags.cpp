// Fuzz target: one page of 4, 8, 16 or 32 KiB made from the input, parsed as the walk parses
// every page it enters: tags, page kind, branch entries and long-value nodes. Every position the
// decoder hands back must lie inside the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ese/page_decoder.h"
#include "ese/page_header.h"

namespace {

constexpr int64_t kPageSizes[] = {4096, 8192, 16384, 32768};
constexpr int32_t kRevisions[] = {0x09, 0x0e, 0x11, 0x14, 0xc8};

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static CEsePageDecoder decoder;
    static std::unique_ptr<uint8_t[]> page(new uint8_t[kLargestPageSize]);

    // Byte 0: page size (bits 0-1), revision (bits 2-4), all-slots flag (bit 5).
    const uint8_t control = data[0];
    const int64_t pageSize = kPageSizes[control & 3];
    decoder.pageSize = pageSize;
    decoder.formatRevision = kRevisions[((control >> 2) & 7) % 5];
    decoder.allSlots = (control >> 5) & 1;
    ++data;
    --size;

    // The input fills the page from its start; a short input is mirrored to the page's end so
    // that the tag array (which grows backwards from the end) is reached by small inputs too.
    uint8_t* buffer = page.get();
    std::memset(buffer, 0, kLargestPageSize);
    const size_t head = std::min<size_t>(size, static_cast<size_t>(pageSize));
    std::memcpy(buffer, data, head);
    if (size < static_cast<size_t>(pageSize) && size > 40) {
        const size_t tail = std::min<size_t>(size - 40, static_cast<size_t>(pageSize) - head);
        std::memcpy(buffer + pageSize - tail, data + size - tail, tail);
    }

    (void)GetPageKind(ReadU32(buffer + kPageFlagsOffset));

    PageTagLists tags;
    const int count = decoder.ParsePageTags(buffer, tags);
    Require(count >= 0 && static_cast<size_t>(count) == tags.Count());
    Require(tags.offsets.size() == tags.Count() && tags.flags.size() == tags.Count());
    const uint32_t h = static_cast<uint32_t>(decoder.HeaderSize());
    for (size_t i = 0; i < tags.Count(); ++i) {
        Require(h + tags.offsets[i] + tags.sizes[i] <= static_cast<uint64_t>(pageSize));
        Require(tags.flags[i] < 8);
    }

    BranchEntries branch;
    decoder.ReadBranchEntries(buffer, tags, branch);
    Require(branch.prefixOffset + branch.prefixLength <= static_cast<uint64_t>(pageSize));
    for (size_t i = 0; i < branch.Count(); ++i)
        Require(branch.suffixOffsets[i] + branch.suffixLengths[i] <=
                static_cast<uint64_t>(pageSize));

    std::vector<LongValueNode> nodes;
    uint32_t prefixOffset = 0;
    uint16_t prefixLength = 0;
    decoder.ReadLongValueNodes(buffer, tags, nodes, prefixOffset, prefixLength);
    Require(prefixOffset + prefixLength <= static_cast<uint64_t>(pageSize));
    for (const LongValueNode& node : nodes) {
        Require(node.suffixOffset + node.suffixLength <= static_cast<uint64_t>(pageSize));
        Require(node.dataOffset + node.dataLength <= static_cast<uint64_t>(pageSize));
        (void)CEsePageDecoder::AssembleKey64(buffer + prefixOffset, prefixLength,
                                             buffer + node.suffixOffset, node.suffixLength,
                                             node.prefixLength);
    }
    return 0;
}
