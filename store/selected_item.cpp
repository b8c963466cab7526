/*
 * Fills the selected item's record from one row. The record is reset, then given the "T39" date
 * text and a copy of each slot column. Next comes the sender, taken from four address-list
 * columns. Last, a details writer runs that matches the record's item type. The optional resolver
 * is called on a column before that column is read.
 */
#include "store/selected_item.h"

#include "store/item_details.h"

void LoadSelectedItem(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                      const ColumnTextResolver& resolve) {
    if (record == nullptr || table == nullptr || row == nullptr) return;
    // Resetting first keeps nothing from the record's previous item.
    record->ResetWithEmptyValues();
    record->dateText = row->GetDateText(table->GetColumnIndex(u"T39"), false);
    for (int slot = 0; slot < CItemRecord::kSlotCount; ++slot) {
        const CColumnValue* value = row->GetValue(table->GetColumnIndex(kItemRecordColumns[slot]));
        record->values[static_cast<size_t>(slot)]->Assign(value);
    }
    record->sender = BuildSenderAddress(table, row, resolve);
    // The switch reads the item type as the record holds it after the slots are assigned.
    switch (record->itemType) {
        case kItemJournal:
            WriteJournalDetails(table, row, record, resolve);
            break;
        case kItemTask:
            WriteTaskDetails(table, row, record, resolve);
            break;
        case kItemAppointment:
            WriteAppointmentDetails(table, row, record, resolve);
            break;
        case kItemContact:
            WriteContactDetails(table, row, record, true, resolve);
            break;
        case kItemDistributionList:
            WriteContactDetails(table, row, record, false, resolve);
            break;
        default:  // mail, sticky notes and the rest have no details
            break;
    }
}

std::u16string BuildSenderAddress(const CTableDef* table, const CRowValues* row,
                                  const ColumnTextResolver& resolve) {
    if (table == nullptr || row == nullptr) return {};
    // The columns are tried in this order, and that order decides between two candidates.
    static constexpr const char16_t* kColumns[4] = {u"N67b5", u"N67b6", u"L3fde", u"N6776"};
    std::u16string lists[4];
    for (int i = 0; i < 4; ++i) {
        const int index = table->GetColumnIndex(kColumns[i]);
        // The resolver runs only for columns the table has, and only when a callable was given.
        if (index >= 0 && resolve) resolve(index);
        lists[i] = row->GetAddressList(index);
    }
    for (const auto& text : lists)
        if (text.find(u'@') != std::u16string::npos) return text;
    for (const auto& text : lists)
        if (!text.empty()) return text;
    // All four lists are empty or missing.
    return {};
}
