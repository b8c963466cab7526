// edbtree: what the store makes of an Exchange database, with the tree, grid and calendar drawn
// as text.
//   edbtree FILE.edb [FILE.stm] [--list PATH]
// Prints the folder tree, one item per line ("text [image]", two blanks of indent per level; below
// level 32 the indent stays at 64 blanks and the line begins "(level N) "). Control characters of
// texts are printed as "\xNN" and a backslash as "\\", so each item stays on its line.
// With --list, PATH names a folder by its item texts below the database item joined by "/"
// (for example "Alice/Inbox"); its item list follows the tree, one line per grid row: the eleven
// cells separated by tabs (an image cell as "#n", the key cell as its number, "!" after the text
// of a red cell), then, for an appointment, a tab and "appointment START - END colour 0xRRGGBB".
// Exit status: 0 when it could run (also when the folder of --list is not in the tree), 1 when the
// file cannot be read as an ESE database, 2 on wrong arguments or a refused private temporary
// folder.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ese/database_header.h"
#include "platform/folder_tree.h"
#include "platform/temp_folders.h"
#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "tests/store/recording_fakes.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: edbtree FILE.edb [FILE.stm] [--list PATH]\n");
    return 2;
}

std::string CivilText(const CivilTime& t) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buffer;
}

// The item under the database item that the "/"-joined texts name; 0 when a step is missing.
TreeItem FindFolder(const fakes::RecordingTree& tree, TreeItem databaseItem,
                    const std::string& path) {
    return tree.FindPath(databaseItem, Utf8ToUtf16(path));
}

}  // namespace

int main(int argc, char** argv) {
    std::string edbPath;
    std::string stmPath;
    std::string listPath;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            if (i + 1 >= argc || list) return Usage();
            list = true;
            listPath = argv[++i];
        } else if (arg.starts_with("--")) {
            return Usage();
        } else if (edbPath.empty()) {
            edbPath = arg;
        } else if (stmPath.empty()) {
            stmPath = arg;
        } else {
            return Usage();
        }
    }
    if (edbPath.empty()) return Usage();

    EseDatabaseInfo info;
    if (!GetDatabaseFileInfo(edbPath, info) || info.pageSize == 0) {
        std::fprintf(stderr, "edbtree: %s: cannot be read as an ESE database\n", edbPath.c_str());
        return 1;
    }

    const std::string temp = GetPrivateTempFolder();
    const std::string folder =
        temp.empty() ? std::string() : temp + "edbtree-" + std::to_string(::getpid()) + "/";
    int status = 0;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    fakes::RecordingPlanner planner;
    {
        CEdbReader reader(folder);
        if (!reader.HasWorkFolder()) {
            std::fprintf(stderr, "edbtree: %s\n", RefusedFolderMessage(folder).c_str());
            return 2;
        }
        reader.formatRevision = info.formatRevision;
        reader.decoder.formatRevision = info.formatRevision;
        reader.pageSize = info.pageSize;
        reader.decoder.pageSize = info.pageSize;
        reader.planner = &planner;
        const TreeItem databaseItem = tree.InsertItem(Utf8ToUtf16(edbPath), 9, kTreeRoot);
        reader.rootItem = databaseItem;
        if (!reader.ScanDatabase(edbPath, stmPath, info.pageSize, &tree)) {
            std::fprintf(stderr, "edbtree: %s: cannot be opened\n", edbPath.c_str());
            status = 1;
        } else {
            std::fputs(tree.Dump().c_str(), stdout);

            if (list) {
                const TreeItem item = FindFolder(tree, databaseItem, listPath);
                if (item == 0 || item == databaseItem) {
                    std::fprintf(stderr, "edbtree: no folder \"%s\"\n", listPath.c_str());
                } else {
                    std::printf("-- %s\n", listPath.c_str());
                    reader.LoadFolderItems(item, &grid);
                    size_t appointment = 0;
                    for (const GridRow& row : grid.rows) {
                        std::string line = fakes::RowLine(row);
                        if (row.cells.size() > 1 && row.cells[1].image == 8 &&
                            appointment < planner.appointments.size()) {
                            const Appointment& a = planner.appointments[appointment++];
                            char colour[16];
                            std::snprintf(colour, sizeof colour, "0x%06X", a.backgroundColor);
                            line += "\tappointment " + CivilText(a.start) + " - " +
                                    CivilText(a.end) + " colour " + colour;
                        }
                        std::printf("%s\n", line.c_str());
                    }
                }
            }
        }
    }
    DeleteFolderTree(folder);
    return status;
}
