/*
 * Opens an ESE file read-only, reads its catalog through one page decoder, and walks tables with
 * the columns the catalog gives them. Open reads the header before it opens the file, then sets
 * the decoder's page size and format revision. ReadCatalog installs its own row callback and an
 * optional record peek, walks the catalog root, and builds the table list that FindTable and
 * LoadTable search, so it must run before those. Walk hands the rows of later tables to the
 * caller's callback.
 */
#include "ese/ese_database.h"

#include "ese/btree_walk.h"
#include "ese/catalog_table.h"

void PointDecoderAt(CRawFile* file, int64_t pageSize, CEsePageDecoder* decoder) {
    decoder->pageSize = pageSize;
    decoder->fileSize = file->Size();
    decoder->databaseFile = file;
}

CEseDatabase::CEseDatabase(const std::string& workFolder) : catalogTable_(NewCatalogTableDef()) {
    // A relative folder would put the work folder, removed with the object, wherever the
    // program happens to run.
    if (!workFolder.empty() && workFolder.front() == '/')
        decoder.workFolder = workFolder;
    else
        decoder.noWorkFolder = true;
}

CEseDatabase::~CEseDatabase() {
    file.Close();
}

bool CEseDatabase::Open(const std::string& path) {
    if (!GetDatabaseFileInfo(path, info)) return false;
    if (!file.Open(path, false)) return false;
    PointDecoderAt(&file, info.pageSize, &decoder);
    decoder.formatRevision = info.formatRevision;
    return true;
}

bool CEseDatabase::OpenAndReadCatalog(const std::string& path) {
    if (!Open(path)) return false;
    ReadCatalog();
    return true;
}

// Always returns 0, so the decoder destroys the row once AddCatalogRow has taken what it needs;
// the caller's callback result is ignored. A row that AddCatalogRow refuses counts as a damaged
// record.
uint8_t CEseDatabase::TakeCatalogRow(CTableDef* table, CRowValues* row, void* context,
                                     int64_t searchKey, void* extra) {
    auto* database = static_cast<CEseDatabase*>(context);
    if (row == nullptr) return 0;
    if (database->rowCallback != nullptr)
        database->rowCallback(table, row, database->callbackContext, searchKey, extra);
    if (!AddCatalogRow(*row, &database->catalog, &database->catalogColumns))
        database->decoder.PassOverDamaged(DamageKind::kRecord);
    return 0;
}

bool CEseDatabase::PeekCatalogRecord(CTableDef* table, const uint8_t* record, uint32_t length,
                                     void* context) {
    auto* database = static_cast<CEseDatabase*>(context);
    // Records of any table but the catalog are declined; true means AddRepeated took the bytes, so
    // the record is never decoded and no callback sees it.
    return table == database->catalogTable_.get() &&
           database->catalogColumns.AddRepeated(record, length);
}

void CEseDatabase::ReadCatalog() {
    decoder.rowCallback = &CEseDatabase::TakeCatalogRow;
    decoder.callbackContext = this;
    if (skipRepeatedCatalogRecords) {
        decoder.recordPeek = &CEseDatabase::PeekCatalogRecord;
        decoder.peekContext = this;
    }
    Walk(kCatalogRootPage, catalogTable_.get());
    // Cleared so that later table walks decode every record.
    decoder.recordPeek = nullptr;
    decoder.peekContext = nullptr;
    tables_ = ListCatalogTables(catalog);
}

const CatalogTable* CEseDatabase::FindTable(std::u16string_view name) const {
    for (const CatalogTable& table : tables_)
        if (table.name == name) return &table;
    return nullptr;
}

void CEseDatabase::LoadTable(const CatalogTable& entry, CTableDef* table) const {
    table->objid = entry.objid;
    table->rootPage = entry.rootPage;
    LoadTableColumnsWithTemplate(catalog, catalogColumns, entry.name, entry.objid,
                                 entry.templateName, table);
}

void CEseDatabase::Walk(uint32_t rootPage, CTableDef* table, int64_t searchKey,
                        const std::string& outputPath) {
    // The catalog walk keeps its own callback; every other walk hands its rows to the caller's.
    if (table != catalogTable_.get()) {
        // After ReadCatalog the decoder still points at TakeCatalogRow; this reset keeps table
        // rows out of the catalog.
        decoder.rowCallback = rowCallback;
        decoder.callbackContext = callbackContext;
    }
    CBTreeWalk walk(decoder);
    walk.cancelCheck = cancelCheck;
    walk.cancelContext = cancelContext;
    // A fresh set on each call, so pages are entered once within one Walk, not across Walks.
    VisitedPages visited;
    walk.Walk(rootPage, visited, table, searchKey, outputPath, nullptr);
}
