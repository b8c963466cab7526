// esewalk: reads an ESE database with the reader object and prints what it finds.
//   esewalk FILE                 header facts, every catalog table with its live row count, time,
//                                what was passed over as damaged
//   esewalk --counts FILE        one line per catalog table: name, a tab, its live row count
//   esewalk --rows TABLE FILE    the rows of one table (text columns as text, others as hex)
// Exit status: 0 whenever it could run (also on a damaged file), 2 on wrong arguments, a file
// that cannot be opened as an ESE database or a refused private temporary folder.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ese/catalog.h"
#include "ese/ese_database.h"
#include "platform/disk_folders.h"
#include "platform/temp_folders.h"
#include "platform/text_codec.h"
#include "tools/support/tool_setup.h"

namespace {

// Shared by both callbacks through the database's context pointers: the row callback counts and
// prints rows, and the cancel check counts pages.
struct WalkState {
    // Reset by WalkTable before each table, so it holds one table's count.
    uint64_t rows = 0;
    // Never reset, so it sums over every table walked.
    uint64_t pages = 0;
    bool print = false;
};

std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

void PrintRow(const CTableDef* table, const CRowValues* row, uint64_t number) {
    std::printf("row %llu\n", static_cast<unsigned long long>(number));
    for (int i = 0; i < row->Count(); ++i) {
        const CColumnValue* value = row->GetValue(i);
        if (value == nullptr || value->Empty()) continue;
        // Column types and names are indexed by the row's value position, the same index passed to
        // GetValue.
        const auto type = static_cast<EseColumnType>(table->primary.types[static_cast<size_t>(i)]);
        const bool text = type == EseColumnType::kText || type == EseColumnType::kLongText;
        std::u16string shown = text ? value->ToString() : value->ToHex();
        // The hex text may begin with a blank, which is dropped so that one space follows the
        // colon.
        if (!text && !shown.empty() && shown.front() == u' ') shown.erase(0, 1);
        std::printf("  %s: %s\n", Utf8(table->primary.names[static_cast<size_t>(i)]).c_str(),
                    Utf8(shown).c_str());
    }
}

// Takes each row the walk reports: it numbers the row from 1 within its table and prints it only
// when the current table was asked for with print set. It returns 0 for every row.
uint8_t CountingCallback(CTableDef* table, CRowValues* row, void* context, int64_t, void*) {
    auto* state = static_cast<WalkState*>(context);
    ++state->rows;
    if (state->print) PrintRow(table, row, state->rows);
    return 0;
}

// Installed as the cancel check, it counts each call for the summary's pages figure and answers
// false every time.
bool CountPage(void* context) {
    ++static_cast<WalkState*>(context)->pages;
    return false;
}

// Walks one table with its catalog columns (a derived table: its template's first).
uint64_t WalkTable(CEseDatabase& database, WalkState& state, const CatalogTable& entry,
                   bool print) {
    CTableDef table(entry.name);
    database.LoadTable(entry, &table);
    // The row count and print flag must be set before Walk, because the callback reads them from
    // the shared state.
    state.rows = 0;
    state.print = print;
    database.Walk(entry.rootPage, &table);
    return state.rows;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: esewalk FILE\n       esewalk --counts FILE\n"
                 "       esewalk --rows TABLE FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    enum class Mode { Summary, Counts, Rows } mode = Mode::Summary;
    std::string path;
    std::u16string rowsTable;
    // A lone argument that starts with "--" is refused, so "esewalk --counts" is not taken as a
    // file named "--counts".
    if (args.size() == 1 && args[0].rfind("--", 0) != 0) {
        path = args[0];
    } else if (args.size() == 2 && args[0] == "--counts") {
        mode = Mode::Counts;
        path = args[1];
    } else if (args.size() == 3 && args[0] == "--rows") {
        mode = Mode::Rows;
        rowsTable = Utf8ToUtf16(args[1]);
        path = args[2];
    } else {
        return Usage();
    }

    EseDatabaseInfo info;
    if (!ReadToolDatabaseHeader("esewalk", path, "cannot be opened as an ESE database", &info))
        return 2;

    const std::string folder = ToolWorkFolder("esewalk");
    int status = 0;
    {
        // Scoped so the database is destroyed before its work folder is deleted below.
        CEseDatabase database(folder);
        if (!database.HasWorkFolder()) {
            std::fprintf(stderr, "esewalk: %s\n", RefusedFolderMessage(folder).c_str());
            return 2;
        }
        if (!database.Open(path)) {
            std::fprintf(stderr, "esewalk: %s: cannot be opened\n", path.c_str());
            status = 2;
        } else {
            WalkState state;
            database.rowCallback = &CountingCallback;
            database.callbackContext = &state;
            database.cancelCheck = &CountPage;
            database.cancelContext = &state;

            // The timing covers the catalog read as well as every table walk.
            const auto start = std::chrono::steady_clock::now();
            database.ReadCatalog();
            const std::vector<CatalogTable>& tables = database.Tables();
            const int64_t fileSize = database.file.Size();

            if (mode == Mode::Summary) {
                std::printf("file: %s\n", path.c_str());
                std::printf("format version: 0x%x, revision: 0x%x (%d), page size: %lld\n",
                            info.formatVersion, static_cast<unsigned>(info.formatRevision),
                            info.formatRevision, static_cast<long long>(info.pageSize));
                std::printf("state: %u, update minor: %u, OS version: %u.%u.%u%s\n", info.state,
                            info.updateMinor, info.osMajor, info.osMinor, info.osBuild,
                            info.fromShadow ? " (read from the shadow header)" : "");
                // For example, an 81920-byte file with 8192-byte pages gives 10 - 2 = 8 pages.
                std::printf("file size: %lld, pages: %lld\n", static_cast<long long>(fileSize),
                            static_cast<long long>(fileSize / info.pageSize - 2));
                std::printf("tables: %zu\n", tables.size());
            }
            bool found = false;
            uint64_t totalRows = 0;
            for (const CatalogTable& table : tables) {
                // Only the first catalog table with this exact name is walked and printed, and the
                // loop stops there.
                if (mode == Mode::Rows) {
                    if (table.name != rowsTable) continue;
                    found = true;
                    WalkTable(database, state, table, true);
                    break;
                }
                // Summary and Counts modes walk every table, so the page count and timing cover
                // the whole catalog.
                const uint64_t rows = WalkTable(database, state, table, false);
                totalRows += rows;
                if (mode == Mode::Counts) {
                    std::printf("%s\t%llu\n", Utf8(table.name).c_str(),
                                static_cast<unsigned long long>(rows));
                } else {
                    std::printf("  %s\t%llu\n", Utf8(table.name).c_str(),
                                static_cast<unsigned long long>(rows));
                }
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (mode == Mode::Summary) {
                // Pages entered times page size in millions of bytes: 1000 pages of 8192 bytes
                // give 8.192 MB.
                const double megabytes =
                    static_cast<double>(state.pages) * static_cast<double>(info.pageSize) / 1e6;
                std::printf("rows: %llu, pages entered: %llu, time: %.3f ms, %.1f MB/s of pages\n",
                            static_cast<unsigned long long>(totalRows),
                            static_cast<unsigned long long>(state.pages), seconds * 1000.0,
                            seconds > 0 ? megabytes / seconds : 0.0);
                const CDamageCounts& damage = database.decoder.Damage();
                std::printf("passed over as damaged: %llu pages, %llu records, %llu values\n",
                            static_cast<unsigned long long>(damage.Of(DamageKind::kPage)),
                            static_cast<unsigned long long>(damage.Of(DamageKind::kRecord)),
                            static_cast<unsigned long long>(damage.Of(DamageKind::kValue)));
            }
            // The status is set rather than returned, so the work folder is still deleted.
            if (mode == Mode::Rows && !found) {
                // Prints the name as given on the command line, not the converted UTF-16 text.
                std::fprintf(stderr, "esewalk: no table named %s\n", args[1].c_str());
                status = 2;
            }
        }
    }
    DeleteFolderTree(folder);
    return status;
}
