// open_bench: times the main window's work on a big database, headless.
//   open_bench FILE.edb "Mailbox/Folder"
// 1. From Ok in the source dialog to the folder tree shown: the opening (page size, reader, scan,
//    tree) up to the notice dialog, which comes once the tree is in place. The fixed two-second
//    wait before the opening is left out.
// 2. From a click on the folder to its rows in the Qt grid, painted.
// Prints both times, the rows listed and the peak resident memory of the process.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "app/dialogs/information_dlg.h"
#include "app/grid/list_view.h"
#include "app/main_frame.h"
#include "app/preview/preview_scheme.h"
#include "app/tree/folder_view.h"
#include "bench/app/folder_path.h"
#include "platform/temp_folders.h"

namespace {

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program starts.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    RegisterPreviewScheme();
    SetUpWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: open_bench FILE.edb \"Mailbox/Folder\"\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString folderPath = QString::fromLocal8Bit(argv[2]);
    const QString work = QString::fromStdString(GetPrivateTempFolder()) + "open_bench/";
    QDir().mkpath(work);

    CMainFrame frame;
    frame.resize(1400, 900);
    frame.show();
    // The web view the window makes once it is drawn is made before anything is timed.
    while (frame.PreviewView()->GetHostDialog()->Browser() == nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // The notice comes once the tree is in place: the first measurement ends there.
    QElapsedTimer clock;
    qint64 treeShown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* notice = qobject_cast<CInformationDlg*>(QApplication::activeModalWidget())) {
            frame.FolderView()->Tree()->repaint();
            treeShown = clock.elapsed();
            notice->accept();
        }
    });
    poll.start(0);
    clock.start();
    frame.BeginWork();
    frame.OpenAndScanDatabase(database, QString(), work);
    frame.EndWork();
    poll.stop();
    if (treeShown < 0 || frame.Reader() == nullptr) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }

    const TreeItem folder = FindFolder(*frame.FolderView()->Tree(), folderPath);
    if (folder == 0) {
        std::fprintf(stderr, "no folder %s\n", argv[2]);
        return 1;
    }
    clock.restart();
    frame.OnFolderSelected(folder);
    frame.ListView()->Grid()->repaint();
    const qint64 listed = clock.elapsed();
    std::printf("Ok to tree shown:          %lld ms\n", static_cast<long long>(treeShown));
    std::printf("folder click to rows:      %lld ms (%d rows in the grid)\n",
                static_cast<long long>(listed), frame.ListView()->Grid()->model()->rowCount());
    std::printf("peak resident memory:      %.1f MiB\n", PeakMiB());
    return 0;
}
