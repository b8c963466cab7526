// The item list of a folder: the folder's item table walked row by row into the grid and, for
// appointments, the calendar.
#include <algorithm>
#include <optional>
#include <string>

#include "ese/key_values.h"
#include "platform/text_codec.h"
#include "platform/text_replace.h"
#include "store/appointment_color.h"
#include "store/edb_reader.h"
#include "store/folder_id_text.h"
#include "store/item_dates.h"
#include "store/item_grid.h"
#include "store/item_list_columns.h"
#include "store/item_record.h"
#include "store/message_class.h"

namespace {

// The start (or end) of an appointment: the first column of the list with a date.
struct DateColumn {
    std::u16string text;
    std::u16string number;
    int column = -1;
};

DateColumn FirstDateColumn(const CRowValues* row, const std::vector<int>& columns) {
    DateColumn out;
    for (const int column : columns) {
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
    // A fresh grid and no selected folder.
    itemGrid = grid;
    if (grid) {
        grid->RemoveAll();
        grid->Invalidate();
    }
    SelectedFolderId.clear();
    SelectedFolderTable.clear();
    SelectedFolderId64 = 0;

    // The folder's item table: named by the folder's id in the older layout; in the newer the
    // folder table's name with "FOLDERS" replaced by "MSGHEADER": the table of its mailbox, or in
    // a public store the folder's own (its folder table's name followed by "-" and its id).
    std::u16string table;
    if (HasNewerLayout(formatRevision)) {
        std::u16string folderId;
        int64_t folderId64 = 0;
        const std::u16string record = FindFolderRecordByItem(item, &folderId, &folderId64);
        if (record.empty() || folderId.empty()) return false;
        SelectedFolderId = folderId;
        SelectedFolderId64 = folderId64;
        SelectedFolderTable =
            ToUpperAscii(publicStore ? record + u"-" + FormatFolderId(folderId) : record);
        table = ReplaceAll(SelectedFolderTable, u"FOLDERS", u"MSGHEADER");
    } else {
        table = FormatFolderId(GetFolderIdOfTreeItem(item));
    }
    table = ToUpperAscii(table);

    // Its columns: those of its template table, then its own.
    CTableDef rows(u"To Display Folders");
    const uint32_t root = OpenTableForWalk(table, TableColumns::kWithTemplate, &rows);
    if (settingAllPagesCorrupted) rows.primary.SortById(&rows.secondary);

    // Every row reaches AddItemRow through the row dispatch.
    if (root != 0) {
        ItemListColumns columns(rows);
        VisitedPages visited;
        WalkPageTree(root, visited, &rows, 0, std::string(), &columns);
    }
    return true;
}

void CEdbReader::AddItemRow(CTableDef* table, CRowValues* row, const ItemListColumns* known) {
    if (table == nullptr || row == nullptr) return;
    std::optional<ItemListColumns> own;
    const ItemListColumns& column = known ? *known : own.emplace(*table);

    // The key; the grid and the item load use its bytes in reverse order.
    const CColumnValue* keyValue = row->GetValue(column.key);
    const int64_t storedKey = keyValue ? keyValue->GetInt64() : 0;
    if (storedKey == 0) return;
    const int64_t key = SwapInt64Bytes(storedKey);

    // The newer layout keeps several folders' items in one table: only the selected folder's.
    if (HasNewerLayout(formatRevision) && !SelectedFolderId.empty() &&
        row->GetHex(column.folder) != SelectedFolderId)
        return;

    // Class, deleted mark, date, subject, sender, attachments; system items are not listed.
    for (const int textColumn :
         {column.messageClass, column.subject, column.subjectSuffix, column.from})
        ResolveSeparatedText(table, row, textColumn);
    const std::u16string messageClass = row->GetText(column.messageClass);
    if (IsSystemMessageClass(messageClass)) return;
    const std::u16string deletedMark = row->GetHex(column.deletedMark);
    int dateColumn = column.date;
    std::u16string dateText = row->GetDateText(dateColumn, false);
    if (dateText.empty()) {
        dateColumn = column.dateFallback;
        dateText = row->GetDateText(dateColumn, false);
    }
    std::u16string subject = row->GetText(column.subject) + row->GetText(column.subjectSuffix);
    std::u16string from = row->GetText(column.from);
    if (settingFromMessageTable) from.clear();
    const CColumnValue* attachValue = row->GetValue(column.attachments);
    const bool hasAttachments = attachValue != nullptr && attachValue->GetFirstByte() != 0;

    // Start and end of tasks and appointments.
    const ItemType type = GetItemTypeFromClass(messageClass);
    std::u16string startText;
    std::u16string endText;
    if (type == kItemTask) {
        const int startColumn = column.taskStart;
        startText = row->GetDateText(startColumn, false);
        endText = FormatEndDate(row->GetInt64(startColumn), row->GetInt64(dateColumn), false);
        if (startText.empty()) startText = row->GetDateText(dateColumn, false);
    } else if (type == kItemAppointment) {
        DateColumn start = FirstDateColumn(row, column.appointmentStarts);
        DateColumn end = FirstDateColumn(row, column.appointmentEnds);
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

    // Without a From text the sender comes from the item's body row; an item without one is not
    // listed.
    if (from.empty()) {
        itemRowFound = 0;
        CItemRecord record;
        std::u16string recipients;
        LoadItemContent(type, &key, recipients, from, &record, true);
        if (!itemRowFound) return;
    }

    // Tabs become blanks; an item without sender, subject and date, or of a class not listed,
    // is left out.
    ReplaceTabs(subject);
    ReplaceTabs(from);
    if (from.empty() && subject.empty() && dateText.empty()) return;
    if (!IsListedMessageClass(messageClass, settingShowAllItems != 0)) return;

    // The grid row.
    const size_t deletedAt = deletedMark.find(u"c8 01");
    const bool deleted = deletedAt != std::u16string::npos && deletedAt > 0;
    GridRow gridRow;
    const int columns = itemGrid ? itemGrid->GetColumnCount() : kGridColumnCount;
    gridRow.cells.resize(static_cast<size_t>(std::max<int>(columns, kGridColumnCount)));
    auto& cells = gridRow.cells;
    cells[kGridType].image = type;
    if (hasAttachments) cells[kGridAttachment].image = kImageAttachment;
    cells[kGridFrom].text = from;
    cells[kGridSubject].text = subject;
    cells[kGridKey].hasValue = true;
    cells[kGridKey].value = key;
    cells[kGridDate].text = dateText;
    cells[kGridStatus].text = deleted ? u" DELETED" : u"";
    cells[kGridStart].text = startText;
    cells[kGridEnd].text = endText;
    for (int i = kGridFrom; i <= kGridStatus; ++i)
        cells[static_cast<size_t>(i)].textColor = deleted ? kTextColorRed : kTextColorBlack;

    // Appointments also go to the calendar, each in the next colour.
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

    // The row goes to the grid last.
    if (itemGrid) itemGrid->AddRow(gridRow, true);
}
