// The set-up of a benchmark that shows bodies in the preview without a screen, made before its
// application object: the offscreen platform unless another is set, the browser's sandbox off for
// root (it refuses to start so), the preview's scheme and the web engine's set-up of the program.
#pragma once

#include <unistd.h>

#include <QCoreApplication>

#include "app/preview/preview_host_dlg.h"
#include "app/preview/preview_scheme.h"

inline void SetUpHeadlessPreview() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    RegisterPreviewScheme();
    SetUpWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
