// preview_bench: the time from a click on an item in the running main window to its body painted
// on the screen, item after item, in a real X window (Xvfb).
//
//   preview_bench build OUT.edb [ITEMS] [TYPICAL]
//       writes an Exchange 2013 store of ITEMS generated items (default 200,000; text bodies of 2
//       to 16 KiB) in "Mailbox 00/Inbox" and TYPICAL typical items (default 40: a 12 KiB HTML body,
//       its text body and three attachments of 20 KiB) in "Mailbox 00/Typical".
//   xvfb-run -a -s "-screen 0 1600x1000x24" preview_bench run FILE.edb [--stm FILE.stm]
//       --folder "Mailbox/Folder" [--folder ...] [--clicks N] [--pause MS] [--period MS]
//       [--shots DIR] [--each]
//       opens the database in the main window (shown maximized, as the program shows it), lists
//       each folder ("*": every folder of the tree) and clicks its rows one after another (at most
//       N per folder), each once the body before it has been painted; after the listing of the
//       first folder it waits --pause milliseconds (default 0) before the first click. --each
//       prints every click, not only the first.
//
// "Painted" is read from the X server: a thread with its own connection reads the preview pane
// off the screen every --period milliseconds (default 10) after its last read. A body counts as
// painted at the first read from which on the pane stays as it finally is (unchanged for 600 ms
// after the browser's load, when there was one, has finished). From the window's first picture
// to the end of the first body the browser shows, the whole window is read too, and the largest
// share of black pixels seen is reported (a window turned black while the web engine takes it
// over), with that picture saved into DIR.
//
// Each click also reports where its time went: the selection reaching the main frame, the first
// body handed to the preview (the item loaded and its files written), the click handled (the
// item load returned), the browser's load finished, and the body painted.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/information_dlg.h"
#include "app/grid/list_view.h"
#include "app/main_frame.h"
#include "app/preview/preview_scheme.h"
#include "app/tree/folder_view.h"
#include "bench/app/folder_path.h"
#include "bench/app/screen_sampler.h"
#include "bench/support/big_inbox.h"
#include "platform/temp_folders.h"
#include "store/edb_reader.h"
#include "tools/writer/exchange_database.h"

