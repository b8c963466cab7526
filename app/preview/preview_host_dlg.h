// The body of the preview: a read-only rich-text control (status texts and RTF bodies) and a
// content browser (text, HTML and MIME files), one shown at a time, both filling the widget.
// The browser runs no script, fetches nothing from the network and reads no file but those of
// the item shown (the folder of the file it was last asked to show). A MIME file is shown in
// its display form, written beside it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QTextEdit>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <string>

#include "store/preview_panes.h"

class QLabel;
class QWebEngineLoadingInfo;
class QWebEngineView;
class QWebEngineProfile;
class CWebRequestBlocker;
class CPreviewSchemeHandler;

// The web engine's set-up for the content browser, before the application object is made. What
// the user sets in the environment (QT_QUICK_BACKEND or QSG_RHI_BACKEND, a renderer process limit
// in QTWEBENGINE_CHROMIUM_FLAGS) stands.
// - The browser's pictures are drawn by the processor and put into the window as every other
//   widget's are: a mail body is a still page (no script runs), while a window that holds a view
//   drawn through OpenGL is composed whole through OpenGL whenever any of its widgets changes
//   (tens of milliseconds each time without a graphics processor) and is made anew, black for a
//   moment, when that view first appears.
// - The engine keeps its pages in one renderer process: to it every address of the preview's
//   scheme is a site of its own, and it would start a new renderer process (some hundred
//   milliseconds) for nearly every body shown.
void SetUpWebEngine();

class CPreviewHostDlg : public QWidget, public IPreviewHost {
    Q_OBJECT
  public:
    explicit CPreviewHostDlg(QWidget* parent = nullptr);
    ~CPreviewHostDlg() override;

    // A text body (".txt") longer than kShownBodyMost (app/preview/body_file_prefix.h) is shown by
    // the rich-text control instead: its first kShownBodyMost bytes and a note on the rest. An HTML
    // body, and the body of a MIME file, is shown up to its first kShownHtmlMost bytes, with the
    // note on the rest below the browser. Only the page last asked for is shown and told by
    // BrowserLoadFinished: a load that ends for a page asked for before is passed over, and the
    // last one asked again when the engine dropped it.
    void NavigateContentBrowser(const std::string& path) override;
    // Reads the file, at most its first kShownBodyMost bytes with a note on the rest after them,
    // into the rich-text control. A file that cannot be opened or read throws std::runtime_error
    // after the control has been shown (the item load catches it).
    void ShowRtfFile(const std::string& path) override;
    void ShowPlainText(const std::u16string& text) override;

    // Makes the browser, hidden, and has its renderer start on an empty page, so that the first
    // body costs what later ones do. Nothing when the browser exists.
    void PrepareBrowser();

    QTextEdit* RichEdit() const { return richEdit_; }
    // The browser, made by PrepareBrowser or on first use; nullptr before.
    QWebEngineView* Browser() const { return browser_; }
    CWebRequestBlocker* RequestBlocker() const { return blocker_; }
    CPreviewSchemeHandler* SchemeHandler() const { return schemeHandler_; }
    bool IsBrowserVisible() const;
    bool IsRichEditVisible() const;
    // The bytes of the last RTF file read (at most kShownBodyMost).
    const QByteArray& RtfBuffer() const { return rtfBuffer_; }
    // The note below the browser on the part of the body not shown; empty when none is shown.
    QString BrowserNote() const;

  signals:
    // The browser finished loading the page last asked for (ok: the page loaded); also told,
    // not ok, when the renderer ended before it finished.
    void BrowserLoadFinished(bool ok);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void EnsureBrowser();
    void WatchInput(QObject* object);
    // The rich-text control emptied, with the look of a new control for what is put in next.
    void ClearRichEdit();
    // Shows `text` as plain text in the rich-text control.
    void ShowRichEditText(const QString& text);
    void SetBrowserNote(const QString& note);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    QTextEdit* richEdit_;
    QWebEngineProfile* profile_ = nullptr;
    CWebRequestBlocker* blocker_ = nullptr;
    CPreviewSchemeHandler* schemeHandler_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    QByteArray rtfBuffer_;
    QLabel* browserNote_ = nullptr;
    // The page last asked for, the original file it shows, and whether its load is still to
    // finish (started: the engine has begun it; retries: times it was asked again).
    QUrl wantedUrl_;
    QString wantedPath_;
    bool wantedPending_ = false;
    bool wantedStarted_ = false;
    int wantedRetries_ = 0;
    // What the display forms written leave out of their MIME file's body, by display form path.
    QHash<QString, QString> displayNotes_;
};
