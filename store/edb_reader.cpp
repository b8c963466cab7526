// Construction and destruction of the reader object, and its catalog descriptor.
#include "store/edb_reader.h"

#include "ese/catalog.h"
#include "platform/disk_folders.h"

namespace {

struct CatalogColumn {
    const char16_t* name;
    uint32_t type;
    uint32_t id;
    int16_t size;
    uint8_t fetch;  // 0: the catalog dispatch never reads it, so records leave it empty
};

// The catalog's own columns, in the order of a decoded catalog row (ese/catalog.h).
constexpr CatalogColumn kCatalogSchema[] = {
    {u"ObjidTable", 4, 1, 4, 1},
    {u"Type", 3, 2, 2, 1},
    {u"Id", 4, 3, 4, 1},
    {u"ColtypOrPgnoFDP", 4, 4, 4, 1},
    {u"SpaceUsage", 4, 5, 4, 1},
    {u"Flags", 4, 6, 4, 0},
    {u"PagesOrLocale", 4, 7, 4, 0},
    {u"RootFlag", 1, 8, 1, 0},
    {u"RecordOffset", 3, 9, 2, 0},
    {u"LCMapFlags", 4, 10, 4, 0},
    {u"Name", 10, 128, 255, 1},
    {u"Stats", 9, 129, 255, 0},
    {u"TemplateTable", 10, 130, 255, 1},
    {u"DefaultValue", 9, 131, 255, 1},
    {u"KeyFldIDs", 9, 132, 255, 0},
    {u"VarSegMac", 9, 133, 255, 0},
    {u"ConditionalColumns", 9, 134, 255, 0},
    {u"TupleLimits", 9, 135, 255, 0},
    {u"Version", 9, 136, 255, 0},
    {u"CallbackData", 11, 256, 0, 0},
    {u"CallbackDependencies", 11, 257, 0, 0},
};

}  // namespace

CEdbReader::CEdbReader(std::string folder) {
    SelectedFolderId.clear();
    SelectedFolderTable.clear();
    SelectedFolderId64 = 0;

    pageSize = 8192;
    decoder.pageSize = 8192;
    fileSize = 0;
    treeControl = nullptr;
    // A relative folder would put the work folder, which is emptied on every item load and
    // removed with the reader, wherever the program happens to run.
    if (!folder.empty() && folder.front() == '/')
        decoder.workFolder = folder + "CommonFunctions/";
    else
        decoder.noWorkFolder = true;

    auto catalogDef = std::make_unique<CTableDef>(u"MSysObjects");
    catalogDef->objid = kCatalogObjid;
    catalogDef->rootPage = kCatalogRootPage;
    for (const CatalogColumn& column : kCatalogSchema)
        catalogDef->AddColumn(column.name, column.type, column.size, column.id, column.fetch,
                              CColumnValue(), false);
    catalogTableDef_ = catalogDef.get();
    tableDefs.push_back(std::move(catalogDef));

    decoder.rowCallback = &CEdbReader::RowCallback;
    decoder.recordPeek = &CEdbReader::RecordPeek;
    decoder.peekContext = this;
    decoder.callbackContext = this;

    for (const auto& [name, recordSize] : ReaderRecordFileSpecs())
        recordFiles.push_back(std::make_unique<CTempRecordFile>(recordSize, name));
}

CEdbReader::~CEdbReader() {
    databaseFile.Close();
    streamingFile.Close();
    const std::string work = decoder.GetWorkFolder();
    if (!work.empty()) DeleteFolderTree(work);
    tableDefs.clear();
    recordFiles.clear();
    DestroyMailboxFolderList(folderRecords);
}

void DestroyMailboxFolderList(std::vector<std::unique_ptr<CMailboxFolders>>& records) {
    records.clear();
}

uint8_t CEdbReader::RowCallback(CTableDef* table, CRowValues* row, void* context, int64_t searchKey,
                                void* extra) {
    if (context == nullptr) return 0;
    return static_cast<CEdbReader*>(context)->DispatchTableRow(table, row, searchKey, extra);
}

bool CEdbReader::RecordPeek(CTableDef* table, const uint8_t* record, uint32_t length,
                            void* context) {
    // A record of the reader's own catalog that repeats a column definition of a table made
    // alike is added as it is; only while the reader's own dispatch receives the rows, as a walk
    // that hands them to another callback sees every record.
    auto* reader = static_cast<CEdbReader*>(context);
    return reader != nullptr && table != nullptr && table == reader->catalogTableDef_ &&
           reader->decoder.rowCallback == &CEdbReader::RowCallback &&
           reader->decoder.callbackContext == reader &&
           reader->catalogColumns.AddRepeated(record, length);
}

CTableDef* CEdbReader::FindTableDef(std::u16string_view name) {
    for (const auto& table : tableDefs)
        if (table->name == name) return table.get();
    return nullptr;
}

void CEdbReader::WalkPageTree(int64_t page, VisitedPages& visited, CTableDef* table,
                              int64_t searchKey, std::string outputPath, void* extra) {
    CBTreeWalk walk(decoder);
    walk.cancelCheck = cancelCheck;
    walk.cancelContext = cancelContext;
    walk.progressBar = progressBar;
    walk.folderFilter = SelectedFolderId64;
    walk.Walk(page, visited, table, searchKey, outputPath, extra);
}
