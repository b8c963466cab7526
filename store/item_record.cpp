/*
 * Names the columns the slots are copied from, in Slot order, and gives two ways to clear a
 * record: leaving every slot null, or filling each slot with a fresh empty value.
 */
#include "store/item_record.h"

const char16_t* const kItemRecordColumns[CItemRecord::kSlotCount] = {
    u"N8223", u"N8212", u"S1000", u"N826f", u"N81e9", u"N1013",
    u"N683c", u"N1009", u"F6659", u"N67b3", u"N67b4"};

void CItemRecord::Reset() {
    dateText.clear();
    detailsText.clear();
    sender.clear();
    for (auto& value : values) value.reset();
}

void CItemRecord::ResetWithEmptyValues() {
    Reset();
    for (auto& value : values) value = std::make_unique<CColumnValue>();
}
