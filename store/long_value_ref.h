// Whether a column value of an item or attachment row refers to a long value, and its id.
#pragma once

#include <cstdint>

#include "ese/column_compression.h"
#include "ese/column_value.h"
#include "ese/database_header.h"

// Whether the value is a long-value reference (its bytes are the long value's id). From the
// revision whose tagged entries carry flag bytes on, the entry's separated flag decides, whatever
// the value's length; before it, a value of 1 to 6 bytes is a reference.
inline bool IsLongValueReference(const CColumnValue& value, int formatRevision) {
    if (value.Empty()) return false;
    return formatRevision < kFirstRevisionWithTagFlags ? value.Length() <= 6 : value.Separated();
}

// True when the value is a long-value reference with a non-zero id (`id` receives it). The id is
// the value's first four bytes (fewer widened with zeros), little-endian.
inline bool HoldsLongValueReference(const CColumnValue& value, int formatRevision, uint32_t* id) {
    if (!IsLongValueReference(value, formatRevision)) return false;
    const uint32_t found = ColumnFirstDword(&value);
    if (id != nullptr) *id = found;
    return found != 0;
}
