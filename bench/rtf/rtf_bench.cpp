// rtf_bench: times the preview's showing of hostile RTF bodies, headless.
//   rtf_bench [FONTS...]
//   rtf_bench KIND [COUNT]    (one body: fonttbl COUNT, html COUNT, pnlist COUNT (list
//                              paragraphs), nestrows COUNT (nested rows of ten shaded cells) or
//                              a shape named in tests/support/hostile_html_rtf.h)
// For each count (default 2000 and 28572) two hostile bodies are generated: an RTF body whose
// font table defines that many fonts, each used by one run of text (about 118 bytes per font; the
// 3.8 MB body of 28,572 fonts that held the window was of this kind), and a body of encapsulated
// HTML whose text is in as many spans, each with a font family of its own. Then the bodies of
// encapsulated HTML made to hold a text engine that lays out their HTML
// (tests/support/hostile_html_rtf.h: nested tables, end tags of elements that are not open,
// thousands of font sizes, style rules and families...). Each is measured in a child process of
// its own, so that the process's font cache starts empty as in the application for a body's new
// fonts:
// - read: LoadRtfIntoDocument into a document that is not shown;
// - shown: the same into the preview's rich-text control, laid out and painted once.
// Prints the body's size, the times and the peak resident memory of the child.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/rtf_reader.h"
#include "tests/support/hostile_html_rtf.h"

namespace {

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A body that defines `fonts` fonts and uses each once, in runs of a few words, a paragraph every
// eight runs.
QByteArray FontTableBody(int fonts) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fswiss\\fcharset0 Generated Face " +
               QByteArray::number(i) + ";}";
    rtf += "}\r\n";
    for (int i = 0; i < fonts; ++i) {
        rtf += "{\\f" + QByteArray::number(i) + "\\fs20 words in the face numbered " +
               QByteArray::number(i) + " and a little more text}";
        rtf += (i % 8 == 7) ? "\\par\r\n" : " ";
    }
    rtf += "}";
    return rtf;
}

// Encapsulated HTML with `fonts` spans, each in a font family of its own.
QByteArray HtmlSpansBody(int fonts) {
    QByteArray rtf = "{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag <html><body>}";
    for (int i = 0; i < fonts; ++i) {
        rtf += "{\\*\\htmltag <span style=\"font-family:'Generated Face " + QByteArray::number(i) +
               "'\">}words in the face numbered " + QByteArray::number(i) +
               "{\\*\\htmltag </span>} ";
        if (i % 8 == 7) rtf += "{\\*\\htmltag <br>}";
    }
    rtf += "{\\*\\htmltag </body></html>}}";
    return rtf;
}

// A list of the old kind (\\pn) of `items` paragraphs, each with its fallback text.
QByteArray OldListBody(int items) {
    QByteArray rtf = "{\\rtf1\\ansi";
    for (int i = 0; i < items; ++i)
        rtf += "{\\pntext *\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}\\li360 item\\par";
    return rtf + "}";
}

// `rows` nested table rows of ten cells, each cell's shading given after its text.
QByteArray NestedRowsBody(int rows) {
    QByteArray rtf =
        "{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue255;\\red26\\green38\\blue58;}";
    QByteArray cells;
    for (int i = 1; i <= 10; ++i) cells += "\\clcbpat2\\cellx" + QByteArray::number(i * 500);
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < 10; ++i) rtf += "\\pard\\intbl\\itap2\\cf1 cell\\nestcell";
        rtf += "{\\*\\nesttableprops\\trowd\\trcbpat2" + cells + "\\nestrow}{\\nonesttables\\par}";
    }
    return rtf + "}";
}

// The body of `kind` for `count` (the hostile HTML shapes come at their own sizes).
QByteArray HostileBody(const char* kind, int count) {
    const std::string_view name = kind;
    if (name == "fonttbl") return FontTableBody(count);
    if (name == "html") return HtmlSpansBody(count);
    if (name == "pnlist") return OldListBody(count);
    if (name == "nestrows") return NestedRowsBody(count);
    for (const HostileHtmlShape& shape : HostileHtmlShapes()) {
        if (name == shape.name) return QByteArray::fromStdString(HostileHtmlRtf(shape));
    }
    return {};
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// One measurement in this process: prints "bytes seconds peak".
int RunChild(const char* kind, const char* phase, int count) {
    const QByteArray rtf = HostileBody(kind, count);
    QElapsedTimer clock;
    double seconds = 0;
    if (std::strcmp(phase, "read") == 0) {
        QTextDocument document;
        clock.start();
        LoadRtfIntoDocument(rtf, &document);
        seconds = Seconds(clock);
    } else {
        QTextEdit edit;
        edit.setLineWrapMode(QTextEdit::NoWrap);
        edit.setReadOnly(true);
        edit.resize(1000, 600);
        edit.show();
        QCoreApplication::processEvents();
        clock.start();
        LoadRtfIntoDocument(rtf, edit.document());
        edit.repaint();
        seconds = Seconds(clock);
    }
    std::printf("%lld %.3f %.1f\n", static_cast<long long>(rtf.size()), seconds, PeakMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], argv[3], std::atoi(argv[4]));

    const bool one = argc >= 2 && argc <= 3 && std::atoi(argv[1]) == 0;
    std::vector<int> counts;
    for (int i = 1; i < argc && !one; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {2000, 28572};
    std::printf("%-32s %8s %10s %10s %10s %10s\n", "body", "count", "bytes", "read_s", "shown_s",
                "peak_MiB");
    const auto measure = [](const char* kind, int count, std::vector<const char*> phases) {
        QStringList seconds;
        QStringList last;
        for (const char* phase : phases) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--child", kind, phase, QString::number(count)});
            child.waitForFinished(-1);
            last = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
            if (last.size() != 3) {
                std::fprintf(stderr, "a child failed for %s %d %s\n", kind, count, phase);
                return false;
            }
            seconds += last[1];
        }
        std::printf("%-32s %8d %10s %10s %10s %10s\n", kind, count, qPrintable(last[0]),
                    qPrintable(seconds[0]), qPrintable(seconds[1]), qPrintable(last[2]));
        std::fflush(stdout);
        return true;
    };
    if (one) {
        int count = argc == 3 ? std::atoi(argv[2]) : 0;
        for (const HostileHtmlShape& shape : HostileHtmlShapes()) {
            if (std::strcmp(argv[1], shape.name) == 0) count = shape.count;
        }
        return measure(argv[1], count, {"read", "shown"}) ? 0 : 1;
    }
    for (const char* kind : {"fonttbl", "html"}) {
        for (int fonts : counts) {
            if (!measure(kind, fonts, {"read", "shown"})) return 1;
        }
    }
    for (const HostileHtmlShape& shape : HostileHtmlShapes()) {
        if (!measure(shape.name, shape.count, {"read", "shown"})) return 1;
    }
    return 0;
}
