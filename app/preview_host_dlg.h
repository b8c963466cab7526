// The body of the preview: a read-only rich-text control (status texts and RTF bodies) and a
// content browser (text, HTML and MIME files), one shown at a time, both filling the widget.
// The browser runs no script, fetches nothing from the network and reads no file but those of
// the item shown (the folder of the file it was last asked to show). A MIME file is shown in
// its display form, written beside it.
#pragma once

#include <QByteArray>
#include <QTextEdit>
#include <QWidget>
#include <string>

#include "store/preview_panes.h"

class QWebEngineView;
class QWebEngineProfile;
class QWebEnginePage;
class CWebRequestBlocker;
class CPreviewSchemeHandler;

class CPreviewHostDlg : public QWidget, public IPreviewHost {
    Q_OBJECT
  public:
    explicit CPreviewHostDlg(QWidget* parent = nullptr);
    ~CPreviewHostDlg() override;

    void NavigateContentBrowser(const std::string& path) override;
    // Reads the whole file into the rich-text control. A file that cannot be opened or read
    // throws std::runtime_error after the control has been shown (the item load catches it).
    void ShowRtfFile(const std::string& path) override;
    void ShowPlainText(const std::u16string& text) override;

    QTextEdit* RichEdit() const { return richEdit_; }
    // The browser, made on first use; nullptr before.
    QWebEngineView* Browser() const { return browser_; }
    CWebRequestBlocker* RequestBlocker() const { return blocker_; }
    CPreviewSchemeHandler* SchemeHandler() const { return schemeHandler_; }
    bool IsBrowserVisible() const;
    bool IsRichEditVisible() const;
    const QByteArray& RtfBuffer() const { return rtfBuffer_; }

  signals:
    // The browser finished a load (ok: the page loaded).
    void BrowserLoadFinished(bool ok);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void EnsureBrowser();
    void WatchInput(QObject* object);

    QTextEdit* richEdit_;
    QWebEngineProfile* profile_ = nullptr;
    CWebRequestBlocker* blocker_ = nullptr;
    CPreviewSchemeHandler* schemeHandler_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    QByteArray rtfBuffer_;
};
