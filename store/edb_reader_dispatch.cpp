// Row dispatch: every decoded row reaches the reader by its descriptor's row-set name.
#include <cstring>
#include <utility>

#include "ese/catalog_table.h"
#include "platform/coding.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/folder_table_columns.h"
#include "store/item_record.h"
#include "store/item_walk_columns.h"
#include "store/selected_item.h"

namespace {

std::u16string HexOf(const CTableDef* table, const CRowValues* row, std::u16string_view column) {
    const int index = table->GetColumnIndex(column);
    return index < 0 ? std::u16string() : row->GetHex(index);
}

// A value of exactly 8 bytes read with its first byte as the most significant; else 0.
int64_t BigEndianOf(const CRowValues* row, int index) {
    const CColumnValue* value = row->GetValue(index);
    if (value == nullptr || value->Length() != 8) return 0;
    return static_cast<int64_t>(ReadBigEndian(value->Data(), 8));
}

}  // namespace

CEdbReader::RowSetKind CEdbReader::RowSetKindOf(const std::u16string& name) {
    if (name == kCatalogTableName) return RowSetKind::kCatalog;
    if (name == u"Mailbox") return RowSetKind::kMailbox;
    if (name == u"Folders") return RowSetKind::kFolders;
    if (name == u"To Display Folders") return RowSetKind::kFolderItems;
    if (name == u"Msg") return RowSetKind::kItemBody;
    if (name == u"1-23" || name == u"1-A" || name == u"1-24" || name == u"1-25" || name == u"1-26")
        return RowSetKind::kAttachments;
    return RowSetKind::kOther;
}

CEdbReader::RowSetKind CEdbReader::RowSetKindOfTable(const CTableDef& table) {
    // The kind of the last descriptor's name is kept: a walk hands every row of one table.
    const std::u16string& name = table.name;
    if (&table != dispatchTable_ || name.size() != dispatchName_.size() ||
        std::memcmp(name.data(), dispatchName_.data(), name.size() * sizeof(char16_t)) != 0) {
        dispatchTable_ = &table;
        dispatchName_ = table.name;
        dispatchKind_ = RowSetKindOf(dispatchName_);
    }
    return dispatchKind_;
}

ColumnTextResolver CEdbReader::SeparatedTextResolver(const CTableDef* table, CRowValues* row) {
    return [this, table, row](int index) { ResolveSeparatedText(table, row, index); };
}

uint8_t CEdbReader::DispatchTableRow(CTableDef* table, CRowValues* row, int64_t searchKey,
                                     void* extra) {
    if (table == nullptr || row == nullptr) return 0;
    const RowSetKind kind = RowSetKindOfTable(*table);

    if (kind == RowSetKind::kCatalog) {
        if (!AddCatalogRow(*row, &catalog, &catalogColumns))
            decoder.PassOverDamaged(DamageKind::kRecord);
        return 0;
    }

    if (kind == RowSetKind::kMailbox) {
        const int nameIndex = table->GetColumnIndex(u"S3001");
        ResolveSeparatedText(table, row, nameIndex);
        const std::u16string mailboxName = row->GetText(nameIndex);
        const std::u16string number = HexOf(table, row, u"Q6764");
        if (nameText != nullptr) nameText->SetText(mailboxName);
        if (!mailboxName.empty() && !number.empty()) {
            mailboxNames.push_back(mailboxName);
            mailboxNumbers.push_back(number);
        }
        return 0;
    }

    if (kind == RowSetKind::kFolders) {
        // The folder table's walk passes the column positions of its table.
        const FolderTableColumns& column = extra != nullptr
                                               ? *static_cast<const FolderTableColumns*>(extra)
                                               : FolderTableColumns(*table);
        int64_t id64 = 0;
        if (const CColumnValue* v = row->GetValue(column.id); v != nullptr && v->Length() == 8)
            id64 = v->GetInt64();
        for (const int index : {column.name, column.containerClass, column.urlName})
            ResolveSeparatedText(table, row, index);
        std::u16string id = row->GetHex(column.id);
        std::u16string parent = row->GetHex(column.parent);
        std::u16string mailbox = row->GetHex(column.mailbox);
        std::u16string folderName = row->GetText(column.name);
        if (nameText != nullptr) nameText->SetText(folderName);
        if (!folderName.empty() && !id.empty() && !parent.empty() && !mailbox.empty()) {
            CMailboxFolders& target = currentRecord != nullptr ? *currentRecord : folders;
            target.names.push_back(std::move(folderName));
            target.ids.push_back(std::move(id));
            target.parentIds.push_back(std::move(parent));
            target.mailboxNumbers.push_back(std::move(mailbox));
            target.containerClasses.push_back(row->GetText(column.containerClass));
            target.urlNames.push_back(row->GetText(column.urlName));
            target.treeItems.push_back(0);
            target.ids64.push_back(id64);
        }
        return 0;
    }

    if (kind == RowSetKind::kFolderItems) {
        // The walk of a folder's items passes the column positions of its table.
        AddItemRow(table, row, static_cast<const ItemListColumns*>(extra));
        return 0;
    }

    // An item's body row: only the one whose key, read big-endian, is the walk's search key. Its
    // sender and details texts kept apart from the record are read from the long values.
    if (kind == RowSetKind::kItemBody) {
        if (searchKey == 0) return 0;
        const ItemBodyWalk walk = extra != nullptr ? *static_cast<const ItemBodyWalk*>(extra)
                                                   : ItemBodyWalk(*table, nullptr);
        if (BigEndianOf(row, walk.key) == searchKey) {
            itemRowFound = 1;
            LoadSelectedItem(table, row, walk.record, SeparatedTextResolver(table, row));
        }
        return 0;
    }

    // An attachment row: its own key ("Q3f88" in the older layout, "N65f9" in the newer), or else
    // its "Q674a", read big-endian, is the walk's search key. Its names, MIME type and content id
    // kept apart from the record are read from the long values of the table walked.
    if (kind == RowSetKind::kAttachments) {
        if (searchKey == 0) return 0;
        const AttachmentRowWalk walk = extra != nullptr
                                           ? *static_cast<const AttachmentRowWalk*>(extra)
                                           : AttachmentRowWalk(*table, formatRevision, nullptr);
        if (BigEndianOf(row, walk.own) == searchKey || BigEndianOf(row, walk.item) == searchKey)
            AddAttachmentRow(table, row, walk.list, SeparatedTextResolver(table, row));
        return 0;
    }

    // Rows of any other name are dropped.
    return 0;
}
