// Vantorview: a viewer of Exchange mailbox databases.
#include <unistd.h>

#include <QApplication>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/preview_scheme.h"
#include "app/vantor_app.h"

int main(int argc, char* argv[]) {
    // The browser's sandbox cannot run as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The preview scheme is registered and the web engine set up before the QApplication is
    // constructed; Qt accepts custom URL schemes only before then.
    RegisterPreviewScheme();
    SetUpWebEngine();
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only takes effect when set
    // before the QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    InstanceMutex mutex = CreateInstanceMutex();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vantorview");
    CVantorExchengeMigrationApp app(std::move(mutex));
    // The program name is dropped from the arguments. When initialization fails, the event loop
    // never runs, and ExitInstance still supplies the exit code.
    if (!app.InitInstance(QApplication::arguments().mid(1))) return app.ExitInstance();
    QApplication::exec();
    return app.ExitInstance();
}
