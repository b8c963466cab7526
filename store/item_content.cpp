// Loading an item's body row. Only the part that the item list needs is here: the body row is
// found by the item key and its sender handed back; the body files and the preview come later.
#include <string>

#include "platform/folder_tree.h"
#include "store/edb_reader.h"
#include "store/item_record.h"

namespace {

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
    for (size_t pos = text.find(from); pos != std::u16string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

}  // namespace

std::u16string CEdbReader::LoadItemContent(int itemType, const int64_t* key,
                                           std::u16string& recipients, std::u16string& from,
                                           CItemRecord* record, bool rowOnly) {
    (void)recipients;
    (void)rowOnly;
    CItemRecord scratch;
    if (record == nullptr) record = &scratch;

    // 1. A fresh record of the given kind.
    record->ResetWithEmptyValues();
    record->itemType = itemType;

    // 2. Every item load starts with an empty work folder.
    DeleteFolderTree(decoder.GetWorkFolder());

    // 3.-5. The body row with this key, through the row dispatch of "Msg" rows.
    const int64_t searchKey = key ? *key : 0;
    if (searchKey != 0) {
        if (formatRevision <= 16) {
            const uint32_t root = catalog.GetTableFdpPage(u"Msg");
            if (root != 0) {
                VisitedPages visited;
                WalkPageTree(root, visited, &msgTable, searchKey, std::string(), record);
            }
        } else {
            const std::u16string bodyTable = ReplaceAll(SelectedFolderTable, u"FOLDERS", u"BODY");
            const uint32_t root = catalog.GetTableFdpPage(bodyTable);
            if (root != 0) {
                CTableDef body(u"Msg");
                LoadTableColumns(&body, catalog.GetTableObjid(bodyTable), false);
                VisitedPages visited;
                WalkPageTree(root, visited, &body, searchKey, std::string(), record);
            }
        }
    }

    // 6. The sender of the body row stands in for an empty From text.
    if (from.empty()) from = record->sender;

    // 7. Row-only loads end here; so, for now, do all others.
    return {};
}
