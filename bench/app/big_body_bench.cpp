// big_body_bench: a text, RTF, HTML or MIME body of 1 MiB to 1 GiB shown in the preview, headless.
//   big_body_bench [--dir DIR] [--cap SECONDS] [--kinds K,...] [--mib N,...]
// (headless: QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu)
// Sizes in MiB, fractions allowed (0.25). For each kind and size a body file is written into DIR
// (default a fresh folder in the temporary folder; each file is removed after its run) and shown in
// a child process of its own, as an item load shows it: a text body through
// CPreviewHostDlg::NavigateContentBrowser, an RTF body through CPreviewHostDlg::ShowRtfFile. Kinds:
//   text   lines of words (about 70 characters) in paragraphs, Windows-1252
//   line   the same words without a single line break: one line as long as the file
//   rtf    the words of `text` as RTF paragraphs, every tenth word bold
//   rich   RTF whose every word has a look of its own (bold, italic, size, colour in turn)
//   chars  RTF whose every letter has a look of its own
//   html   the words of `text` as HTML paragraphs, every tenth word bold, shown as an item's HTML
//          body is: its web archive written (BuildMhtFile, timed) and that archive shown
//   mime   a MIME message (".mht") whose multipart/alternative holds a short text part and the
//          page of `html` in base64, shown through CPreviewHostDlg::NavigateContentBrowser
//   marks  a text body in UTF-16LE of one letter and then combining acute accents (U+0301)
// The time is from the call to the body shown: for the rich-text control the call, the events it
// left, the document laid out (`document()->size()`) and the control painted (`grab`); for the
// content browser its loadFinished and the events after it. Beside it: the longest pause of the
// event loop from the call to the end (a 5 ms timer's longest gap, the call itself included), the
// characters the control holds, the growth of this process's peak resident memory and the peaks of
// the web engine's processes, and the peak of the resident memory of the child's whole process tree
// (the child and the web engine's processes, summed from /proc every 50 ms). "ok" is 0 when the
// browser did not load the page (its renderer ended). A child that runs longer than the cap
// (default 120 s) or whose processes hold more than 12 GiB is ended and reported as such.
#include <signal.h>
#include <sys/types.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/preview_scheme.h"
#include "bench/mime/bench_memory.h"
#include "bench/support/headless_preview.h"
#include "store/mail/mime_archive.h"

