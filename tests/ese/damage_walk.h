// Reads a (possibly damaged) database the way esewalk does: the header, the catalog from its root,
// every catalog table with its catalog columns, and the first long values of every long-value
// tree. It counts what the reader did: pages entered per walk (through the progress callback,
// which stops a walk at ten times the file's page count), rows and their sizes, kept catalog rows
// and long-value sizes.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ese/catalog.h"
#include "ese/ese_database.h"
#include "platform/temp_folders.h"

struct DamageWalkOutcome {
    bool opened = false;      // the header was accepted and the file opened
    bool overBudget = false;  // a walk reached its page budget and was stopped
    uint64_t pageSize = 0;
    uint64_t filePages = 0;
    uint64_t pagesEntered = 0;    // over all walks
    uint64_t worstWalkPages = 0;  // the most pages one walk entered
    uint64_t tables = 0;
    uint64_t rows = 0;
    uint64_t keptRows = 0;
    uint64_t largestRowBytes = 0;
    uint64_t largestRowColumns = 0;
    uint64_t largestLongValue = 0;
    uint64_t longValuesRead = 0;
};

namespace damage_walk {

struct State {
    CEseDatabase* database = nullptr;
    DamageWalkOutcome* outcome = nullptr;
    uint64_t walkPages = 0;
    uint64_t budget = 0;
};

inline uint8_t MeasureRow(CTableDef* table, CRowValues* row, void* context, int64_t searchKey,
                          void* extra) {
    auto* state = static_cast<State*>(context);
    DamageWalkOutcome& outcome = *state->outcome;
    ++outcome.rows;
    uint64_t bytes = 0;
    for (int i = 0; i < row->Count(); ++i)
        if (const CColumnValue* value = row->GetValue(i))
            bytes += static_cast<uint64_t>(std::max(value->Length(), 0));
    if (bytes > outcome.largestRowBytes) {
        outcome.largestRowBytes = bytes;
        outcome.largestRowColumns = static_cast<uint64_t>(row->Count());
    }
    return 0;
}

inline bool CountPage(void* context) {
    auto* state = static_cast<State*>(context);
    ++state->outcome->pagesEntered;
    if (++state->walkPages > state->budget) {
        state->outcome->overBudget = true;
        return true;
    }
    return false;
}

// Caps the size of the files the process writes while it lives (a long value that never ends
// would otherwise fill the disk): writing past the cap ends the process with SIGXFSZ, which
// fails the test.
class FileSizeCap {
  public:
    explicit FileSizeCap(uint64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit capped = old_;
        if (old_.rlim_cur == RLIM_INFINITY || old_.rlim_cur > bytes) capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;
    ~FileSizeCap() { ::setrlimit(RLIMIT_FSIZE, &old_); }

  private:
    struct rlimit old_ {};
};

inline void Walk(State& state, uint32_t root, CTableDef* table, int64_t searchKey,
                 const std::string& output) {
    state.walkPages = 0;
    state.database->Walk(root, table, searchKey, output);
    state.outcome->worstWalkPages = std::max(state.outcome->worstWalkPages, state.walkPages);
}

}  // namespace damage_walk

// `longValueIds` are the long-value ids tried in every long-value tree (64-bit ids as their low
// 31 bits, the way the walk maps them onto its search key).
inline DamageWalkOutcome WalkDamagedDatabase(const std::string& path,
                                             const std::vector<uint32_t>& longValueIds) {
    using namespace damage_walk;
    DamageWalkOutcome outcome;
    CEseDatabase database(GetPrivateTempFolder() + "damage-walk/");
    if (!database.Open(path)) return outcome;
    outcome.opened = true;
    State state;
    state.database = &database;
    state.outcome = &outcome;
    database.rowCallback = &MeasureRow;
    database.callbackContext = &state;
    database.cancelCheck = &CountPage;
    database.cancelContext = &state;
    const int64_t fileSize = database.file.Size();
    outcome.pageSize = static_cast<uint64_t>(database.info.pageSize);
    outcome.filePages =
        static_cast<uint64_t>(fileSize / std::max<int64_t>(database.info.pageSize, 1));
    state.budget = 10 * std::max<uint64_t>(outcome.filePages, 1);
    const FileSizeCap cap(std::max<uint64_t>(64 * static_cast<uint64_t>(fileSize), 64 << 20));

    // The catalog walk, its pages counted as one walk.
    state.walkPages = 0;
    database.ReadCatalog();
    outcome.worstWalkPages = std::max(outcome.worstWalkPages, state.walkPages);
    outcome.keptRows =
        database.catalogColumns.Count() + static_cast<uint64_t>(database.catalog.Count());

    struct Tree {
        uint32_t type = 0;
        uint32_t objid = 0;
        uint32_t root = 0;
        std::u16string name;
        std::u16string templateName;
    };
    std::vector<Tree> trees;
    const CCatalogMap& map = database.catalog;
    for (size_t i = 0; i < map.types.size(); ++i)
        trees.push_back(
            {map.types[i], map.objids[i], map.rootPages[i], map.names[i], map.templateNames[i]});

    const std::string output = database.decoder.GetWorkFolder() + "long-value.bin";
    for (const Tree& tree : trees) {
        if (tree.type == kCatalogTypeTable) {
            CTableDef table(tree.name);
            database.LoadTable({tree.name, tree.templateName, tree.objid, tree.root}, &table);
            ++outcome.tables;
            Walk(state, tree.root, &table, 0, std::string());
            continue;
        }
        // A long-value tree: the given long values by id, down the keyed path.
        for (const uint32_t lid : longValueIds) {
            Walk(state, tree.root, nullptr, static_cast<int64_t>(static_cast<uint64_t>(lid) << 32),
                 output);
            struct stat st {};
            if (::stat(output.c_str(), &st) == 0) {
                ++outcome.longValuesRead;
                outcome.largestLongValue =
                    std::max(outcome.largestLongValue, static_cast<uint64_t>(st.st_size));
                std::remove(output.c_str());
            }
        }
    }
    return outcome;
}
