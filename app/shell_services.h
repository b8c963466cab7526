// Message boxes titled "Vantorview", the open-file chooser and opening of addresses through the
// desktop. Each can be answered by a hook (the tests answer questions, pick files and record
// opened addresses this way).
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
