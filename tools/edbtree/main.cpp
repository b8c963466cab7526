// edbtree: what the store makes of an Exchange database, with the tree, grid and calendar drawn
// as text.
//   edbtree FILE.edb [FILE.stm] [--list PATH] [--item PATH N [--save DIR]]
// Prints the folder tree, one item per line ("text [image]", two blanks of indent per level; below
// level 32 the indent stays at 64 blanks and the line begins "(level N) "). Control characters of
// texts are printed as "\xNN" and a backslash as "\\", so each item stays on its line.
// With --list, PATH names a folder by its item texts below the database item joined by "/"
// (for example "Alice/Inbox"); its item list follows the tree, one line per grid row: the eleven
// cells separated by tabs (an image cell as "#n", the key cell as its number, "!" after the text
// of a red cell), then, for an appointment, a tab and "appointment START - END colour 0xRRGGBB".
// With --item, the N-th listed item (from 1) of the folder PATH is loaded as a selection loads it,
// and what the preview receives follows, one line per call in call order: "date: ", "to: ",
// "attachments: " (names separated by "; "), "details: " (line breaks shown as "\r\n"),
// "navigate: NAME (SIZE bytes)" and "rtf: NAME (SIZE bytes)" for the files shown, "plain: TEXT".
// With --save, the files of the work folder are copied into DIR (created when missing). The
// database names the attachment files, so nothing already in DIR is replaced or followed: a copy
// whose name is taken there, by a file or a link, gets the next free number ("x (2).pdf"); names
// of one file in the work folder (hard links) are saved as links to one copy.
// Exit status: 0 when it could run (also when the folder of --list or --item is not in the tree
// or has no N-th item), 1 when the file cannot be read as an ESE database, 2 on wrong arguments
// or a refused private temporary folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "ese/database_header.h"
#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "platform/temp_folders.h"
#include "platform/text_codec.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_grid.h"
#include "store/item_record.h"
#include "store/message_class.h"
#include "tools/support/recording_panes.h"
#include "tools/support/tool_setup.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: edbtree FILE.edb [FILE.stm] [--list PATH] [--item PATH N [--save DIR]]\n");
    return 2;
}

std::string CivilText(const CivilTime& t) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buffer;
}

// The item under the database item that the "/"-joined texts name; 0 when a step is missing.
TreeItem FindFolder(const recording_panes::RecordingTree& tree, TreeItem databaseItem,
                    const std::string& path) {
    return tree.FindPath(databaseItem, Utf8ToUtf16(path));
}

