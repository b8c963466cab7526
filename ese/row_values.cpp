#include "ese/row_values.h"

const CColumnValue* CRowValues::GetValue(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return &values_[static_cast<size_t>(i)];
}

CColumnValue* CRowValues::GetValue(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    return &values_[static_cast<size_t>(i)];
}

int64_t CRowValues::GetInt64(int i) const {
    const CColumnValue* v = GetValue(i);
    if (v == nullptr) return 0;
    const int32_t n = v->Length();
    if (n == 8) return v->GetInt64();
    if (n < 1 || n > 7) return 0;
    // 1 to 7 bytes fill the high-order end of the little-endian number in their stored order.
    uint64_t result = 0;
    const uint8_t* b = v->Data();
    for (int k = n - 1; k >= 0; --k) result = (result << 8) | b[k];
    return static_cast<int64_t>(result << (8 * (8 - n)));
}
