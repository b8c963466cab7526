// The values of the selected item's body row that outlive the walk that found it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ese/column_value.h"
#include "store/message_class.h"

struct CItemRecord {
    // The eleven value slots, by the column each is copied from.
    enum Slot {
        kTextBody1,    // "N8223"
        kTextBody2,    // "N8212"
        kTextBody3,    // "S1000"
        kTextBody4,    // "N826f"
        kTextBody5,    // "N81e9"
        kHtmlBody1,    // "N1013"
        kHtmlBody2,    // "N683c"
        kRtfBody,      // "N1009"
        kStmExtents,   // "F6659"
        kAttachments,  // "N67b3"
        kRecipients,   // "N67b4"
        kSlotCount
    };

    CItemRecord() = default;
    CItemRecord(const CItemRecord&) = delete;
    CItemRecord& operator=(const CItemRecord&) = delete;
    ~CItemRecord() { Reset(); }

    // Empties the texts and deletes the eleven values, leaving the slots null.
    void Reset();
    // Empties the texts and gives every slot a fresh empty value (the item type stays).
    void ResetWithEmptyValues();

    std::u16string dateText;
    std::array<std::unique_ptr<CColumnValue>, kSlotCount> values;
    std::u16string sender;
    std::u16string detailsText;
    ItemType itemType = kItemMail;
};

// The column names of the slots, in slot order.
extern const char16_t* const kItemRecordColumns[CItemRecord::kSlotCount];