// A preview call as a line: files by name and size, line breaks escaped.
std::string CallLine(const std::u16string& call) {
    const size_t colon = call.find(u':');
    const std::string kind = Utf16ToUtf8(call.substr(0, colon));
    std::u16string rest = colon == std::u16string::npos ? u"" : call.substr(colon + 1);
    if (kind == "navigate" || kind == "rtf") {
        const std::string path = Utf16ToUtf8(rest);
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return kind + ": " + std::filesystem::path(path).filename().string() + " (" +
               (error ? std::string("missing") : std::to_string(size) + " bytes") + ")";
    }
    if (kind == "attachments") {
        if (!rest.empty() && rest.back() == u';') rest.pop_back();
        std::string names;
        for (const char c : Utf16ToUtf8(rest))
            names += c == ';' ? std::string("; ") : std::string(1, c);
        return kind + ": " + names;
    }
    std::string text;
    for (const char c : Utf16ToUtf8(rest)) {
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    return kind + ": " + text;
}

// Copies the whole of the file open as `in` into `out`.
bool CopyAll(int in, int out) {
    uint8_t buffer[1 << 16];
    for (;;) {
        bool failed = false;
        const size_t got = ReadBytes(in, buffer, sizeof buffer, &failed);
        if (got > 0 && !WriteAllBytes(out, buffer, got)) return false;
        if (got < sizeof buffer) return !failed;  // the end of the file, or a failed read
    }
}

// Copies the files of the work folder into `saveFolder` (made when missing), each created new
// under the first free numbered form of its name. Names of one file there (the attachments whose
// rows share one value) stay names of one copy: a hard link to the first, so the copy is no larger
// than the work folder, however often a damaged item repeats its data.
void SaveWorkFolder(const std::string& workFolder, const std::string& saveFolder) {
    std::error_code error;
    std::filesystem::create_directories(saveFolder, error);
    const int targetFd = ::open(saveFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (targetFd < 0) {
        std::fprintf(stderr, "edbtree: cannot open %s\n", saveFolder.c_str());
        return;
    }
    CNumberedFileMaker copies(targetFd);
    // The copy made of each file of the work folder, by its device and inode.
    std::map<std::pair<dev_t, ino_t>, std::string> copyOf;
    for (const auto& entry : std::filesystem::directory_iterator(workFolder, error)) {
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const int in = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const std::u16string name = Utf8ToUtf16(entry.path().filename().string());
        std::string created;
        struct stat info {};
        const bool known = in >= 0 && ::fstat(in, &info) == 0;
        const auto copy = known ? copyOf.find({info.st_dev, info.st_ino}) : copyOf.end();
        if (copy != copyOf.end() && copies.Link(copy->second, name, &created)) {
            ::close(in);
            continue;
        }
        const int out = in < 0 ? -1 : copies.Create(name, &created);
        bool copied = out >= 0 && CopyAll(in, out);
        if (out >= 0 && ::close(out) != 0) copied = false;
        if (!copied) {
            if (out >= 0) ::unlinkat(targetFd, created.c_str(), 0);
            std::fprintf(stderr, "edbtree: cannot copy %s\n", entry.path().c_str());
        } else if (known) {
            copyOf.emplace(std::make_pair(info.st_dev, info.st_ino), created);
        }
        if (in >= 0) ::close(in);
    }
    ::close(targetFd);
}

// Loads the n-th listed item of the folder into the recording preview and prints its calls.
void ShowItem(CEdbReader& reader, recording_panes::RecordingTree& tree, TreeItem databaseItem,
              const std::string& folderPath, long n, const std::string& saveFolder) {
    const TreeItem item = FindFolder(tree, databaseItem, folderPath);
    if (item == 0 || item == databaseItem) {
        std::fprintf(stderr, "edbtree: no folder \"%s\"\n", folderPath.c_str());
        return;
    }
    recording_panes::RecordingGrid grid;
    reader.LoadFolderItems(item, &grid);
    if (n < 1 || static_cast<size_t>(n) > grid.rows.size()) {
        std::fprintf(stderr, "edbtree: \"%s\" has no item %ld\n", folderPath.c_str(), n);
        return;
    }
    grid.selected = static_cast<int>(n - 1);
    const GridRow& row = grid.rows[static_cast<size_t>(n - 1)];
    const int type = row.cells.size() > kGridType ? row.cells[kGridType].image : 0;
    const int64_t key = row.cells.size() > kGridKey ? row.cells[kGridKey].value : 0;
    recording_panes::RecordingPreview preview;
    reader.previewView = &preview;
    reader.previewHost = &preview;
    CItemRecord record;
    std::u16string recipients;
    std::u16string from;
    reader.LoadItemContent(type, &key, recipients, from, &record, false);
    reader.previewView = nullptr;
    reader.previewHost = nullptr;
    std::printf("-- %s item %ld\n", folderPath.c_str(), n);
    for (const std::u16string& call : preview.calls) std::printf("%s\n", CallLine(call).c_str());

    if (!saveFolder.empty()) SaveWorkFolder(reader.decoder.GetWorkFolder(), saveFolder);
}

}  // namespace

int main(int argc, char** argv) {
    std::string edbPath;
    std::string stmPath;
    std::string listPath;
    bool list = false;
    std::string itemPath;
    long itemNumber = 0;
    std::string saveFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            if (i + 1 >= argc || list) return Usage();
            list = true;
            listPath = argv[++i];
        } else if (arg == "--item") {
            if (i + 2 >= argc || !itemPath.empty()) return Usage();
            itemPath = argv[++i];
            char* end = nullptr;
            itemNumber = std::strtol(argv[++i], &end, 10);
            if (*end != 0 || itemNumber < 1 || itemPath.empty()) return Usage();
        } else if (arg == "--save") {
            if (i + 1 >= argc || !saveFolder.empty()) return Usage();
            saveFolder = argv[++i];
            if (saveFolder.empty()) return Usage();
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
    if (edbPath.empty() || (!saveFolder.empty() && itemPath.empty())) return Usage();

    EseDatabaseInfo info;
    if (!ReadToolDatabaseHeader("edbtree", edbPath, "cannot be read as an ESE database", &info))
        return 1;

    const std::string folder = ToolWorkFolder("edbtree");
    int status = 0;
    recording_panes::RecordingTree tree;
    recording_panes::RecordingGrid grid;
    recording_panes::RecordingPlanner planner;
    {
        CEdbReader reader(folder);
        if (!reader.HasWorkFolder()) {
            std::fprintf(stderr, "edbtree: %s\n", RefusedFolderMessage(folder).c_str());
            return 2;
        }
        reader.SetDatabaseFormat(info.pageSize, info.formatRevision);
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
                        std::string line = recording_panes::RowLine(row);
                        if (row.cells.size() > kGridType &&
                            row.cells[kGridType].image == kItemAppointment &&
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
            if (!itemPath.empty())
                ShowItem(reader, tree, databaseItem, itemPath, itemNumber, saveFolder);
        }
    }
    DeleteFolderTree(folder);
    return status;
}
