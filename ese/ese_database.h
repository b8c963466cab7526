// An ESE database opened for walks outside the mailbox store (esewalk, tests, benchmarks): the
// header read, the file opened shared and read-only, a page decoder on it, and the catalog read
// once from its root page; every table is then walked with the columns the catalog gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ese/catalog_columns.h"
#include "ese/catalog_map.h"
#include "ese/database_header.h"
#include "ese/page_decoder.h"
#include "ese/progress.h"
#include "ese/table_def.h"
#include "platform/raw_file.h"

// Points `decoder` at the open `file`, read in pages of `pageSize` bytes.
void PointDecoderAt(CRawFile* file, int64_t pageSize, CEsePageDecoder* decoder);

class CEseDatabase {
  public:
    // `workFolder` (absolute, ending in '/') receives the long values that walks write, and is
    // removed with the object; an empty or relative folder is refused: there is none then.
    explicit CEseDatabase(const std::string& workFolder);
    CEseDatabase(const CEseDatabase&) = delete;
    CEseDatabase& operator=(const CEseDatabase&) = delete;
    ~CEseDatabase();
    bool HasWorkFolder() const { return !decoder.noWorkFolder; }

    // Reads the header of `path`, opens the file shared and read-only and points the decoder at
    // it with the header's page size and format revision. False when the file is no ESE
    // database or cannot be opened.
    bool Open(const std::string& path);
    // Walks the catalog from its root page: its tables and long-value trees go into `catalog`,
    // its column rows into `catalogColumns`, and the list of tables is made. Each catalog row
    // also reaches the row callback, whose result is not used: no catalog row is kept.
    void ReadCatalog();
    // Open, then ReadCatalog.
    bool OpenAndReadCatalog(const std::string& path);

    // The catalog's tables, in catalog order.
    const std::vector<CatalogTable>& Tables() const { return tables_; }
    // The first table of that name (exact comparison), or null.
    const CatalogTable* FindTable(std::u16string_view name) const;
    // Gives `table` the object id, root page and columns of a catalog table: a table made from a
    // template takes the template's columns first (LoadTableColumnsWithTemplate).
    void LoadTable(const CatalogTable& entry, CTableDef* table) const;

    // Walks the tree from `rootPage`, every page entered once. The rows of data leaves are
    // decoded under `table` (null: none are) and handed to the row callback; without one they
    // are kept in the descriptor. A long-value leaf reached writes the long value of
    // `searchKey` (its id in the high 32 bits) to `outputPath`.
    void Walk(uint32_t rootPage, CTableDef* table, int64_t searchKey = 0,
              const std::string& outputPath = std::string());

    EseDatabaseInfo info;
    CRawFile file;
    CEsePageDecoder decoder;
    CCatalogMap catalog;
    CCatalogColumns catalogColumns;
    // Receives every decoded row (0 lets the decoder destroy it, any other value keeps it in
    // the table descriptor).
    RowCallbackProc rowCallback = nullptr;
    void* callbackContext = nullptr;
    // Asked before every page a walk enters; true stops that walk.
    CancelCheckProc cancelCheck = nullptr;
    void* cancelContext = nullptr;
    // When set, ReadCatalog keeps a catalog record that repeats a column definition of a table
    // made alike without decoding it (CCatalogColumns::AddRepeated); that row then does not
    // reach the row callback.
    bool skipRepeatedCatalogRecords = false;

  private:
    static uint8_t TakeCatalogRow(CTableDef* table, CRowValues* row, void* context,
                                  int64_t searchKey, void* extra);
    static bool PeekCatalogRecord(CTableDef* table, const uint8_t* record, uint32_t length,
                                  void* context);
    std::unique_ptr<CTableDef> catalogTable_;
    std::vector<CatalogTable> tables_;
};
