/*
 * Sends each message box, file or folder chooser, address opening and file system query to its
 * hook when one is set, and to Qt's own dialogs or services otherwise. Each hook lives in a
 * function-local static, created on first use, and its setter replaces it. Passing an empty
 * function brings back the real behaviour, because every entry point tests its hook before calling
 * it. Both kinds of message box go through RunBox.
 */
#include "app/shell_services.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QStorageInfo>

namespace {

MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}

FileChooserHook& FileHook() {
    static FileChooserHook hook;
    return hook;
}

UrlOpenHook& OpenHook() {
    static UrlOpenHook hook;
    return hook;
}

FolderChooserHook& ChooserHook() {
    static FolderChooserHook hook;
    return hook;
}

FileSystemTypeHook& TypeHook() {
    static FileSystemTypeHook hook;
    return hook;
}

QMessageBox::StandardButton RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   QMessageBox::StandardButtons buttons) {
    // A set hook answers without any box being built, so the icon and the parent reach only the
    // real box.
    if (BoxHook()) return BoxHook()(text, buttons);
    QMessageBox box(icon, kApplicationTitle, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

void ShowMessage(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::Warning, text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const QString& text) {
    return RunBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void SetFileChooserHook(FileChooserHook hook) {
    FileHook() = std::move(hook);
}

QString ChooseExistingFile(QWidget* parent, const QString& filter) {
    if (FileHook()) return FileHook()(filter);
    QFileDialog dialog(parent, "Open", QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly);
    // Only local files: a remote location of the desktop's chooser is no path the reader opens.
    dialog.setSupportedSchemes({QStringLiteral("file")});
    // A cancel, or a choice that is not a local file, gives an empty path, which is the same
    // answer the header promises for a cancel.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QList<QUrl> chosen = dialog.selectedUrls();
    if (chosen.isEmpty() || !chosen.front().isLocalFile()) return {};
    return chosen.front().toLocalFile();
}

void SetUrlOpenHook(UrlOpenHook hook) {
    OpenHook() = std::move(hook);
}

void OpenInShell(const QUrl& url) {
    if (OpenHook()) {
        OpenHook()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void SetFolderChooserHook(FolderChooserHook hook) {
    ChooserHook() = std::move(hook);
}

QString ChooseFolder(QWidget* parent, const QString& title) {
    if (ChooserHook()) return ChooserHook()(title);
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

void SetFileSystemTypeHook(FileSystemTypeHook hook) {
    TypeHook() = std::move(hook);
}

QByteArray FileSystemTypeOf(const QString& path) {
    if (TypeHook()) return TypeHook()(path);
    const QStorageInfo storage(path);
    // A path whose storage cannot be resolved gives an empty type rather than whatever an invalid
    // QStorageInfo would report.
    return storage.isValid() ? storage.fileSystemType() : QByteArray();
}

bool PathExists(const QString& path) {
    // access with F_OK tests only existence, so a file the user cannot read still counts. The path
    // is converted with Qt's file-name encoding before the system call.
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}
