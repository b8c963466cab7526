// A reader for the store tests, working in a test folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/edb_reader.h"

// A reader working in `folder` (ending in "/") for databases of this page size and format
// revision.
inline std::unique_ptr<CEdbReader> MakeReader(const std::string& folder, int64_t pageSize,
                                              int32_t revision) {
    auto reader = std::make_unique<CEdbReader>(folder);
    reader->SetDatabaseFormat(pageSize, revision);
    return reader;
}
