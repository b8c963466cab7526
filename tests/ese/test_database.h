// A real or written ESE database opened and its catalog read, for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ese/ese_database.h"
#include "tests/support/test_data.h"

class TestDatabase {
  public:
    // `skipRepeatedCatalogRecords`: as CEseDatabase's, for the catalog walk.
    explicit TestDatabase(const std::string& path, bool skipRepeatedCatalogRecords = true);
    ~TestDatabase();

    bool opened = false;
    EseDatabaseInfo info;
    std::unique_ptr<CEseDatabase> database;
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
    std::string folder_;
};

// The bytes of a value as a string (empty for an empty value).
std::string ValueBytes(const CColumnValue* value);
std::string Repeat(char c, size_t n);
