// The scan of a newly opened database: catalog, mailbox table, folder tables, folder tree and,
// for the older layout, the column lists of the item and attachment tables.
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "ese/catalog_table.h"
#include "ese/ese_database.h"
#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "store/folder_table_columns.h"

namespace {

constexpr char16_t kTextAnalyzing[] = u"Analyzing file please wait...";
constexpr char16_t kTextMailboxes[] = u"Getting mailbox information please wait...";
constexpr char16_t kTextFolders[] = u"Getting folder information please wait...";
constexpr char16_t kTextTree[] = u"making mailbox tree please wait...";
constexpr char16_t kTextMessages[] = u"Getting message information please wait...";
constexpr char16_t kTextAttachments[] = u"Getting attachment information please wait...";

void SetControlText(ITextControl* control, const std::u16string& text) {
    if (control) control->SetText(text);
}

}  // namespace

bool CEdbReader::ScanDatabase(const std::string& edbPath, const std::string& stmPath,
                              int64_t pageSizeArg, ITreeControl* tree) {
    // The progress texts and bar start empty.
    treeControl = tree;
    SetControlText(stepText, u"");
    SetControlText(nameText, u"");
    SetControlText(counterText, u"");
    if (progressBar) progressBar->SetPosition(0);

    // The files: the database must open, the streaming file may fail.
    databaseFile.Close();
    if (!databaseFile.Open(edbPath)) return false;
    if (!stmPath.empty()) {
        streamingFile.Close();
        streamingFile.Open(stmPath);
    }

    // The decoder reads this file.
    PointDecoderAt(&databaseFile, pageSizeArg, &decoder);
    fileSize = decoder.fileSize;
    pageSize = pageSizeArg;
    decoder.allSlots = settingAllPagesCorrupted;
    currentRecord = nullptr;

    VisitedPages visited;

    // The catalog: its rows are kept and fill the catalog map.
    visited.insert(kCatalogRootPage);
    catalogColumns.ForgetRecords();
    SetControlText(stepText, kTextAnalyzing);
    WalkPageTree(kCatalogRootPage, visited, FindTableDef(kCatalogTableName), 0, std::string(),
                 nullptr);
    visited.clear();

    // The mailbox table: the names and numbers of the mailboxes.
    {
        CTableDef mailbox(u"Mailbox");
        const uint32_t root = OpenTableForWalk(u"Mailbox", TableColumns::kOwn, &mailbox);
        if (settingAllPagesCorrupted) mailbox.primary.SortById();
        SetControlText(stepText, kTextMailboxes);
        WalkPageTree(root, visited, &mailbox, 0, std::string(), nullptr);
        visited.clear();
    }

    // The folder tables: one for the older layout, one per mailbox (and public store) after.
    SetControlText(stepText, kTextFolders);
    currentRecord = nullptr;
    if (!HasNewerLayout(formatRevision)) {
        LoadFolderTable(u"Folders", visited);
    } else {
        std::vector<std::u16string> names;
        for (const std::u16string& name : catalog.names) {
            std::u16string upper = ToUpperAscii(name);
            if (upper.starts_with(u"FOLDERS")) names.push_back(std::move(upper));
        }
        for (const std::u16string& name : names) {
            auto record = std::make_unique<CMailboxFolders>();
            record->tableName = name;
            currentRecord = record.get();
            folderRecords.push_back(std::move(record));
            LoadFolderTable(name, visited);
        }
    }

    // The folder tree, built from the folder tables.
    SetControlText(stepText, kTextTree);
    currentRecord = nullptr;
    BuildFolderTree();

    if (HasNewerLayout(formatRevision)) return true;

    // The item table and the attachment tables of the older layout get their columns.
    SetControlText(stepText, kTextMessages);
    msgTable.name = u"Msg";
    LoadTableColumns(&msgTable, catalog.GetTableObjid(u"Msg"), false);

    // The attachment tables take their columns from the table they were made from: "1-23" from
    // its template, the other four all from the first template that "1-24", "1-A", "1-25" or
    // "1-26" names; a table that names none from itself ("1-26" for the four).
    SetControlText(stepText, kTextAttachments);
    const auto columnSource = [this](std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) {
            std::u16string source = catalog.GetTemplateTableName(name);
            if (!source.empty()) return source;
        }
        return std::u16string(*std::prev(names.end()));
    };
    attach23Table.name = u"1-23";
    LoadTableColumns(&attach23Table, catalog.GetTableObjid(columnSource({u"1-23"})), false);

    const uint32_t sourceObjid =
        catalog.GetTableObjid(columnSource({u"1-24", u"1-A", u"1-25", u"1-26"}));
    attach24Table.name = u"1-24";
    attachATable.name = u"1-A";
    attach25Table.name = u"1-25";
    attach26Table.name = u"1-26";
    for (CTableDef* table : {&attach24Table, &attachATable, &attach25Table, &attach26Table})
        LoadTableColumns(table, sourceObjid, false);

    if (settingAllPagesCorrupted) {
        for (CTableDef* table : {&msgTable, &attach23Table, &attach24Table, &attach25Table,
                                 &attach26Table, &attachATable})
            table->primary.SortById();
    }
    return true;
}

void CEdbReader::LoadFolderTable(const std::u16string& tableName, VisitedPages& visited) {
    CTableDef folderTable(u"Folders");
    const uint32_t root = OpenTableForWalk(tableName, TableColumns::kOwn, &folderTable);
    if (settingAllPagesCorrupted) folderTable.primary.SortById();
    FolderTableColumns columns(folderTable);
    WalkPageTree(root, visited, &folderTable, 0, std::string(), &columns);
}
