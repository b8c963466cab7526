// A real or written ESE database opened with the reader object, for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ese/database_header.h"
#include "store/catalog_tables.h"
#include "store/edb_reader.h"
#include "tests/support/test_data.h"

class TestDatabase {
  public:
    // `peek`: the record peek of the reader's decoder during the catalog walk.
    explicit TestDatabase(const std::string& path, RecordPeekProc peek = &CEdbReader::RecordPeek);
    ~TestDatabase();

    bool opened = false;
    EseDatabaseInfo info;
    std::unique_ptr<CEdbReader> reader;
    std::vector<CatalogTable> tables;  // catalog tables in catalog order

    const CatalogTable* Find(std::u16string_view name) const;
    // Walks a table with its catalog columns; every row is counted, none kept.
    uint64_t CountRows(const CatalogTable& table);
    // Walks a table with its catalog columns and keeps every row.
    std::unique_ptr<CTableDef> ReadTable(std::u16string_view name);
    // The bytes of a long value of a table, "" when none.
    std::string ReadLongValue(std::u16string_view tableName, uint32_t lid);
    // Walks every table (damaged input); returns the total row count.
    uint64_t WalkEverything();

  private:
    void LoadColumns(CTableDef& def, const CatalogTable& table);
    std::string folder_;
};

// The bytes of a value as a string (empty for an empty value).
std::string ValueBytes(const CColumnValue* value);
std::string Repeat(char c, size_t n);
