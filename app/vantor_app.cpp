/*
 * Keeps the program to one running instance by holding a lock file, then starts and ends it.
 * InitInstance refuses to start while another process holds the lock; otherwise it creates the
 * main frame, opens any file given on the command line, shows the frame and queues the source
 * selection. ExitInstance writes the settings out.
 */
#include "app/vantor_app.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "app/app_settings.h"
#include "app/main_frame.h"
#include "app/shell_services.h"

QString InstanceLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Falls back to the temporary folder when the platform names no runtime folder.
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + "/{71993500-DCC6-49b5-9C61-DE91175C8DSD}.lock";
}

InstanceMutex CreateInstanceMutex() {
    InstanceMutex mutex;
    mutex.lock = std::make_unique<QLockFile>(InstanceLockPath());
    // A lock left by a crashed instance is taken over (its process is gone); a live holder
    // means another instance runs.
    mutex.lock->setStaleLockTime(0);
    // tryLock(0) returns at once; only LockFailedError marks another instance, so any other
    // failure leaves alreadyExists false and start-up goes on.
    if (!mutex.lock->tryLock(0))
        mutex.alreadyExists = mutex.lock->error() == QLockFile::LockFailedError;
    return mutex;
}

CVantorExchengeMigrationApp::CVantorExchengeMigrationApp(InstanceMutex mutex)
    : mutex_(std::move(mutex)) {}

CVantorExchengeMigrationApp::~CVantorExchengeMigrationApp() {
    // frame_ is a QPointer, so data() is null once the frame is gone, and deleting null does
    // nothing.
    delete frame_.data();
}

bool CVantorExchengeMigrationApp::InitInstance(const QStringList& arguments) {
    if (mutex_.alreadyExists) {
        ShowMessage(nullptr, "Another instance of program is running");
        return false;
    }
    frame_ = new CMainFrame;
    // Closing the frame then does not destroy it; the destructor does.
    frame_->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!arguments.isEmpty() && !frame_->OpenDocumentFile(arguments.front())) return false;
    frame_->showMaximized();
    // Queued so that the selection begins only once the event loop runs and the frame is shown.
    QMetaObject::invokeMethod(frame_, "OnStartSelectFile", Qt::QueuedConnection);
    return true;
}

int CVantorExchengeMigrationApp::ExitInstance() {
    OpenAppSettings()->sync();
    return 0;
}
