// GoogleTest entry for the application tests: one QApplication for the whole run, headless, with
// settings and the runtime folder in a private temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <string>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/preview_scheme.h"
#include "tools/support/fresh_tmpdir.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    // Settings and the instance lock go to a folder of this run only.
    const char* tmp = getenv("TMPDIR");
    const std::string folder = MakeFreshFolder(tmp && *tmp ? tmp : "/tmp", "vantor-app-test");
    if (folder.empty()) return 2;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder + "/config"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder + "/data"));

    RegisterPreviewScheme();
    SetUpWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The temporary folder is left for inspection only when a test failed.
    if (result == 0) {
        const std::string command = "rm -rf '" + folder + "'";
        if (system(command.c_str()) != 0) return 3;
    }
    return result;
}
