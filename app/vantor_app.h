// The application: the single-instance guard, start-up and shut-down.
#pragma once

#include <QLockFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/main_frame.h"

// The per-user lock that stands for the instance mutex "{71993500-DCC6-49b5-9C61-DE91175C8DSD}":
// a lock file of that name in the user's runtime folder, held for the life of the process.
struct InstanceMutex {
    std::unique_ptr<QLockFile> lock;
    bool alreadyExists = false;  // another process holds it
};

// The path of the lock file.
QString InstanceLockPath();
// Creates (takes) the lock; alreadyExists tells that another instance runs.
InstanceMutex CreateInstanceMutex();

class CVantorExchengeMigrationApp {
  public:
    explicit CVantorExchengeMigrationApp(InstanceMutex mutex);
    ~CVantorExchengeMigrationApp();

    // Start-up: refuses a second instance, creates the frame, shows it maximized and posts the
    // start of the source selection. `arguments` are the command line's file arguments.
    bool InitInstance(const QStringList& arguments = {});
    int ExitInstance();

    CMainFrame* MainFrame() const { return frame_; }

  private:
    InstanceMutex mutex_;
    QPointer<CMainFrame> frame_;
};
