// Fuzz target: an RTF body read as the preview's rich-text control shows it. The input, cut to the
// part of a body the preview reads (kShownBodyMost) and taken as RTF, with "{\rtf1 " put before it
// when it does not start so, is read into a document, which is then laid out as the control lays
// it out: without wrapping, then at a page width. Work that grows faster than the body (the run
// options give each input some seconds) shows as a timeout.
#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/preview/body_file_prefix.h"
#include "app/rtf/rtf_reader.h"
#include "tools/support/heavy_layout_bodies.h"

namespace {

// The page width the document is laid out at after its unwrapped layout.
constexpr qreal kPageWidth = 600;
// The size of the costly bodies laid out once before the first input.
constexpr size_t kWarmUpBytes = 16 * 1024;

// Reads one input into a document and lays it out, as said above.
void LayOut(QByteArray rtf) {
    if (!rtf.startsWith("{\\rtf")) rtf.prepend("{\\rtf1 ");
    QTextDocument document;
    if (!LoadRtfIntoDocument(rtf, &document)) std::abort();
    document.setTextWidth(-1);
    (void)document.size();
    document.setTextWidth(kPageWidth);
    (void)document.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Text layout needs a GUI application; it stays for the whole run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_view";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    // The fallback fonts of a pair of a font and a script are looked up once per process, the
    // first time text of that pair is laid out; under the sanitizers the seeds' many faces and
    // scripts take seconds of it. Laying out small forms of the costly seeds here keeps that
    // one-time lookup out of the per-input time limit, which is meant for each input's own work.
    for (const HeavyLayoutShape& shape : HeavyLayoutShapes())
        LayOut(QByteArray::fromStdString(shape.make(kWarmUpBytes)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qsizetype shown = static_cast<qsizetype>(std::min<size_t>(size, kShownBodyMost));
    LayOut(QByteArray(reinterpret_cast<const char*>(data), shown));
    return 0;
}
