// A reader for the store tests, working in a test folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/edb_reader.h"

// A reader working in `folder` (ending in "/") for databases of this format revision; the reader
// and its record decoder are told the revision alike.
inline std::unique_ptr<CEdbReader> MakeReader(const std::string& folder, int32_t revision) {
    auto reader = std::make_unique<CEdbReader>(folder);
    reader->formatRevision = revision;
    reader->decoder.formatRevision = revision;
    return reader;
}
