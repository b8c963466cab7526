// Fuzz target for the text forms of a column value: its readings, dates, recipient list and
// address list, which read strings at every byte offset of the value.
#include <cstddef>
#include <cstdint>

#include "ese/column_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CColumnValue value(data, static_cast<uint32_t>(size));
    (void)value.ToString();
    (void)value.ToHex();
    (void)value.ToDateText(false);
    (void)value.ToDateText(true);
    (void)value.ToFileTime();
    (void)value.DecodeRecipients();
    (void)value.DecodeAddressList();
    return 0;
}