namespace {

constexpr long kMemoryCapKib = 12L << 20;

const char* const kWords[] = {"quarterly", "report",  "of",      "the",    "northern",
                              "region",    "with",    "figures", "for",    "sales",
                              "and",       "returns", "as",      "agreed", "in",
                              "our",       "meeting", "last",    "week"};

// The lines of a MIME message whose HTML part is the page `html`, in base64.
bool WriteMimeMessage(const std::string& path, const std::string& htmlPath) {
    std::ifstream html(htmlPath, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    if (!html || !out) return false;
    out << "From: sender@example.com\r\nTo: reader@example.com\r\nSubject: Big body\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe body as text.\r\n"
           "--b1\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n";
    // 57 bytes a line: 76 characters of base64.
    char line[57];
    while (html.read(line, sizeof line) || html.gcount() > 0) {
        out << QByteArray(line, static_cast<qsizetype>(html.gcount())).toBase64().constData()
            << "\r\n";
    }
    out << "--b1--\r\n";
    return static_cast<bool>(out);
}

// Writes a body of `bytes` bytes (about: the last piece may pass it by a line) of `kind`.
bool WriteBody(const std::string& path, const std::string& kind, long long bytes) {
    if (kind == "mime") {
        const std::string html = path + ".html";
        const bool written = WriteBody(html, "html", bytes) && WriteMimeMessage(path, html);
        std::filesystem::remove(html);
        return written;
    }
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    if (kind == "marks") {
        out.write("a\0", 2);
        for (long long written = 2; written < bytes; written += 2) out.write("\x01\x03", 2);
        return static_cast<bool>(out);
    }
    const bool page = kind == "html";
    if (page) out << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>";
    const bool rtf = kind == "rtf" || kind == "rich" || kind == "chars";
    if (rtf)
        out << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
               "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue200;}\r\n";
    long long written = 0;
    size_t word = 0;
    std::string chunk;
    int lineLength = 0;
    int lines = 0;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (1 << 16)) {
            const char* next = kWords[word % std::size(kWords)];
            if (kind == "chars") {
                for (const char* letter = next; *letter != '\0'; ++letter) {
                    chunk += (letter - next) % 2 == 0 ? "{\\b " : "{\\i ";
                    chunk += *letter;
                    chunk += "}";
                }
                chunk += ' ';
            } else if (kind == "rich") {
                static const char* const looks[] = {"\\b", "\\i", "\\fs28", "\\cf1", "\\cf2\\ul"};
                chunk += "{";
                chunk += looks[word % std::size(looks)];
                chunk += " ";
                chunk += next;
                chunk += "} ";
            } else if (kind == "rtf" && word % 10 == 0) {
                chunk += "{\\b ";
                chunk += next;
                chunk += "} ";
            } else if (page && word % 10 == 0) {
                chunk += "<b>";
                chunk += next;
                chunk += "</b> ";
            } else {
                chunk += next;
                chunk += ' ';
            }
            ++word;
            lineLength += static_cast<int>(std::strlen(next)) + 1;
            if (kind != "line" && lineLength > 70) {
                lineLength = 0;
                ++lines;
                const bool paragraph = lines % 5 == 0;
                if (rtf)
                    chunk += paragraph ? "\\par\\par\r\n" : "\\line\r\n";
                else if (page)
                    chunk += paragraph ? "</p>\r\n<p>" : "<br>\r\n";
                else
                    chunk += paragraph ? "\r\n\r\n" : "\r\n";
            }
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += static_cast<long long>(chunk.size());
    }
    if (rtf) out << "}";
    if (page) out << "</p></body></html>";
    return static_cast<bool>(out);
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Shows `path` as its kind is shown and prints "seconds stall characters ownMiB engineMiB ok".
int RunChild(const std::string& kind, const std::string& path) {
    CPreviewHostDlg host;
    host.resize(800, 600);
    host.show();
    const bool text = kind == "text" || kind == "line" || kind == "marks";
    const bool html = kind == "html";
    const bool mime = kind == "mime";
    const bool browser = text || html || mime;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A small body of the same kind first, so that the engine's and the fonts' start is not
    // counted.
    const std::string warm = folder + (text   ? "/warm.txt"
                                       : html ? "/warm.html"
                                       : mime ? "/warm.mht"
                                              : "/warm.rtf");
    if (mime)
        WriteBody(warm, "mime", 100);
    else
        std::ofstream(warm) << (text   ? "warm body\r\n"
                                : html ? "<html><body><p>warm <b>body</b></p></body></html>"
                                       : "{\\rtf1\\ansi warm {\\b body}\\par}");
    bool loaded = false;
    bool ok = true;
    QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished, [&](bool pageOk) {
        loaded = true;
        ok = pageOk;
    });
    const auto waitForLoad = [&loaded](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (!loaded && clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // An item's HTML body is shown through the web archive built from it.
    const auto show = [&](const std::string& file) {
        if (html)
            host.NavigateContentBrowser(BuildMhtFile(folder, file, {}, std::u16string(),
                                                     std::u16string(), std::u16string(),
                                                     std::u16string()));
        else if (browser)
            host.NavigateContentBrowser(file);
        else
            host.ShowRtfFile(file);
    };
    show(warm);
    if (browser) waitForLoad(30000);
    QCoreApplication::processEvents();
    std::filesystem::remove(warm);

    QElapsedTimer tick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, tick.restart()); });
    ResetPeak();
    const long before = StatusKib("self", "VmRSS:");
    loaded = false;
    QElapsedTimer clock;
    clock.start();
    tick.start();
    ticker.start();
    show(path);
    longestGap = std::max(longestGap, tick.elapsed());
    QCoreApplication::processEvents();
    qint64 characters = -1;
    if (browser && !host.IsRichEditVisible()) {
        waitForLoad(600000);
        QCoreApplication::processEvents();
    } else {
        QTextDocument* document = host.RichEdit()->document();
        (void)document->size();
        (void)host.grab();
        characters = document->characterCount();
    }
    const double seconds = Seconds(clock);
    longestGap = std::max(longestGap, tick.elapsed());
    std::printf("%.3f %.3f %lld %.1f %.1f %d\n", seconds, static_cast<double>(longestGap) / 1e3,
                static_cast<long long>(characters),
                static_cast<double>(StatusKib("self", "VmHWM:") - before) / 1024.0,
                static_cast<double>(ChildrenPeakKib()) / 1024.0, ok ? 1 : 0);
    return 0;
}

