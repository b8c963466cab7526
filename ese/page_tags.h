// The tag array of a page: one entry per node, stored backwards from the end of the page.
#pragma once

#include <cstdint>
#include <vector>

// Three parallel lists in tag order (tag 0 first): data size, data offset counted from the end
// of the page header, node flags (1 version, 2 deleted, 4 compressed key).
struct PageTagLists {
    std::vector<uint16_t> sizes;
    std::vector<uint16_t> offsets;
    std::vector<uint8_t> flags;

    void Clear() {
        sizes.clear();
        offsets.clear();
        flags.clear();
    }
    size_t Count() const { return sizes.size(); }
};
