// The "Search EDB File" dialog on deep folder trees, headless (offscreen platform): what showing
// a find's path costs when the path is hundreds of folders long.
//
//   chains  for chains of 500, 800 and 1,000 folders of 249-byte names (a path grows by 250
//           characters a level: 125,000 characters at 500 levels), one ".edb" file on every
//           level, made once under build/bench-cache/: the whole dialog search (OnSearch, shown,
//           as the user runs it) with its time and the longest pause of the event loop (the
//           longest gap of a 5 ms timer), then on the filled list the length of the deepest
//           row's shown text, the time to make it (the model's data) and the best time of one
//           repaint of the list scrolled to the deepest finds (the rows the search shows first),
//           and of the status text with the deepest folder's path.
//   text    the cost of a text of N characters in one line, against N: the list's repaint with
//           ten rows of that text (the dialog's list, its column and its eliding), the width
//           (QFontMetrics::horizontalAdvance) and the elided form (elidedText) in the dialog's
//           font. This is the measure the shown length is chosen from.
//
// Usage: search_list_bench [chains|text|all] [--levels 500,800,1000]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringListModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/search_edb_dlg.h"

namespace {

constexpr int kNameBytes = 249;  // with its '/' a level adds 250 characters to a path
constexpr int kRuns = 3;
constexpr int kPauseTimerMs = 5;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Best(const std::function<void()>& work) {
    work();
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) best = std::min(best, Seconds(work));
    return best;
}

// A chain of `levels` folders under `root`, each holding one .edb file; made once.
bool MakeChain(const std::string& root, int levels) {
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return true;
    std::printf("making a chain of %d folders under %s ...\n", levels, root.c_str());
    ::mkdir(VANTOR_BENCH_CACHE_DIR, 0755);
    if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const std::string name(kNameBytes, 'n');
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && folder >= 0; ++level) {
        const std::string file = "level" + std::to_string(level) + ".edb";
        const int fd = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        if (::mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) return false;
        const int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = child;
    }
    if (folder < 0) return false;
    ::close(folder);
    const int done = ::open((root + "/.complete").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (done >= 0) ::close(done);
    return true;
}

// The longest gap between the ticks of a 5 ms timer while it lives: the longest time the event
// loop did not come round, as the user feels it.
class PauseMeter : public QObject {
  public:
    PauseMeter() {
        timer_.setInterval(kPauseTimerMs);
        QObject::connect(&timer_, &QTimer::timeout, this,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    double LongestSeconds() const { return static_cast<double>(longest_) / 1000.0; }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

bool MeasureChain(int levels) {
    const std::string root =
        std::string(VANTOR_BENCH_CACHE_DIR) + "/deep-chain-" + std::to_string(levels);
    if (!MakeChain(root, levels)) {
        std::perror("deep chain");
        return false;
    }
    CSearchEdbDlg dialog;
    dialog.show();
    QCoreApplication::processEvents();
    dialog.PathEdit()->setText(QString::fromStdString(root));
    double longestPause = 0;
    const double searchSeconds = Seconds([&] {
        PauseMeter pauses;
        dialog.OnSearch();
        longestPause = pauses.LongestSeconds();
    });
    // The finder reports the deepest find first, so it is the last row; the search showed the
    // deep finds at the top of the list while it ran. The list is scrolled to them.
    const CSearchResultModel& model = dialog.Results();
    const int deepestRow = model.rowCount() - 1;
    const QModelIndex deepest = model.index(deepestRow, 0);
    dialog.ResultList()->scrollToBottom();
    QCoreApplication::processEvents();
    qsizetype shownLength = 0;
    const double dataSeconds = Best([&] { shownLength = model.data(deepest).toString().size(); });
    QWidget* viewport = dialog.ResultList()->viewport();
    const double listPaintSeconds = Best([&] { viewport->repaint(); });
    // The status text as the search showed it at the deepest folder.
    QLabel* status = dialog.StatusText();
    const QString deepestFolder = model.PathAt(deepestRow).section('/', 0, -2) + "/";
    const double statusSeconds = Best([&] {
        status->setText(deepestFolder);
        status->repaint();
        status->setText("");
    });

    std::printf("chain of %d folders: %d finds, deepest path %lld characters\n", levels,
                model.rowCount(), static_cast<long long>(model.PathAt(deepestRow).size()));
    std::printf("  dialog search (shown)      %.3f s, longest pause %.3f s\n", searchSeconds,
                longestPause);
    std::printf("  deepest row's shown text   %lld characters, made in %.6f s\n",
                static_cast<long long>(shownLength), dataSeconds);
    std::printf("  list repaint               best %.4f s\n", listPaintSeconds);
    std::printf("  status text set and paint  best %.4f s\n", statusSeconds);
    return true;
}

void MeasureText() {
    // The dialog's list as it is laid out, with a plain model of ten rows of one text.
    CSearchEdbDlg dialog;
    dialog.show();
    QCoreApplication::processEvents();
    QTreeView* list = dialog.ResultList();
    const int columnWidth = list->header()->sectionSize(0);
    const QFontMetrics metrics(list->font());
    std::printf("one line of N characters (a path of 250-character levels), list column %d px\n",
                columnWidth);
    std::printf("  %8s  %12s  %12s  %12s\n", "N", "repaint s", "width s", "elided s");
    const QString level = "/" + QString(kNameBytes, 'n');
    for (const qsizetype length : {64, 128, 256, 512, 1024, 4096, 16384, 65536, 125000, 200000}) {
        QString text;
        while (text.size() < length) text += level;
        text.truncate(length);
        QStringListModel rows(QStringList(10, text));
        list->setModel(&rows);
        list->header()->resizeSection(0, columnWidth);
        QCoreApplication::processEvents();
        const double paint = Best([&] { list->viewport()->repaint(); });
        int width = 0;
        const double widthSeconds = Best([&] { width = metrics.horizontalAdvance(text); });
        const double elided =
            Best([&] { (void)metrics.elidedText(text, Qt::ElideRight, columnWidth); });
        std::printf("  %8lld  %12.5f  %12.5f  %12.5f\n", static_cast<long long>(length), paint,
                    widthSeconds, elided);
        list->setModel(nullptr);
    }
}

std::vector<int> ParseLevels(const char* text) {
    std::vector<int> levels;
    for (const char* p = text; *p != '\0';) {
        levels.push_back(std::atoi(p));
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string what = "all";
    std::vector<int> levels = {500, 800, 1000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
            levels = ParseLevels(argv[++i]);
        } else {
            what = argv[i];
        }
    }
    if (what == "text" || what == "all") MeasureText();
    if (what == "chains" || what == "all")
        for (const int count : levels)
            if (!MeasureChain(count)) return 1;
    return 0;
}
