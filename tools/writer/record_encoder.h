// Encoding of one table record: the 4-byte record header, fixed columns with their null bitmap,
// variable columns with their end offsets, and the tagged columns with their entry array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writer/ese_database_design.h"

namespace esewriter {

// Receives the long values a record separates and returns their long-value ids.
class LongValueSink {
  public:
    virtual ~LongValueSink() = default;
    virtual uint32_t StoreLongValue(const Bytes& value, ValueCompression compression,
                                    bool columnCompressed) = 0;
    virtual uint32_t StoreGeneratedLongValue(const GeneratedBytes& value,
                                             ValueCompression compression,
                                             bool columnCompressed) = 0;
    // The id of the long value stored under `shareName` (EseCell::shareName), taken once more;
    // 0 when none is stored under it yet.
    virtual uint32_t ShareLongValue(const std::string& shareName) = 0;
    // Stores `lid` under `shareName` for later cells.
    virtual void NameLongValue(const std::string& shareName, uint32_t lid) = 0;
};

struct RecordColumn {
    const EseColumnDesign* design = nullptr;
    bool fromTemplate = false;  // a template table's column used by a derived table
};

struct RecordContext {
    uint32_t pageSize = 8192;
    uint32_t formatRevision = 0x0c;
    LongValueSink* longValues = nullptr;
};

// Size in a record of a fixed column (Binary and Text fixed columns: their maximum size).
uint32_t FixedColumnSize(const EseColumnDesign& column);

bool IsLongValueType(ColumnType type);

// `columns` are the columns a row of the table may hold (its own and, for a derived table, the
// template's). Throws std::runtime_error on a cell for an unknown column or a value that does
// not fit its column.
Bytes EncodeRecord(const std::vector<RecordColumn>& columns, const EseRow& row,
                   const RecordContext& context);

// Stored (possibly compressed) form of a value: applies `compression` and keeps the result only
// when it is shorter than the value. `compressed` tells whether it was.
Bytes CompressValue(const Bytes& value, ValueCompression compression, bool columnCompressed,
                    uint32_t formatRevision, uint32_t codePage, bool& compressed);

}  // namespace esewriter
