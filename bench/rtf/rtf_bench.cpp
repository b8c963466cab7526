// rtf_bench: times the preview's showing of hostile RTF bodies, headless.
//   rtf_bench [FONTS...]
//   rtf_bench KIND [COUNT]    (one body: fonttbl COUNT, html COUNT, pnlist COUNT (list
//                              paragraphs), nestrows COUNT (nested rows of ten shaded cells) or
//                              a shape named in tools/support/hostile_html_rtf.h)
//   rtf_bench layout [KIB...]  (the bodies of tools/support/heavy_layout_bodies.h, each made at
//                              every size given, default 16, 64 and 256 KiB)
// For each count (default 2000 and 28572) two hostile bodies are generated: an RTF body whose
// font table defines that many fonts, each used by one run of text (about 118 bytes per font; the
// 3.8 MB body of 28,572 fonts that held the window was of this kind), and a body of encapsulated
// HTML whose text is in as many spans, each with a font family of its own. Then the bodies of
// encapsulated HTML made to hold a text engine that lays out their HTML
// (tools/support/hostile_html_rtf.h: nested tables, end tags of elements that are not open,
// thousands of font sizes, style rules and families...). Each is measured in a child process of
// its own, so that the process's font cache starts empty as in the application for a body's new
// fonts:
// - read: LoadRtfIntoDocument into a document that is not shown;
// - shown: the same into the preview's rich-text control, laid out and painted once;
// - laid_out (layout form only): shown, then the rest of the document laid out as the control
//   goes on to do in its following events: all the time the window's thread spends on the body.
// The layout form also shows a text body of combining marks (TextBodyOfMarks), read as the
// preview reads a text body, in the control as plain text.
// Prints the body's size, the times and the peak resident memory of the child; a child that runs
// longer than 120 s is ended and shows as ">120".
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

#include "app/preview/body_file_prefix.h"
#include "app/rtf/rtf_reader.h"
#include "tools/support/heavy_layout_bodies.h"
#include "tools/support/hostile_html_rtf.h"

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

// The text body of the layout form, shown as plain text.
constexpr std::string_view kTextMarks = "TextBodyOfMarks";

// The body of `kind` for `count`: KiB for the layout shapes; the hostile HTML shapes come at their
// own sizes.
QByteArray HostileBody(const char* kind, int count) {
    const std::string_view name = kind;
    if (name == "fonttbl") return FontTableBody(count);
    if (name == "html") return HtmlSpansBody(count);
    if (name == "pnlist") return OldListBody(count);
    if (name == "nestrows") return NestedRowsBody(count);
    for (const HostileHtmlShape& shape : HostileHtmlShapes()) {
        if (name == shape.name) return QByteArray::fromStdString(HostileHtmlRtf(shape));
    }
    const auto bytes = static_cast<size_t>(count) * 1024;
    for (const HeavyLayoutShape& shape : HeavyLayoutShapes()) {
        if (name == shape.name) return QByteArray::fromStdString(shape.make(bytes));
    }
    if (name == kTextMarks) return QByteArray::fromStdString(TextBodyOfMarks(bytes));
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
        if (kind == kTextMarks) {
            document.setPlainText(TextOfBodyBytes(rtf));
        } else {
            LoadRtfIntoDocument(rtf, &document);
        }
        seconds = Seconds(clock);
    } else {
        QTextEdit edit;
        edit.setLineWrapMode(QTextEdit::NoWrap);
        edit.setReadOnly(true);
        edit.resize(1000, 600);
        edit.show();
        QCoreApplication::processEvents();
        clock.start();
        if (kind == kTextMarks) {
            edit.setPlainText(TextOfBodyBytes(rtf));
        } else {
            LoadRtfIntoDocument(rtf, edit.document());
        }
        edit.repaint();
        if (std::strcmp(phase, "laid_out") == 0) (void)edit.document()->size();
        seconds = Seconds(clock);
    }
    std::printf("%lld %.3f %.1f\n", static_cast<long long>(rtf.size()), seconds, PeakMiB());
    return 0;
}

}  // namespace

// A child that runs longer is ended and its time reported as over the cap.
constexpr int kCapSeconds = 120;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], argv[3], std::atoi(argv[4]));

    const bool one = argc >= 2 && argc <= 3 && std::atoi(argv[1]) == 0;
    std::vector<int> counts;
    for (int i = 1; i < argc && !one; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {2000, 28572};
    std::printf("%-32s %8s %10s %10s %10s %10s %10s\n", "body", "count", "bytes", "read_s",
                "shown_s", "laid_out_s", "peak_MiB");
    const auto measure = [](const char* kind, int count, std::vector<const char*> phases) {
        if (phases.size() == 2) phases.push_back(nullptr);
        QStringList seconds;
        QStringList last;
        for (const char* phase : phases) {
            if (phase == nullptr) {
                seconds += "-";
                continue;
            }
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--child", kind, phase, QString::number(count)});
            if (!child.waitForFinished(kCapSeconds * 1000)) {
                // Held past the cap: ended, and reported so.
                child.kill();
                child.waitForFinished(-1);
                seconds += QString(">%1").arg(kCapSeconds);
                last = {QString::number(HostileBody(kind, count).size()), "-", "-"};
                continue;
            }
            last = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(' ');
            if (last.size() != 3) {
                std::fprintf(stderr, "a child failed for %s %d %s\n", kind, count, phase);
                return false;
            }
            seconds += last[1];
        }
        std::printf("%-32s %8d %10s %10s %10s %10s %10s\n", kind, count, qPrintable(last[0]),
                    qPrintable(seconds[0]), qPrintable(seconds[1]), qPrintable(seconds[2]),
                    qPrintable(last[2]));
        std::fflush(stdout);
        return true;
    };
    if (argc >= 2 && std::strcmp(argv[1], "layout") == 0) {
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty()) sizes = {16, 64, 256};
        std::vector<const char*> kinds;
        for (const HeavyLayoutShape& shape : HeavyLayoutShapes()) kinds.push_back(shape.name);
        kinds.push_back(kTextMarks.data());
        for (const char* kind : kinds) {
            for (int kib : sizes) {
                if (!measure(kind, kib, {"read", "shown", "laid_out"})) return 1;
            }
        }
        return 0;
    }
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
