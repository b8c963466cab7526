// Construction and destruction of the reader object, its catalog descriptor and column loads,
// and its tables opened for walks.
#include "store/edb_reader.h"

#include "ese/catalog_table.h"
#include "platform/disk_folders.h"
#include "platform/text_replace.h"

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

    std::unique_ptr<CTableDef> catalogDef = NewCatalogTableDef();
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
    folderRecords.clear();
}

void CEdbReader::SetDatabaseFormat(int64_t headerPageSize, int32_t revision) {
    pageSize = headerPageSize;
    decoder.pageSize = headerPageSize;
    formatRevision = revision;
    decoder.formatRevision = revision;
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

uint32_t CEdbReader::LoadTableColumns(CTableDef* table, uint32_t objid, bool secondary) {
    return LoadCatalogColumns(catalogColumns, objid, secondary, table);
}

uint32_t CEdbReader::OpenTableForWalk(const std::u16string& tableName, TableColumns columns,
                                      CTableDef* table) {
    if (columns == TableColumns::kWithTemplate) {
        LoadTableColumnsWithTemplate(catalog, catalogColumns, tableName,
                                     catalog.GetTableObjid(tableName),
                                     catalog.GetTemplateTableName(tableName), table);
    } else if (columns == TableColumns::kOwn) {
        LoadTableColumns(table, catalog.GetTableObjid(tableName), false);
    }
    table->longValueRoot = LongValueRootOf(tableName);
    return catalog.GetTableFdpPage(tableName);
}

std::u16string SelectedBodyTable() {
    return ReplaceAll(SelectedFolderTable, u"FOLDERS", u"BODY");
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
