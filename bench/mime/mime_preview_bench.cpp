// Shows the MIME archive of an item with an HTML body and a 100 MiB attachment in the preview's
// content browser (headless) and prints how long it takes until the page's text is there, and
// the peak resident memory of this process and of the web engine's processes. The archive is
// built as an item load builds it; once with the attachment named by the body, once not.
//   QT_QPA_PLATFORM=offscreen mime_preview_bench [MIB]
#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/preview_scheme.h"
#include "bench/mime/bench_memory.h"
#include "bench/support/headless_preview.h"
#include "store/attachment_list.h"
#include "store/mail/mime_archive.h"
#include "tools/support/attachment_entries.h"

namespace {

// Shows `path` and waits until the page's text holds `expected`; the time in seconds, or -1.
double ShowUntilText(CPreviewHostDlg& host, const std::string& path, const QString& expected) {
    QElapsedTimer timer;
    timer.start();
    host.NavigateContentBrowser(path);
    while (timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool read = false;
        QString text;
        host.Browser()->page()->toPlainText([&](const QString& result) {
            text = result;
            read = true;
        });
        while (!read) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (text.contains(expected)) return timer.nsecsElapsed() / 1e9;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    SetUpHeadlessPreview();
    QApplication app(argc, argv);
    const long long mib = argc > 1 ? std::atoll(argv[1]) : 100;

    const std::string folder =
        std::filesystem::temp_directory_path().string() + "/vantor-mime-preview-bench/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string attachment = folder + "large.bin";
    if (!WriteLargeFile(attachment, mib << 20)) return 2;

    CPreviewHostDlg host;
    host.resize(800, 600);
    host.show();
    // A first small page starts the web engine, so that its start is not counted.
    std::ofstream(folder + "warm.html") << "<p>warm</p>";
    ShowUntilText(host, folder + "warm.html", "warm");

    for (const bool named : {false, true}) {
        const std::string html = folder + (named ? "named.html" : "body.html");
        std::ofstream(html) << "<html><body><p>Body of the item " << named << "</p>"
                            << (named ? "<a href=\"cid:large@bench\">large</a>"
                                        "<img src=\"cid:large@bench\">"
                                      : "")
                            << "</body></html>";
        CAttachmentList list;
        AddListedAttachment(&list, u"application/octet-stream", u"large@bench", u"large.bin");
        const std::string archive =
            BuildMhtFile(folder, html, MhtAttachmentsOf(list, {attachment}), u"", u"", u"", u"");
        ResetPeak();
        const long before = StatusKib("self", "VmRSS:");
        const double seconds =
            ShowUntilText(host, archive, QString("Body of the item %1").arg(named));
        std::printf(
            "%lld MiB attachment %-16s shown in %6.3f s; this process: peak growth %.1f "
            "MiB; web engine processes: peak %.1f MiB\n",
            mib, named ? "named by the body" : "not named", seconds,
            (StatusKib("self", "VmHWM:") - before) / 1024.0, ChildrenPeakKib() / 1024.0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
