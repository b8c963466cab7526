#include "ese/page_header.h"

namespace {

bool AllSet(uint32_t flags, uint32_t bits) {
    return (flags & bits) == bits;
}

}  // namespace

PageKind GetPageKind(uint32_t flags) {
    if (AllSet(flags, 0x0882)) return kPageLongValueLeaf;
    if (AllSet(flags, 0x0802)) return kPageDataLeaf;
    // A long-value root of the newer layout is an "other" page like its branch pages.
    if (AllSet(flags, 0x0801) && (flags & kPageFlagLongValue) == 0) return kPageRoot;
    if (AllSet(flags, 0x0800)) return kPageOther;
    if (AllSet(flags, 0x0082)) return kPageLongValueLeaf;
    if (AllSet(flags, 0x0081)) return kPageLongValueRoot;
    if (AllSet(flags, 0x0002)) return kPageDataLeaf;
    if (AllSet(flags, 0x0001)) return kPageRoot;
    return kPageOther;
}
