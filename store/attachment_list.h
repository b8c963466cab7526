// The attachments of one item as parallel lists, one entry per attachment row in the order the
// rows were met; entry i of every list belongs to the same attachment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ese/column_value.h"

struct CAttachmentList {
    std::vector<std::u16string> mimeTypes;    // "S370e"
    std::vector<std::u16string> contentIds;   // "S3712"
    std::vector<std::u16string> fileNames;    // first non-empty of the display and file names
    std::vector<CColumnValue> data;           // "N3701": the data or a long-value reference
    std::vector<std::u16string> secondNames;  // "S678e", else "S4031"
    std::vector<int64_t> keys;                // "N67b0", 0 when not 8 bytes long

    size_t Count() const { return fileNames.size(); }
    void Clear() {
        mimeTypes.clear();
        contentIds.clear();
        fileNames.clear();
        data.clear();
        secondNames.clear();
        keys.clear();
    }
};
