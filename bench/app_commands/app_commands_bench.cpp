// Two commands of the application, measured headless (offscreen platform):
//
//   report  the item list's HTML report of a grid of 50,000 rows (CTesselListView::
//           OnSaveListToHtml with the folder chooser and the desktop answered by hooks): time and
//           the peak resident memory the command adds. Target: under 1 s.
//   search  the database-file search over a tree of 200,000 files (2,200 folders, 2,000 of them
//           with 100 files each, one file in fifty named *.edb or *.EDB), against
//           `find DIR -iname '*.edb'` on the same tree in the same run: the finder alone
//           (CFileSearch with a callback that counts) and the whole dialog (CSearchEdbDlg::
//           OnSearch, which lists every find and dispatches events after each folder and find).
//           Target: within twice the time of find.
//
// The tree is made once under build/bench-cache/search-tree and reused. Each timing is the
// best of three runs after one untimed run that fills the page cache.
//
// Usage: bench_app_commands [report|search|all] [--rows N]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/dialogs/search_edb_dlg.h"
#include "app/grid/list_view.h"
#include "app/shell_services.h"
#include "platform/file_search.h"
#include "store/item_grid.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTopFolders = 20;
constexpr int kMiddleFolders = 10;
constexpr int kLeafFolders = 10;
constexpr int kFilesPerLeaf = 100;
constexpr int kRuns = 3;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::function<void()>& work) {
    work();  // fills the page cache and the allocator's pools
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) best = std::min(best, Seconds(work));
    return best;
}

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Starts a new peak: the resident high-water mark drops to the present resident size.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

GridRow ReportRow(int index) {
    GridRow row;
    row.cells.resize(kGridColumnCount);
    row.cells[kGridImportance].image = index % 3 == 0 ? 2 : -1;
    row.cells[kGridType].image = index % 12;
    row.cells[kGridAttachment].image = index % 4 == 0 ? kImageAttachment : -1;
    row.cells[kGridFrom].text =
        u"Sender " + std::u16string(1, char16_t(u'A' + index % 26)) + u" <sender@example.com>";
    row.cells[kGridSubject].text =
        u"Subject of item " + QString::number(index).toStdU16String() + u" & notes \u00e9\u00e8";
    row.cells[kGridKey].hasValue = true;
    row.cells[kGridKey].value = index;
    row.cells[kGridDate].text = u"Mon 03/02/2026 12:00 PM";
    row.cells[kGridStatus].text = index % 2 ? u"Read" : u"Unread";
    return row;
}

void RunReport(int rows) {
    QTemporaryDir folder;
    CTesselListView view;
    for (int i = 0; i < rows; ++i) view.Grid()->AddRow(ReportRow(i), false);
    SetFolderChooserHook([&](const QString&) { return folder.path(); });
    QString opened;
    SetUrlOpenHook([&](const QUrl& url) { opened = url.toLocalFile(); });

    double best = 1e9;
    long addedPeak = 0;
    qint64 size = 0;
    for (int run = 0; run <= kRuns; ++run) {
        const long before = StatusKiB("VmRSS:");
        ResetPeak();
        const double seconds = Seconds([&] { view.OnSaveListToHtml(); });
        const long peak = StatusKiB("VmHWM:");
        size = QFileInfo(opened).size();
        QFile::remove(opened);
        addedPeak = std::max(addedPeak, peak - before);
        if (run > 0) best = std::min(best, seconds);  // the first run is not timed
    }
    SetFolderChooserHook(nullptr);
    SetUrlOpenHook(nullptr);
    std::printf(
        "report: %d rows, %lld bytes: best %.3f s of %d (target < 1 s), "
        "peak RSS added %ld KiB\n",
        rows, static_cast<long long>(size), best, kRuns, addedPeak);
}

void Touch(const fs::path& path) {
    std::ofstream(path).put('x');
}

// The tree of the search: made once, reused afterwards.
std::string SearchTree() {
    const std::string root = std::string(VANTOR_BENCH_CACHE_DIR) + "/search-tree";
    const std::string done = root + "/.complete";
    if (fs::exists(done)) return root;
    std::printf("making the tree of %d files under %s ...\n",
                kTopFolders * kMiddleFolders * kLeafFolders * kFilesPerLeaf, root.c_str());
    fs::remove_all(root);
    int file = 0;
    for (int top = 0; top < kTopFolders; ++top)
        for (int middle = 0; middle < kMiddleFolders; ++middle)
            for (int leaf = 0; leaf < kLeafFolders; ++leaf) {
                const fs::path folder = fs::path(root) / ("top" + std::to_string(top)) /
                                        ("mid" + std::to_string(middle)) /
                                        ("leaf" + std::to_string(leaf));
                fs::create_directories(folder);
                for (int i = 0; i < kFilesPerLeaf; ++i, ++file) {
                    const char* extension = file % 100 == 0    ? ".edb"
                                            : file % 100 == 50 ? ".EDB"
                                            : file % 3 == 0    ? ".log"
                                                               : ".dat";
                    Touch(folder / ("file" + std::to_string(file) + extension));
                }
            }
    Touch(done);
    return root;
}

size_t RunFind(const std::string& root) {
    const std::string command = "find '" + root + "' -iname '*.edb'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    size_t lines = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::strchr(buffer, '\n')) ++lines;
    ::pclose(pipe);
    return lines;
}

void CountFinds(CFileSearch*, int code, void* context) {
    if (code == kFileFound) ++*static_cast<size_t*>(context);
}

void RunSearch() {
    const std::string root = SearchTree();
    size_t findFinds = 0;
    const double findSeconds = Best([&] { findFinds = RunFind(root); });

    size_t finderFinds = 0;
    const double finderSeconds = Best([&] {
        CFileSearch finder;
        size_t counted = 0;
        finder.SetCallback(&CountFinds, &counted);
        CFileSearchOptions options;
        options.Reset();
        options.folder = root;
        options.mask = "*.edb";
        options.searchSubfolders = true;
        finder.FindFiles(options);
        finderFinds = counted;
    });

    int dialogFinds = 0;
    const double dialogSeconds = Best([&] {
        CSearchEdbDlg dialog;
        dialog.show();
        dialog.PathEdit()->setText(QString::fromStdString(root));
        dialog.OnSearch();
        dialogFinds = dialog.Results().rowCount();
    });

    std::printf("search: tree of %d files\n",
                kTopFolders * kMiddleFolders * kLeafFolders * kFilesPerLeaf);
    std::printf("  find -iname '*.edb'   %zu finds  best %.3f s\n", findFinds, findSeconds);
    std::printf("  CFileSearch           %zu finds  best %.3f s  (%.2f x find)\n", finderFinds,
                finderSeconds, finderSeconds / findSeconds);
    std::printf("  CSearchEdbDlg search  %d finds  best %.3f s  (%.2f x find; target <= 2 x)\n",
                dialogFinds, dialogSeconds, dialogSeconds / findSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string what = "all";
    int rows = 50000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            rows = std::atoi(argv[++i]);
        } else {
            what = argv[i];
        }
    }
    if (what == "report" || what == "all") RunReport(rows);
    if (what == "search" || what == "all") RunSearch();
    return 0;
}
