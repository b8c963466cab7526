// Positional text, number and date reads of a row; a missing value gives the empty result.
#include "ese/row_values.h"

std::u16string CRowValues::GetText(int i) const {
    // Every reader here goes through the const GetValue, so a position out of range gives the
    // empty text (0 for GetFileTime) without calling into any value.
    const CColumnValue* v = GetValue(i);
    return v ? v->ToString() : std::u16string();
}

std::u16string CRowValues::GetHex(int i) const {
    const CColumnValue* v = GetValue(i);
    return v ? v->ToHex() : std::u16string();
}

uint64_t CRowValues::GetFileTime(int i) const {
    const CColumnValue* v = GetValue(i);
    return v ? v->ToFileTime() : 0;
}

std::u16string CRowValues::GetFileTimeNumber(int i) const {
    const CColumnValue* v = GetValue(i);
    return v ? v->FileTimeNumberText() : std::u16string();
}

// `numeric` is passed on unchanged; the row only adds the range check.
std::u16string CRowValues::GetDateText(int i, bool numeric) const {
    const CColumnValue* v = GetValue(i);
    return v ? v->ToDateText(numeric) : std::u16string();
}

std::u16string CRowValues::GetAddressList(int i) const {
    const CColumnValue* v = GetValue(i);
    // Address-list decoding is left entirely to the value.
    return v ? v->DecodeAddressList() : std::u16string();
}
