// Fuzz target: an RTF body read as the preview's rich-text control shows it. The input (taken as
// RTF, with "{\rtf1 " put before it when it does not start so) is read into a document, which is
// then laid out as the control lays it out: without wrapping, then at a page width. Work that
// grows faster than the body (the run options give each input a few seconds) shows as a timeout.
#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/rtf/rtf_reader.h"

namespace {

// The page width the document is laid out at after its unwrapped layout.
constexpr qreal kPageWidth = 600;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Text layout needs a GUI application; it stays for the whole run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_view";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!rtf.startsWith("{\\rtf")) rtf.prepend("{\\rtf1 ");
    QTextDocument document;
    if (!LoadRtfIntoDocument(rtf, &document)) std::abort();
    document.setTextWidth(-1);
    (void)document.size();
    document.setTextWidth(kPageWidth);
    (void)document.size();
    return 0;
}
