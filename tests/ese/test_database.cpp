/*
 * Opens an ESE database file for tests. The constructor attaches the file to a reader that has its
 * own work folder, walks the catalog tree, and lists its tables. Find searches that list, and
 * CountRows, ReadTable and ReadLongValue all start from it. Each per-table walk swaps the
 * decoder's row callback for the walk and restores it afterwards. The destructor releases the
 * reader and then removes the work folder.
 */
#include "tests/ese/test_database.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "ese/catalog.h"
#include "platform/temp_folders.h"
#include "store/database_attach.h"

namespace {

// Row callback for CountRows: the context points at the counter, which grows by one per decoded
// row. It always returns 0.
uint8_t CountRow(CTableDef*, CRowValues*, void* context, int64_t, void*) {
    ++*static_cast<uint64_t*>(context);
    return 0;
}

// Shared across the process so that each TestDatabase gets its own folder. Together with the pid,
// it also keeps concurrent test processes apart.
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

// Each failing step returns early with opened left false and tables empty. The catalog is walked
// from kCatalogRootPage using the reader's "MSysObjects" definition, and the table list is taken
// from the catalog that walk fills.
TestDatabase::TestDatabase(const std::string& path, RecordPeekProc peek) {
    folder_ = GetPrivateTempFolder() + "ese-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(serial++) + "/";
    reader = std::make_unique<CEdbReader>(folder_);
    reader->decoder.recordPeek = peek;
    if (!GetDatabaseFileInfo(path, info)) return;
    if (!AttachDatabaseForWalk(*reader, path, info)) return;
    VisitedPages visited;
    reader->WalkPageTree(kCatalogRootPage, visited, reader->FindTableDef(u"MSysObjects"), 0, {},
                         nullptr);
    tables = ListCatalogTables(reader->catalog);
    opened = true;
}

TestDatabase::~TestDatabase() {
    // The reader goes first, so the folder is removed only after it.
    reader.reset();
    std::error_code ec;
    // The error_code overload ignores a removal failure instead of throwing from the destructor.
    std::filesystem::remove_all(folder_, ec);
}

const CatalogTable* TestDatabase::Find(std::u16string_view name) const {
    for (const CatalogTable& table : tables)
        if (table.name == name) return &table;
    return nullptr;
}

void TestDatabase::LoadColumns(CTableDef& def, const CatalogTable& table) {
    LoadCatalogTableColumns(*reader, def, table);
}

uint64_t TestDatabase::CountRows(const CatalogTable& table) {
    CTableDef def(u"counted " + table.name);
    LoadColumns(def, table);
    uint64_t count = 0;
    // Both the callback and its context are saved, so the reader's own settings are back in place
    // after the count.
    RowCallbackProc saved = reader->decoder.rowCallback;
    void* savedContext = reader->decoder.callbackContext;
    reader->decoder.rowCallback = &CountRow;
    reader->decoder.callbackContext = &count;
    VisitedPages visited;
    reader->WalkPageTree(table.rootPage, visited, &def, 0, {}, nullptr);
    reader->decoder.rowCallback = saved;
    reader->decoder.callbackContext = savedContext;
    return count;
}

std::unique_ptr<CTableDef> TestDatabase::ReadTable(std::u16string_view name) {
    const CatalogTable* table = Find(name);
    if (table == nullptr) return nullptr;
    auto def = std::make_unique<CTableDef>(table->name);
    LoadColumns(*def, *table);
    RowCallbackProc saved = reader->decoder.rowCallback;
    reader->decoder.rowCallback = nullptr;  // every row is kept
    VisitedPages visited;
    // With no callback set, the rows land in def's kept rows, which the caller owns.
    reader->WalkPageTree(table->rootPage, visited, def.get(), 0, {}, nullptr);
    reader->decoder.rowCallback = saved;
    return def;
}

std::string TestDatabase::ReadLongValue(std::u16string_view tableName, uint32_t lid) {
    const CatalogTable* table = Find(tableName);
    if (table == nullptr) return {};
    uint32_t root = 0;
    // The long-value tree is found as a catalog entry with the table's objid but a different name.
    // If several match, the last one wins, and if none match, the result is "".
    for (int i = 0; i < reader->catalog.Count(); ++i) {
        if (reader->catalog.objids[i] == table->objid && reader->catalog.names[i] != table->name)
            root = reader->catalog.rootPages[i];
    }
    if (root == 0) return {};
    const std::string path = reader->decoder.GetWorkFolder() + "lv.bin";
    VisitedPages visited;
    // The long-value id goes into the upper 32 bits: lid 5 gives 5 << 32 = 21474836480. The walk
    // writes the value's bytes to path.
    reader->WalkPageTree(root, visited, nullptr, static_cast<int64_t>(uint64_t{lid} << 32), path,
                         nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The file is deleted once it has been read, so a later call starts without it.
    std::remove(path.c_str());
    return bytes;
}

uint64_t TestDatabase::WalkEverything() {
    uint64_t total = 0;
    for (const CatalogTable& table : tables) total += CountRows(table);
    return total;
}
