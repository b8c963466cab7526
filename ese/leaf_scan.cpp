// The node loop of a data leaf page.
#include "ese/page_decoder.h"

bool CEsePageDecoder::ScanLeafPage(const uint8_t* page, const PageTagLists& tags, CTableDef* table,
                                   int64_t searchKey, void* extra, int64_t folderFilter) {
    if (table == nullptr) return false;
    const uint32_t header = static_cast<uint32_t>(HeaderSize());
    // The column layout is checked at the page's first node; a row callback that decodes other
    // records in between ends that trust.
    inPageScan_ = true;
    pageLayoutChecked_ = false;
    // Tag 0 holds the page's external header or common key prefix, never a record.
    for (size_t i = 1; i < tags.Count(); ++i) {
        const uint8_t flags = tags.flags[i];
        if (flags & kNodeFlagDeleted) continue;
        const uint32_t start = header + tags.offsets[i];
        const uint32_t size = tags.sizes[i];
        LeafOutcome outcome;
        if ((flags & ~kNodeFlagVersion) == 0) {
            // Uncompressed key: read as the compressed layout from two bytes earlier, so that the
            // key length lands where that layout keeps it; else as stored. The node is damaged
            // when the first reading says so and the second gives no row either.
            outcome =
                DecodeLeafNode(table, page + start - 2, size + 2, searchKey, extra, folderFilter);
            if (outcome != LeafOutcome::kRow &&
                DecodeLeafNode(table, page + start, size, searchKey, extra, folderFilter) ==
                    LeafOutcome::kRow)
                outcome = LeafOutcome::kRow;
        } else {
            outcome = DecodeLeafNode(table, page + start, size, searchKey, extra, folderFilter);
        }
        if (outcome == LeafOutcome::kDamaged) PassOverDamaged(DamageKind::kRecord);
    }
    inPageScan_ = false;
    return true;
}
