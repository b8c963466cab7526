// The page and record decoder: page reads, page headers and tags, records, long values.
#pragma once

#include <cstdint>
#include <string>

#include "ese/row_values.h"
#include "ese/table_def.h"
#include "platform/raw_file.h"

// Row callback: 0 lets the decoder destroy the row; any other value hands it to the table
// descriptor's kept rows.
using RowCallbackProc = uint8_t (*)(CTableDef* table, CRowValues* row, void* context,
                                    int64_t searchKey, void* extra);

class CEsePageDecoder {
  public:
    CEsePageDecoder() = default;
    CEsePageDecoder(const CEsePageDecoder&) = delete;
    CEsePageDecoder& operator=(const CEsePageDecoder&) = delete;
    ~CEsePageDecoder();

    // The folder for extracted files, ending in '/', created on every call.
    std::string GetWorkFolder() const;

    uint8_t allSlots = 0;
    int64_t pageSize = 8192;
    int64_t fileSize = 0;
    CRawFile* databaseFile = nullptr;
    std::string workFolder;
    RowCallbackProc rowCallback = nullptr;
    void* callbackContext = nullptr;
    int32_t formatRevision = 0;
};
