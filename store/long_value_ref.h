// Whether a column value of an item or attachment row refers to a long value, and its id.
#pragma once

#include <cstdint>

#include "ese/column_value.h"

// True when the value is a long-value reference with a non-zero id (`id` receives it): a value
// of 1 to 6 bytes whose first four bytes (fewer widened with zeros) are the id, little-endian.
inline bool HoldsLongValueReference(const CColumnValue& value, uint32_t* id) {
    if (value.Empty() || value.Length() > 6) return false;
    const uint32_t found = ColumnFirstDword(&value);
    if (id != nullptr) *id = found;
    return found != 0;
}
