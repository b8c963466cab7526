// The item list of a folder: the folder's item table walked row by row into the grid and, for
// appointments, the calendar.
#include <algorithm>
#include <string>

#include "platform/text_codec.h"
#include "store/appointment_color.h"
#include "store/edb_reader.h"
#include "store/folder_id_text.h"
#include "store/item_dates.h"
#include "store/item_record.h"
#include "store/message_class.h"

namespace {

constexpr int kGridColumns = 11;
constexpr int kImageAttachment = 5;

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
    for (size_t pos = text.find(from); pos != std::u16string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

void TabsToBlanks(std::u16string& text) {
    std::replace(text.begin(), text.end(), u'\t', u' ');
}

uint64_t ReverseBytes(uint64_t value) {
    uint64_t out = 0;
    for (int i = 0; i < 8; ++i) {
        out = (out << 8) | (value & 0xFF);
        value >>= 8;
    }
    return out;
}

// The start (or end) of an appointment: the first column of the list with a date.
struct DateColumn {
    std::u16string text;
    std::u16string number;
    int column = -1;
};

DateColumn FirstDateColumn(const CTableDef* table, const CRowValues* row,
                           std::initializer_list<const char16_t*> names) {
    DateColumn out;
    for (const char16_t* name : names) {
        const int column = table->GetColumnIndex(name);
        std::u16string text = row->GetDateText(column, false);
        if (text.empty()) continue;
        out.text = std::move(text);
        out.number = row->GetDateText(column, true);
        out.column = column;
        break;
    }
    return out;
}

}  // namespace

bool CEdbReader::LoadFolderItems(TreeItem item, IItemGrid* grid) {
    // 1. A fresh grid and no selected folder.
    itemGrid = grid;
    if (grid) {
        grid->RemoveAll();
        grid->Invalidate();
    }
    SelectedFolderId.clear();
    SelectedFolderTable.clear();
    SelectedFolderId64 = 0;

    // 2. The folder's item table.
    std::u16string table;
    if (formatRevision >= 17) {
        std::u16string folderId;
        int64_t folderId64 = 0;
        const std::u16string record = FindFolderRecordByItem(item, &folderId, &folderId64);
        if (record.empty() || folderId.empty()) return false;
        SelectedFolderId = folderId;
        SelectedFolderId64 = folderId64;
        table = ToUpperAscii(record);
        SelectedFolderTable = table;
        table = ReplaceAll(table, u"FOLDERS", u"MSGHEADER");
        if (publicStore) {
            table += u"-" + FormatFolderId(folderId);
            SelectedFolderTable = ReplaceAll(ToUpperAscii(table), u"MSGHEADER", u"FOLDERS");
        }
    } else {
        table = FormatFolderId(GetFolderIdOfTreeItem(item));
    }
    table = ToUpperAscii(table);

    // 3.-4. Its columns: those of its template table, then its own.
    CTableDef rows(u"To Display Folders");
    const std::u16string templateName = catalog.GetTemplateTableName(table);
    LoadTableColumns(&rows, catalog.GetTableObjid(templateName.empty() ? table : templateName),
                     false);
    if (!templateName.empty() && ToUpperAscii(templateName) != table)
        LoadTableColumns(&rows, catalog.GetTableObjid(table), true);
    if (settingAllPagesCorrupted) rows.primary.SortById();

    // 5. Every row reaches AddItemRow through the row dispatch.
    const uint32_t root = catalog.GetTableFdpPage(table);
    if (root != 0) {
        VisitedPages visited;
        WalkPageTree(root, visited, &rows, 0, std::string(), nullptr);
    }
    return true;
}

void CEdbReader::AddItemRow(CTableDef* table, CRowValues* row) {
    if (table == nullptr || row == nullptr) return;
    auto column = [table](const char16_t* name) { return table->GetColumnIndex(name); };

    // 1. The key; the grid and the item load use its bytes in reverse order.
    const CColumnValue* keyValue = row->GetValue(column(u"N67b0"));
    const int64_t storedKey = keyValue ? keyValue->GetInt64() : 0;
    if (storedKey == 0) return;
    const auto key = static_cast<int64_t>(ReverseBytes(static_cast<uint64_t>(storedKey)));

    // 2. The newer layout keeps several folders' items in one table.
    if (formatRevision >= 17 && !SelectedFolderId.empty() &&
        row->GetHex(column(u"Q6748")) != SelectedFolderId)
        return;

    // 3.-8. Class, deleted mark, date, subject, sender, attachments.
    const std::u16string messageClass = row->GetText(column(u"S1a"));
    if (IsSystemMessageClass(messageClass)) return;
    const std::u16string deletedMark = row->GetHex(column(u"T668f"));
    int dateColumn = column(u"T39");
    std::u16string dateText = row->GetDateText(dateColumn, false);
    if (dateText.empty()) {
        dateColumn = column(u"T3007");
        dateText = row->GetDateText(dateColumn, false);
    }
    std::u16string subject = row->GetText(column(u"S3d")) + row->GetText(column(u"Se1d"));
    std::u16string from = row->GetText(column(u"S42"));
    if (settingFromMessageTable) from.clear();
    const CColumnValue* attachValue = row->GetValue(column(u"Be1b"));
    const bool hasAttachments = attachValue != nullptr && attachValue->GetFirstByte() != 0;

    // 9. Start and end of tasks and appointments.
    const ItemType type = GetItemTypeFromClass(messageClass);
    std::u16string startText;
    std::u16string endText;
    if (type == kItemTask) {
        const int startColumn = column(u"S3704");
        startText = row->GetDateText(startColumn, false);
        endText = FormatEndDate(row->GetInt64(startColumn), row->GetInt64(dateColumn), false);
        if (startText.empty()) startText = row->GetDateText(dateColumn, false);
    } else if (type == kItemAppointment) {
        DateColumn start = FirstDateColumn(table, row,
                                           {u"T814e", u"T10c3", u"S4031", u"S39ff", u"N7005",
                                            u"T809d", u"T8040", u"T803d", u"T60", u"T8032"});
        DateColumn end = FirstDateColumn(table, row,
                                         {u"T814d", u"T10c4", u"N65e3", u"Se04", u"N7004", u"T809c",
                                          u"T8041", u"T803e", u"T61"});
        if (start.text.empty() && !end.text.empty()) {
            const int64_t value = row->GetInt64(end.column);
            start.text = FormatDayBefore(value, false);
            start.number = FormatDayBefore(value, true);
        } else if (end.text.empty() && !start.text.empty()) {
            const int64_t value = row->GetInt64(start.column);
            end.text = FormatDayAfter(value, false);
            end.number = FormatDayAfter(value, true);
        }
        startText = start.number;
        endText = end.number;
    }

    // 10. Without a From text the sender comes from the item's body row.
    if (from.empty()) {
        itemRowFound = 0;
        CItemRecord record;
        std::u16string recipients;
        LoadItemContent(type, &key, recipients, from, &record, true);
        if (!itemRowFound) return;
    }

    // 11.-13.
    TabsToBlanks(subject);
    TabsToBlanks(from);
    if (from.empty() && subject.empty() && dateText.empty()) return;
    if (!IsListedMessageClass(messageClass, settingShowAllItems != 0)) return;

    // 14. The grid row.
    const size_t deletedAt = deletedMark.find(u"c8 01");
    const bool deleted = deletedAt != std::u16string::npos && deletedAt > 0;
    GridRow gridRow;
    const int columns = itemGrid ? itemGrid->GetColumnCount() : kGridColumns;
    gridRow.cells.resize(static_cast<size_t>(std::max(columns, kGridColumns)));
    auto& cells = gridRow.cells;
    cells[1].image = type;
    if (hasAttachments) cells[2].image = kImageAttachment;
    cells[3].text = from;
    cells[4].text = subject;
    cells[6].hasValue = true;
    cells[6].value = key;
    cells[7].text = dateText;
    cells[8].text = deleted ? u" DELETED" : u"";
    cells[9].text = startText;
    cells[10].text = endText;
    for (int i = 3; i <= 8; ++i)
        cells[static_cast<size_t>(i)].textColor = deleted ? kTextColorRed : kTextColorBlack;

    // 15. Appointments also go to the calendar, each in the next colour.
    if (type == kItemAppointment) {
        Appointment appointment;
        appointment.allDay = false;
        appointment.start = ParseFileTimeText(startText);
        appointment.end = ParseFileTimeText(endText);
        appointment.description = subject;
        appointment.backgroundColor = NextAppointmentColor();
        AppointmentColorCounter += kAppointmentColorStep;
        if (planner) planner->AddAppointment(appointment, true);
    }

    // 16.
    if (itemGrid) itemGrid->AddRow(gridRow, true);
}
