// The files and texts of one loaded item, as the preview is fed with them. An empty path means
// that the item has no such body.
#pragma once

#include <array>
#include <string>
#include <vector>

struct CItemContentFiles {
    std::array<std::string, 5> textPaths;  // value slots 1 to 5
    std::array<std::string, 2> htmlPaths;  // slots 6 and 7
    std::string rtfPath;                   // slot 8, decompressed
    std::string mimePath;                  // slot 9, copied out of the streaming file
    std::u16string recipientsText;         // slot 11
    std::u16string dateText;
    std::vector<std::u16string> attachmentNames;  // in attachment order, empty names included
    std::u16string detailsText;
};
