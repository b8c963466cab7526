// Helpers of the application tests: answered message boxes, recorded addresses, test files, fresh
// settings, waiting for events, and the folder screenshots go to.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <deque>
#include <functional>

#include "app/app_settings.h"
#include "app/shell_services.h"
#include "tools/support/fresh_tmpdir.h"

// Answers every message box with the queued answers (then with `fallback`) and records texts.
class ScopedMessageBoxes {
  public:
    explicit ScopedMessageBoxes(QMessageBox::StandardButton fallback = QMessageBox::Ok)
        : fallback_(fallback) {
        SetMessageBoxHook([this](const QString& text, QMessageBox::StandardButtons buttons) {
            texts.append(text);
            offered.append(buttons);
            if (answers.empty()) return fallback_;
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ScopedMessageBoxes() { SetMessageBoxHook(nullptr); }
    void SetFallback(QMessageBox::StandardButton fallback) { fallback_ = fallback; }

    std::deque<QMessageBox::StandardButton> answers;
    QStringList texts;
    QList<QMessageBox::StandardButtons> offered;

  private:
    QMessageBox::StandardButton fallback_;
};

// Records the addresses opened through the desktop instead of opening them.
class ScopedUrlRecorder {
  public:
    ScopedUrlRecorder() {
        SetUrlOpenHook([this](const QUrl& url) { urls.append(url); });
    }
    ~ScopedUrlRecorder() { SetUrlOpenHook(nullptr); }
    QList<QUrl> urls;
};

// Answers the open-file chooser with the queued paths (then with nothing, as a cancel) and
// records the filters it was asked with.
class ScopedFileChooser {
  public:
    ScopedFileChooser() {
        SetFileChooserHook([this](const QString& filter) {
            filters.append(filter);
            if (answers.empty()) return QString();
            const QString answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ScopedFileChooser() { SetFileChooserHook(nullptr); }
    std::deque<QString> answers;
    QStringList filters;
};

// The bytes of `text` in UTF-16LE, as a 16-bit text body is stored.
inline QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Writes `data` to a new file at `path`; false when it could not be written.
inline bool WriteTestFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The path of `name` in a test folder.
inline QString PathIn(const FreshFolder& folder, const QString& name) {
    return QString::fromStdString(folder.Path()) + "/" + name;
}

// Removes every stored setting.
inline void ClearAllSettings() {
    auto settings = OpenAppSettings();
    settings->clear();
    settings->sync();
}

// Processes events until the condition holds or the time runs out.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 15000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// The folder of the screenshots: the widgets as the tests drew them, for a developer to look at.
inline QString ScreenshotDir() {
    const QString dir = QStringLiteral(VANTOR_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

// Answers the folder chooser with `folder` (empty: cancelled) and records the chooser titles.
class ScopedFolderChooser {
  public:
    explicit ScopedFolderChooser(QString folder) : folder_(std::move(folder)) {
        SetFolderChooserHook([this](const QString& title) {
            titles.append(title);
            return folder_;
        });
    }
    ~ScopedFolderChooser() { SetFolderChooserHook(nullptr); }
    void SetFolder(const QString& folder) { folder_ = folder; }
    QStringList titles;

  private:
    QString folder_;
};

// Reports `type` as the file system type of every path.
class ScopedFileSystemType {
  public:
    explicit ScopedFileSystemType(const QByteArray& type) {
        SetFileSystemTypeHook([type](const QString&) { return type; });
    }
    ~ScopedFileSystemType() { SetFileSystemTypeHook(nullptr); }
};
