/*
 * Classifies a page by its flags. Pages with the new record format flag are tested first, then
 * older pages, and the first test that matches decides the class.
 */
#include "ese/page_header.h"

namespace {

bool AllSet(uint32_t flags, uint32_t bits) {
    return (flags & bits) == bits;
}

constexpr uint32_t kNewFormat = kPageFlagNewRecordFormat;

}  // namespace

PageKind GetPageKind(uint32_t flags) {
    // This is tested before the data leaf, since a long-value leaf also has the leaf bit set.
    if (AllSet(flags, kNewFormat | kPageFlagLongValue | kPageFlagLeaf)) return kPageLongValueLeaf;
    if (AllSet(flags, kNewFormat | kPageFlagLeaf)) return kPageDataLeaf;
    // A long-value root of the newer layout is an "other" page like its branch pages.
    if (AllSet(flags, kNewFormat | kPageFlagRoot) && (flags & kPageFlagLongValue) == 0)
        return kPageRoot;
    if (AllSet(flags, kNewFormat)) return kPageOther;
    if (AllSet(flags, kPageFlagLongValue | kPageFlagLeaf)) return kPageLongValueLeaf;
    // Only the older format gives class 6; for example, flags 0x0081 do.
    if (AllSet(flags, kPageFlagLongValue | kPageFlagRoot)) return kPageLongValueRoot;
    if (AllSet(flags, kPageFlagLeaf)) return kPageDataLeaf;
    if (AllSet(flags, kPageFlagRoot)) return kPageRoot;
    return kPageOther;
}