// The resident memory of `pid` and its descendants, in KiB.
long TreeRssKib(qint64 pid) {
    long total = StatusKib(std::to_string(pid), "VmRSS:");
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    qint64 child = 0;
    while (children >> child) total += TreeRssKib(child);
    return total;
}

QStringList ListArgument(const QStringList& arguments, const QString& name,
                         const QString& fallback) {
    const qsizetype at = arguments.indexOf(name);
    return (at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback).split(',');
}

}  // namespace

int main(int argc, char** argv) {
    SetUpHeadlessPreview();
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);

    const QStringList arguments = QCoreApplication::arguments();
    const QStringList kinds = ListArgument(arguments, "--kinds", "text,line,rtf,rich");
    const QStringList sizes = ListArgument(arguments, "--mib", "1,16,64,1024");
    const int cap = ListArgument(arguments, "--cap", "120")[0].toInt();
    std::string dir = ListArgument(arguments, "--dir", "")[0].toStdString();
    const bool ownDir = dir.empty();
    if (ownDir)
        dir = std::filesystem::temp_directory_path().string() + "/vantor-big-body-bench-" +
              std::to_string(::getpid());
    std::filesystem::create_directories(dir);

    std::printf("%-5s %6s %12s %9s %9s %12s %9s %10s %8s %3s\n", "kind", "MiB", "bytes", "shown_s",
                "stall_s", "characters", "own_MiB", "engine_MiB", "tree_MiB", "ok");
    std::fflush(stdout);
    for (const QString& kind : kinds) {
        for (const QString& size : sizes) {
            const bool rtf = kind == "rtf" || kind == "rich" || kind == "chars";
            const char* extension = rtf              ? ".rtf"
                                    : kind == "html" ? ".html"
                                    : kind == "mime" ? ".mht"
                                                     : ".txt";
            const std::string path =
                dir + "/" + kind.toStdString() + "-" + size.toStdString() + extension;
            if (!WriteBody(path, kind.toStdString(),
                           static_cast<long long>(size.toDouble() * (1 << 20)))) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 2;
            }
            const auto bytes = static_cast<long long>(std::filesystem::file_size(path));
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--child", kind, QString::fromStdString(path)});
            child.waitForStarted();
            QElapsedTimer clock;
            clock.start();
            QString ended;
            long treePeakKib = 0;
            while (!child.waitForFinished(50)) {
                const long tree = TreeRssKib(child.processId());
                treePeakKib = std::max(treePeakKib, tree);
                if (clock.elapsed() > cap * 1000LL) ended = "ended after the cap";
                if (tree > kMemoryCapKib) ended = "ended at 12 GiB";
                if (!ended.isEmpty()) {
                    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
                    child.waitForFinished(-1);
                    break;
                }
            }
            const QStringList fields =
                QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
            if (!ended.isEmpty() || fields.size() != 6) {
                std::printf("%-5s %6s %12lld  %s (%.0f s, tree %.0f MiB)\n", qPrintable(kind),
                            qPrintable(size), bytes,
                            qPrintable(ended.isEmpty() ? "child failed" : ended),
                            static_cast<double>(clock.elapsed()) / 1e3,
                            static_cast<double>(treePeakKib) / 1024.0);
            } else {
                std::printf("%-5s %6s %12lld %9s %9s %12s %9s %10s %8.1f %3s\n", qPrintable(kind),
                            qPrintable(size), bytes, qPrintable(fields[0]), qPrintable(fields[1]),
                            qPrintable(fields[2]), qPrintable(fields[3]), qPrintable(fields[4]),
                            static_cast<double>(treePeakKib) / 1024.0, qPrintable(fields[5]));
            }
            std::fflush(stdout);
            std::filesystem::remove(path);
            // The web archive and the display form written beside the body.
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.path().extension() == ".mht") std::filesystem::remove(entry.path());
        }
    }
    if (ownDir) std::filesystem::remove_all(dir);
    return 0;
}
