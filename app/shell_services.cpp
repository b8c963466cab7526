#include "app/shell_services.h"

#include <QDesktopServices>

namespace {

MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}

UrlOpenHook& OpenHook() {
    static UrlOpenHook hook;
    return hook;
}

QMessageBox::StandardButton RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                   QMessageBox::StandardButtons buttons) {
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
