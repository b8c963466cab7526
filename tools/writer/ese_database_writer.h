// The test writer of ESE database files: turns an EseDatabaseDesign into a complete database
// (header and its shadow, database root page 1, catalog MSysObjects at page 4 and its shadow at
// page 24, one B-tree per table and one long-value tree per table with long-value columns), with
// header and page checksums. It shares no code with the project's reader.
#pragma once

#include <string>
#include <vector>

#include "tools/writer/ese_database_design.h"

namespace esewriter {

// Builds the file image. Throws std::runtime_error when the description cannot be written (an
// unsupported page size, a value too large for its column or page, duplicate keys, ...).
std::vector<uint8_t> BuildEseDatabase(const EseDatabaseDesign& design,
                                      EseWriteResult* result = nullptr);

// Builds the file image and writes it to `path` (created or truncated).
EseWriteResult WriteEseDatabase(const EseDatabaseDesign& design, const std::string& path);

// The catalog's own columns at a format revision, as the catalog lists them.
std::vector<EseColumnDesign> CatalogColumns(uint32_t formatRevision);

// Normalized key of a non-NULL key column value (see ese_database_design.h).
Bytes NormalizeKey(const EseColumnDesign& column, const Bytes& value);

// Long-value chunk size for a page size.
uint32_t LongValueChunkSize(uint32_t pageSize);

}  // namespace esewriter