namespace {

using esewriter::Bytes;

// ----- The store of typical items -----

Bytes Utf16(const std::string& text) {
    Bytes out;
    for (char c : text) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
    return out;
}

std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

esewriter::ExchangeValue Value(Bytes bytes) {
    esewriter::ExchangeValue value;
    value.bytes = std::move(bytes);
    return value;
}

// About `size` bytes of the words of a business letter, numbered so that no two items show alike.
std::string LetterText(int item, size_t size, bool html) {
    static const char* const kSentences[] = {
        "Please find attached the quarterly figures for the northern region.",
        "The budget review moves to Thursday at ten; the agenda follows below.",
        "Thank you for the update on the customer order and the delivery dates.",
        "Could you check the numbers in the second table before the final draft goes out?",
        "The project team meets next week to plan the schedule for the spring release.",
        "Regards from the accounting office, and thanks again for the quick answer."};
    std::string text =
        html ? "<html><head><style>p{font-family:sans-serif}</style></head><body>" : std::string();
    text += (html ? "<h2>Typical item " : "Typical item ") + std::to_string(item) +
            (html ? "</h2>" : "\r\n");
    for (size_t i = 0; text.size() < size; ++i) {
        const std::string sentence = kSentences[(i + static_cast<size_t>(item)) % 6];
        text += html ? "<p>" + sentence + " (" + std::to_string(i) + ")</p>\r\n"
                     : sentence + " (" + std::to_string(i) + ")\r\n";
    }
    return html ? text + "</body></html>" : text;
}

esewriter::ExchangeItem TypicalItem(int n) {
    esewriter::ExchangeItem item;
    const uint64_t key = 0x0001000100000000ULL + static_cast<uint64_t>(n) + 1;
    for (int i = 0; i < 8; ++i) item.key.push_back(static_cast<uint8_t>(key >> (56 - 8 * i)));
    item.subject = "Typical item " + std::to_string(n);
    item.from = "Sender " + std::to_string(n % 7);
    item.date = esewriter::FileTimeFromIso("2013-03-01T10:00:00Z") + int64_t{n} * 600000000;
    item.hasAttachments = true;
    item.body = LetterText(n, 6 * 1024, false);  // UTF-16: 12 KiB
    item.bodyColumns["N1013"] = esewriter::JsonValue::Parse(
        "{\"text\": " + JsonQuoted(LetterText(n, 12 * 1024, true)) + ", \"charset\": \"8bit\"}");
    item.recipients = Value(esewriter::RecipientListValue({{"Alice Example", "alice@example.com"},
                                                           {"Bob Example", "bob@example.com"},
                                                           {"Carol Example", "carol@example.com"}},
                                                          0));
    static const char* const kNames[] = {"figures.pdf", "minutes.docx", "photo.png"};
    for (size_t a = 0; a < 3; ++a) {
        esewriter::ExchangeAttachment attachment;
        attachment.key = item.key;
        attachment.key[0] = 0x40;
        attachment.key[1] = static_cast<uint8_t>(a);
        attachment.columns["S3704"] = Value(Utf16(kNames[a]));
        attachment.columns["S3001"] = Value(Utf16(kNames[a]));
        Bytes data(20 * 1024);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>("attachment data "[i % 16] + n % 3);
        attachment.columns["N3701"] = Value(std::move(data));
        item.attachmentRows.push_back(std::move(attachment));
    }
    return item;
}

int Build(const std::string& path, int64_t items, int typical) {
    esewriter::ExchangeDescription d;
    d.formatRevision = 20;
    d.pageSize = 32768;
    esewriter::ExchangeMailbox m = BigInboxMailbox(items);
    m.folders[1].generated.date = esewriter::FileTimeFromIso("2012-01-01");
    esewriter::ExchangeFolder folder;
    folder.id = {1, 0, 0, 0, 0, 0, 0x01, 0x03};
    folder.parent = m.folders[0].id;
    folder.name = "Typical";
    folder.containerClass = "IPF.Note";
    folder.urlName = "/Typical";
    for (int n = 0; n < typical; ++n) folder.items.push_back(TypicalItem(n));
    m.folders.push_back(folder);
    d.mailboxes = {m};
    const auto start = BenchClock::now();
    esewriter::WriteExchangeDatabase(d, path, "");
    std::printf("wrote %s in %.1f s\n", path.c_str(),
                std::chrono::duration<double>(BenchClock::now() - start).count());
    return 0;
}

// ----- The window -----

double Ms(BenchClock::time_point from, BenchClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Forwards the preview's body calls and notes when the first and the last of a click come.
class CTimedHost : public IPreviewHost {
  public:
    explicit CTimedHost(IPreviewHost* inner) : inner_(inner) {}
    void NavigateContentBrowser(const std::string& path) override {
        Note();
        ++navigations;
        inner_->NavigateContentBrowser(path);
    }
    void ShowRtfFile(const std::string& path) override {
        Note();
        inner_->ShowRtfFile(path);
    }
    void ShowPlainText(const std::u16string& text) override {
        Note();
        inner_->ShowPlainText(text);
    }
    void Reset() {
        first.reset();
        navigations = 0;
    }
    std::optional<BenchClock::time_point> first;
    int navigations = 0;

  private:
    void Note() {
        if (!first) first = BenchClock::now();
    }
    IPreviewHost* inner_;
};

// Every folder's path below the database item, parents before their children.
void CollectFolders(const QTreeWidgetItem* item, const QString& path, QStringList* out) {
    for (int i = 0; i < item->childCount(); ++i) {
        const QString child =
            path.isEmpty() ? item->child(i)->text(0) : path + "/" + item->child(i)->text(0);
        *out << child;
        CollectFolders(item->child(i), child, out);
    }
}

QStringList AllFolders(const CFolderTreeControl& tree) {
    QStringList folders;
    if (tree.topLevelItemCount() > 0) CollectFolders(tree.topLevelItem(0), QString(), &folders);
    return folders;
}

void Wait(int milliseconds) {
    const auto end = BenchClock::now() + std::chrono::milliseconds(milliseconds);
    while (BenchClock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QRect GlobalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

struct ClickTimes {
    QString subject;
    double selected = -1;   // the main frame has the request
    double firstBody = -1;  // the first body handed to the preview
    double handled = -1;    // the click's handling returned
    double loaded = -1;     // the browser's load finished (-1: no browser body)
    double painted = -1;    // the pane showed the body as it stays
    int navigations = 0;
    bool inBrowser = false;  // the browser shows the body (not the text control)
};

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct RunOptions {
    QString database;
    QString stream;
    QStringList folders;
    int clicks = 1000000;
    int pauseMs = 0;
    QString shots;
    bool each = false;
    int periodMs = 10;
};

int Run(const RunOptions& options) {
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "preview_bench run needs an X display (xvfb-run)\n");
        return 2;
    }
    CScreenSampler sampler;
    if (!sampler.Ok()) {
        std::fprintf(stderr, "cannot read the X display\n");
        return 2;
    }
    const QString work = QString::fromStdString(GetPrivateTempFolder()) + "preview_bench/";
    QDir().mkpath(work);

    CMainFrame frame;
    // Without a window manager nothing maximizes the window: it is given the screen's size.
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    sampler.Watch(QRect(), frame.geometry());
    sampler.Start(std::chrono::milliseconds(options.periodMs));
    const auto showing = BenchClock::now();
    frame.showMaximized();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    const auto shown = BenchClock::now();
    sampler.Watch(QRect(), frame.frameGeometry());
    // The notice comes once the tree is in place.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* notice = qobject_cast<CInformationDlg*>(QApplication::activeModalWidget()))
            notice->accept();
    });
    poll.start(0);
    frame.BeginWork();
    frame.OpenAndScanDatabase(options.database, options.stream, work);
    frame.EndWork();
    poll.stop();
    if (frame.Reader() == nullptr) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }
    const auto opened = BenchClock::now();
    CTimedHost timedHost(frame.Reader()->previewHost);
    frame.Reader()->previewHost = &timedHost;
    CPreviewHostDlg* host = frame.PreviewView()->GetHostDialog();
    CItemGridWidget* grid = frame.ListView()->Grid();

    std::optional<BenchClock::time_point> requested;
    QObject::connect(&frame, &CMainFrame::ItemRequested, [&] { requested = BenchClock::now(); });
    // The browser's loads, followed once the browser exists.
    QWebEnginePage* followed = nullptr;
    std::optional<BenchClock::time_point> loadFinished;
    QUrl loadedUrl;
    auto follow = [&] {
        if (followed != nullptr || host->Browser() == nullptr) return;
        followed = host->Browser()->page();
        QObject::connect(followed, &QWebEnginePage::loadFinished, [&](bool) {
            loadFinished = BenchClock::now();
            loadedUrl = followed->url();
        });
    };

    std::vector<ClickTimes> clicks;
    // The whole window is watched until the first body the browser shows has been painted.
    bool watchWindow = true;
    double startBlack = -1;
    double firstBodyBlack = -1;
    double settledBlack = -1;
    QStringList folders = options.folders;
    if (folders == QStringList{"*"}) folders = AllFolders(*frame.FolderView()->Tree());
    for (const QString& folderPath : folders) {
        const TreeItem folder = FindFolder(*frame.FolderView()->Tree(), folderPath);
        if (folder == 0) {
            std::fprintf(stderr, "no folder %s; the folders are:\n", qPrintable(folderPath));
            for (const QString& path : AllFolders(*frame.FolderView()->Tree()))
                std::fprintf(stderr, "  %s\n", qPrintable(path));
            return 1;
        }
        frame.OnFolderSelected(folder);
        while (frame.IsFolderLoadRunning()) Wait(5);
        Wait(100);
        if (clicks.empty()) Wait(options.pauseMs);
        const int rows = std::min(grid->GetRowCount(), options.clicks);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = grid->model()->index(row, 4);
            grid->scrollTo(index);
            Wait(30);
            if (clicks.empty()) {
                QImage darkest = sampler.TakeDarkestWindow(&startBlack);
                if (!options.shots.isEmpty() && !darkest.isNull())
                    darkest.save(options.shots + "/start-darkest.png");
            }
            sampler.Watch(GlobalRect(frame.PreviewView()),
                          watchWindow ? frame.frameGeometry() : QRect());
            Wait(20);
            sampler.Take();
            timedHost.Reset();
            requested.reset();
            loadFinished.reset();
            ClickTimes times;
            times.subject = grid->model()->index(row, 4).data().toString();
            const auto click = BenchClock::now();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(index).center());
            const auto handled = BenchClock::now();
            follow();
            // A body the text control shows is not waited for in the browser, which may still
            // load a body shown before it in the same click.
            times.inBrowser = host->IsBrowserVisible();
            const QUrl target = times.inBrowser ? host->Browser()->url() : QUrl();
            // Settled: the browser's load (if any) finished and the pane unchanged for 600 ms.
            std::vector<ScreenSample> samples;
            const auto deadline = click + std::chrono::seconds(30);
            while (BenchClock::now() < deadline) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                for (const ScreenSample& s : sampler.Take()) samples.push_back(s);
                const bool loaded = target.isEmpty() || (loadFinished && loadedUrl == target);
                if (!loaded || samples.empty()) continue;
                size_t stable = samples.size() - 1;
                while (stable > 0 && samples[stable - 1].partPrint == samples.back().partPrint)
                    --stable;
                const auto since = std::max(samples[stable].at, loadFinished.value_or(click));
                if (BenchClock::now() - since > std::chrono::milliseconds(600)) {
                    times.painted = Ms(click, samples[stable].at);
                    break;
                }
            }
            if (requested) times.selected = Ms(click, *requested);
            if (timedHost.first) times.firstBody = Ms(click, *timedHost.first);
            times.handled = Ms(click, handled);
            if (!target.isEmpty() && loadFinished) times.loaded = Ms(click, *loadFinished);
            times.navigations = timedHost.navigations;
            const bool firstInBrowser = watchWindow && times.inBrowser;
            if (firstInBrowser) {
                watchWindow = false;
                QImage darkest = sampler.TakeDarkestWindow(&firstBodyBlack);
                if (!options.shots.isEmpty() && !darkest.isNull())
                    darkest.save(options.shots + "/first-body-darkest.png");
                // The window as it stays, for comparison.
                Wait(50);
                sampler.Take();
                QImage settled = sampler.TakeDarkestWindow(&settledBlack);
                if (!options.shots.isEmpty() && !settled.isNull())
                    settled.save(options.shots + "/first-body-settled.png");
                sampler.Watch(GlobalRect(frame.PreviewView()), QRect());
            }
            if (options.each || clicks.empty() || firstInBrowser)
                std::printf(
                    "%-4zu %-34.34s selected %6.1f  first body %7.1f  handled %7.1f  loaded "
                    "%7.1f  painted %7.1f ms  (%d navigations, renderer %lld)\n",
                    clicks.size(), qPrintable(times.subject), times.selected, times.firstBody,
                    times.handled, times.loaded, times.painted, times.navigations,
                    followed ? static_cast<long long>(followed->renderProcessPid()) : 0LL);
            clicks.push_back(times);
        }
    }
    const double readMs = sampler.MeanPartReadMs();
    const auto lit = sampler.FirstLit();
    sampler.Stop();
    std::printf(
        "window exposed %.0f ms after show(), its first picture on the screen after %.0f ms; "
        "database opened %.0f ms after the exposure\n",
        Ms(showing, shown), lit ? Ms(showing, *lit) : -1.0, Ms(shown, opened));
    std::printf("the pane read off the screen in %.1f ms, every %d ms after the last read\n",
                readMs, options.periodMs);
    if (clicks.empty()) {
        std::fprintf(stderr, "no item was clicked\n");
        return 1;
    }

    std::printf(
        "window's largest black share: from its first picture to the first click %.1f %%, "
        "during the first body the browser shows %.1f %%, once that is shown %.1f %%\n",
        100 * startBlack, 100 * firstBodyBlack, 100 * settledBlack);
    std::printf("first body: painted %.0f ms after the click\n", clicks.front().painted);
    const auto firstBrowser =
        std::find_if(clicks.begin(), clicks.end(), [](const ClickTimes& c) { return c.inBrowser; });
    if (firstBrowser != clicks.end())
        std::printf("first body in the browser: painted %.0f ms after the click\n",
                    firstBrowser->painted);
    // The later bodies: all of them after the first, and the browser's after its first.
    for (const bool browserOnly : {false, true}) {
        std::vector<double> painted;
        std::vector<double> handled;
        std::vector<double> firstBody;
        std::vector<double> loaded;
        int unpainted = 0;
        const size_t from =
            browserOnly ? static_cast<size_t>(firstBrowser - clicks.begin()) + 1 : 1;
        for (size_t i = from; i < clicks.size(); ++i) {
            if (browserOnly && !clicks[i].inBrowser) continue;
            if (clicks[i].painted < 0) {
                ++unpainted;
                continue;
            }
            painted.push_back(clicks[i].painted);
            handled.push_back(clicks[i].handled);
            firstBody.push_back(clicks[i].firstBody);
            if (clicks[i].loaded >= 0) loaded.push_back(clicks[i].loaded);
        }
        if (painted.empty() && unpainted == 0) continue;
        std::printf(
            "later bodies%s (%zu): painted median %.0f ms, slowest %.0f ms%s; medians: first "
            "body handed over %.1f ms, click handled %.1f ms, browser load finished %.1f ms\n",
            browserOnly ? " in the browser" : "", painted.size() + unpainted, Median(painted),
            painted.empty() ? -1.0 : *std::max_element(painted.begin(), painted.end()),
            unpainted ? qPrintable(QString(" (%1 not settled)").arg(unpainted)) : "",
            Median(firstBody), Median(handled), Median(loaded));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "build")
        return Build(args[1], args.size() > 2 ? std::stoll(args[2]) : 200000,
                     args.size() > 3 ? std::stoi(args[3]) : 40);
    if (args.size() < 2 || args[0] != "run") {
        std::fprintf(stderr,
                     "usage: preview_bench build OUT.edb [ITEMS] [TYPICAL]\n"
                     "       preview_bench run FILE.edb [--stm FILE.stm] --folder PATH "
                     "[--folder PATH ...] [--clicks N] [--pause MS] [--shots DIR] [--each]\n");
        return 2;
    }
    // As the program starts: the browser's sandbox cannot run as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    RegisterPreviewScheme();
    SetUpWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantorview");
    RunOptions options;
    options.database = QString::fromStdString(args[1]);
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--each") {
            options.each = true;
            continue;
        }
        if (i + 1 == args.size()) {
            std::fprintf(stderr, "%s wants a value\n", args[i].c_str());
            return 2;
        }
        const QString value = QString::fromStdString(args[++i]);
        if (args[i - 1] == "--stm") {
            options.stream = value;
        } else if (args[i - 1] == "--folder") {
            options.folders << value;
        } else if (args[i - 1] == "--clicks") {
            options.clicks = value.toInt();
        } else if (args[i - 1] == "--period") {
            options.periodMs = value.toInt();
        } else if (args[i - 1] == "--pause") {
            options.pauseMs = value.toInt();
        } else if (args[i - 1] == "--shots") {
            options.shots = value;
            QDir().mkpath(value);
        } else {
            std::fprintf(stderr, "unknown option %s\n", args[i - 1].c_str());
            return 2;
        }
    }
    if (options.folders.isEmpty()) {
        std::fprintf(stderr, "no --folder given\n");
        return 2;
    }
    return Run(options);
}
