/*
 * Positional access to a row's values: both GetValue forms return null for a negative position or
 * one at or past Count(). GetInt64 reads through the const form.
 */
#include "ese/row_values.h"

const CColumnValue* CRowValues::GetValue(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return &values_[static_cast<size_t>(i)];
}

CColumnValue* CRowValues::GetValue(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    refillTracked_ = false;  // the value may be changed through the pointer
    return &values_[static_cast<size_t>(i)];
}

int64_t CRowValues::GetInt64(int i) const {
    const CColumnValue* v = GetValue(i);
    uint64_t number = 0;
    // Gives 0 for a position out of range or when the value yields no number; otherwise the
    // unsigned number is reinterpreted as signed.
    if (v == nullptr || !v->GetHighOrderNumber(&number)) return 0;
    return static_cast<int64_t>(number);
}
