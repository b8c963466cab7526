// Message boxes titled "Vantorview", opening of addresses through the desktop, the open-file and
// folder choosers and the file system type of a folder. Each can be answered by a hook (the tests
// answer questions, pick files and folders and record opened addresses this way).
#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

inline constexpr char kApplicationTitle[] = "Vantorview";

// Answers a message box in place of the user: gets the text and the buttons offered.
using MessageBoxHook =
    std::function<QMessageBox::StandardButton(const QString&, QMessageBox::StandardButtons)>;
void SetMessageBoxHook(MessageBoxHook hook);

// An OK box (refusals, warnings, notices).
void ShowMessage(QWidget* parent, const QString& text);
// A Yes/No question; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// Asks for one existing local file. `filter` is a chooser filter ("EDB File(*.EDB *.edb)");
// the result is the chosen path, or empty when the user cancelled.
using FileChooserHook = std::function<QString(const QString& filter)>;
void SetFileChooserHook(FileChooserHook hook);
QString ChooseExistingFile(QWidget* parent, const QString& filter);

// Opens an address (web page, "mailto:") with the desktop's handler; failures are not reported.
using UrlOpenHook = std::function<void(const QUrl&)>;
void SetUrlOpenHook(UrlOpenHook hook);
void OpenInShell(const QUrl& url);

// Asks the user for an existing folder of the file system, with `title` as the chooser's caption;
// empty when cancelled.
using FolderChooserHook = std::function<QString(const QString& title)>;
void SetFolderChooserHook(FolderChooserHook hook);
QString ChooseFolder(QWidget* parent, const QString& title);

// The type of the file system that holds `path` ("ext4", "iso9660", "udf", ...); empty when it
// cannot be told.
using FileSystemTypeHook = std::function<QByteArray(const QString& path)>;
void SetFileSystemTypeHook(FileSystemTypeHook hook);
QByteArray FileSystemTypeOf(const QString& path);

// Whether `path` names anything in the file system (a file, a folder, ...); an empty path never.
bool PathExists(const QString& path);
