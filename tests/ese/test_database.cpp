#include "tests/ese/test_database.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/temp_folders.h"
#include "tests/support/file_bytes.h"

namespace {

uint8_t CountRow(CTableDef*, CRowValues*, void* context, int64_t, void*) {
    ++*static_cast<uint64_t*>(context);
    return 0;
}

std::atomic<int> serial{0};

}  // namespace

std::string ValueBytes(const CColumnValue* value) {
    if (value == nullptr || value->Empty()) return {};
    return std::string(reinterpret_cast<const char*>(value->Data()),
                       static_cast<size_t>(value->Length()));
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

TestDatabase::TestDatabase(const std::string& path, bool skipRepeatedCatalogRecords) {
    folder_ = GetPrivateTempFolder() + "ese-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(serial++) + "/";
    database = std::make_unique<CEseDatabase>(folder_);
    database->skipRepeatedCatalogRecords = skipRepeatedCatalogRecords;
    if (!database->OpenAndReadCatalog(path)) return;
    info = database->info;
    tables = database->Tables();
    opened = true;
}

TestDatabase::~TestDatabase() {
    database.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

const CatalogTable* TestDatabase::Find(std::u16string_view name) const {
    return database->FindTable(name);
}

uint64_t TestDatabase::CountRows(const CatalogTable& table) {
    CTableDef def(u"counted " + table.name);
    database->LoadTable(table, &def);
    uint64_t count = 0;
    database->rowCallback = &CountRow;
    database->callbackContext = &count;
    database->Walk(table.rootPage, &def);
    database->rowCallback = nullptr;
    database->callbackContext = nullptr;
    return count;
}

std::unique_ptr<CTableDef> TestDatabase::ReadTable(std::u16string_view name) {
    const CatalogTable* table = Find(name);
    if (table == nullptr) return nullptr;
    auto def = std::make_unique<CTableDef>(table->name);
    database->LoadTable(*table, def.get());
    database->Walk(table->rootPage, def.get());  // no row callback: every row is kept
    return def;
}

std::string TestDatabase::ReadLongValue(std::u16string_view tableName, uint32_t lid) {
    const CatalogTable* table = Find(tableName);
    if (table == nullptr) return {};
    const CCatalogMap& catalog = database->catalog;
    uint32_t root = 0;
    for (int i = 0; i < catalog.Count(); ++i) {
        if (catalog.objids[i] == table->objid && catalog.names[i] != table->name)
            root = catalog.rootPages[i];
    }
    if (root == 0) return {};
    const std::string path = database->decoder.GetWorkFolder() + "lv.bin";
    database->Walk(root, nullptr, static_cast<int64_t>(uint64_t{lid} << 32), path);
    std::string bytes = ReadFileText(path);
    std::remove(path.c_str());
    return bytes;
}

uint64_t TestDatabase::WalkEverything() {
    uint64_t total = 0;
    for (const CatalogTable& table : tables) total += CountRows(table);
    return total;
}
