#include "app/preview/preview_host_dlg.h"

#include <QChildEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTextCharFormat>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <stdexcept>

#include "app/preview/body_file_prefix.h"
#include "app/preview/preview_scheme.h"
#include "app/preview/web_request_blocker.h"
#include "app/rtf/combining_runs.h"
#include "app/rtf/rtf_reader.h"
#include "store/mail/mime_display.h"

namespace {

// A page that follows no link and no redirection away from the item's own files, in any frame.
class CPreviewPage : public QWebEnginePage {
  public:
    CPreviewPage(QWebEngineProfile* profile, CWebRequestBlocker* blocker)
        : QWebEnginePage(profile, nullptr), blocker_(blocker) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return blocker_->AllowsNavigation(url);
    }

  private:
    CWebRequestBlocker* blocker_;
};

// The display forms remembered with their notes; past this many the memory starts afresh (a form
// not remembered is written again).
constexpr qsizetype kRememberedDisplayFormsMost = 4096;
// The times the page last asked for is asked again when the engine finished another page instead.
constexpr int kWantedRetriesMost = 3;

// The file that shows `path`: a MIME file (".mht") in its display form, written beside it once
// with its body cut to kShownHtmlMost bytes; any other file itself. The original stays when no
// display form can be written. `note` is told what is not shown of the body (empty: nothing).
QString FileToShow(const QString& path, QHash<QString, QString>* notes, QString* note) {
    note->clear();
    if (!path.endsWith(".mht", Qt::CaseInsensitive)) return path;
    const QString display = path.chopped(4) + "-view.mht";
    const auto known = notes->constFind(display);
    if (known != notes->constEnd() && QFileInfo::exists(display)) {
        *note = *known;
        return display;
    }
    MimeDisplayBody body;
    if (!WriteMimeDisplayForm(QFile::encodeName(path).toStdString(),
                              QFile::encodeName(display).toStdString(), kShownHtmlMost, &body))
        return path;
    *note = NotShownNoteOf(static_cast<qint64>(body.shownBytes),
                           static_cast<qint64>(body.bodyBytes), path);
    if (notes->size() >= kRememberedDisplayFormsMost) notes->clear();
    notes->insert(display, *note);
    return display;
}

// Whether two addresses name the same page (whatever their percent-encoding and fragment).
bool IsSamePage(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.path(QUrl::FullyDecoded) == b.path(QUrl::FullyDecoded) &&
           a.query(QUrl::FullyDecoded) == b.query(QUrl::FullyDecoded);
}

// The message shown when the renderer ends abnormally: what happened, and the file shown. In
// short lines: the control does not wrap them.
QString RendererEndedMessageOf(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode,
                               const QString& path) {
    QString what;
    switch (status) {
        case QWebEnginePage::CrashedTerminationStatus:
            what = QString("crashed (exit code %1).").arg(exitCode);
            break;
        case QWebEnginePage::KilledTerminationStatus:
            what = QString(
                       "was killed (exit code %1):\nended by the system or another program, as "
                       "when memory runs out.")
                       .arg(exitCode);
            break;
        default:
            what = QString("ended abnormally (exit code %1).").arg(exitCode);
            break;
    }
    return QString(
               "This body is not shown.\nThe web engine's process that draws it %1\n"
               "The body is in the file %2")
        .arg(what, path);
}

}  // namespace

void SetUpWebEngine() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") &&
        qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                flags + (flags.isEmpty() ? "" : " ") + "--renderer-process-limit=1");
}

CPreviewHostDlg::CPreviewHostDlg(QWidget* parent) : QWidget(parent) {
    richEdit_ = new QTextEdit(this);
    richEdit_->setReadOnly(true);
    richEdit_->setLineWrapMode(QTextEdit::NoWrap);
    richEdit_->setContextMenuPolicy(Qt::NoContextMenu);
    WatchInput(richEdit_);
    // The note on the part of an HTML or MIME body not shown, below the browser.
    browserNote_ = new QLabel(this);
    browserNote_->setTextFormat(Qt::PlainText);
    browserNote_->setWordWrap(true);
    browserNote_->setContentsMargins(4, 2, 4, 2);
    QFont italic = browserNote_->font();
    italic.setItalic(true);
    browserNote_->setFont(italic);
    browserNote_->hide();
}

CPreviewHostDlg::~CPreviewHostDlg() {
    // The page goes before its profile.
    delete browser_;
    delete page_;
    delete profile_;
}

void CPreviewHostDlg::EnsureBrowser() {
    if (browser_) return;
    // An off-the-record profile of its own: no disk cache, no cookies kept.
    profile_ = new QWebEngineProfile(static_cast<QObject*>(nullptr));
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    blocker_ = new CWebRequestBlocker(profile_);
    profile_->setUrlRequestInterceptor(blocker_);
    schemeHandler_ = new CPreviewSchemeHandler(profile_);
    profile_->installUrlSchemeHandler(kPreviewScheme, schemeHandler_);

    page_ = new CPreviewPage(profile_, blocker_);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // The 8-bit reading of a body that declares no character set.
    settings->setDefaultTextEncoding("windows-1252");
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    connect(page_, &QWebEnginePage::loadingChanged, this, &CPreviewHostDlg::OnLoadingChanged);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            &CPreviewHostDlg::OnRendererEnded);

    browser_ = new QWebEngineView(this);
    browser_->setPage(page_);
    browser_->setContextMenuPolicy(Qt::NoContextMenu);
    browser_->setGeometry(rect());
    browser_->hide();
    WatchInput(browser_);
}

void CPreviewHostDlg::PrepareBrowser() {
    if (browser_) return;
    EnsureBrowser();
    wantedUrl_ = QUrl("about:blank");
    wantedPath_.clear();
    wantedPending_ = true;
    wantedStarted_ = false;
    wantedRetries_ = 0;
    page_->setUrl(wantedUrl_);
}

QString CPreviewHostDlg::BrowserNote() const {
    return browserNote_->isHidden() ? QString() : browserNote_->text();
}

void CPreviewHostDlg::SetBrowserNote(const QString& note) {
    // The note's line separator as a line break of the label.
    browserNote_->setText(QString(note).replace(QChar(0x2028), u'\n'));
    browserNote_->setVisible(!note.isEmpty());
    resizeEvent(nullptr);
}

void CPreviewHostDlg::ClearRichEdit() {
    richEdit_->clear();
    // The control keeps the look at the end of what it showed for the text put in next.
    richEdit_->setCurrentCharFormat(QTextCharFormat());
}

void CPreviewHostDlg::ShowRichEditText(const QString& text) {
    if (browser_) browser_->hide();
    SetBrowserNote(QString());
    richEdit_->show();
    ClearRichEdit();
    richEdit_->setPlainText(WithBoundedCombiningRuns(text));
}

void CPreviewHostDlg::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (wantedPending_ && IsSamePage(info.url(), wantedUrl_)) wantedStarted_ = true;
        return;
    }
    // The browser keeps no history of the bodies shown.
    page_->history()->clear();
    const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    if (wantedPending_ && !IsSamePage(info.url(), wantedUrl_)) {
        // A page asked for before the last one: not told. When the engine has shown it or never
        // began the last one, the last one is asked again.
        if ((ok || !wantedStarted_) && wantedRetries_ < kWantedRetriesMost) {
            ++wantedRetries_;
            wantedStarted_ = false;
            page_->setUrl(wantedUrl_);
            return;
        }
        if (wantedRetries_ < kWantedRetriesMost) return;
    }
    wantedPending_ = false;
    emit BrowserLoadFinished(ok);
}

void CPreviewHostDlg::OnRendererEnded(QWebEnginePage::RenderProcessTerminationStatus status,
                                      int exitCode) {
    if (status == QWebEnginePage::NormalTerminationStatus) return;
    const bool pending = wantedPending_;
    wantedPending_ = false;
    // The next body asked for starts a new renderer.
    if (IsBrowserVisible()) ShowRichEditText(RendererEndedMessageOf(status, exitCode, wantedPath_));
    if (pending) emit BrowserLoadFinished(false);
}

bool CPreviewHostDlg::IsBrowserVisible() const {
    return browser_ && !browser_->isHidden();
}

bool CPreviewHostDlg::IsRichEditVisible() const {
    return !richEdit_->isHidden();
}

void CPreviewHostDlg::NavigateContentBrowser(const std::string& path) {
    // A text body longer than the control's bound: the browser would read the whole file.
    const QString original = QFile::decodeName(QByteArray::fromStdString(path));
    if (original.endsWith(".txt", Qt::CaseInsensitive) &&
        QFileInfo(original).size() > kShownBodyMost) {
        BodyFilePrefix prefix;
        if (ReadBodyFilePrefix(original, kShownBodyMost, &prefix)) {
            ShowRichEditText(TextOfBodyBytes(prefix.bytes));
            AppendNoteParagraph(richEdit_->document(),
                                NotShownNoteOf(prefix.bytes.size(), prefix.fileSize, original));
            return;
        }
    }
    EnsureBrowser();
    browser_->show();
    richEdit_->hide();
    // The item's files are read through the preview's own scheme, from the file's folder only.
    // The web engine shows an archive only from a file: address; that one file may be read so.
    QString note;
    const QString shown = QFileInfo(FileToShow(original, &displayNotes_, &note)).absoluteFilePath();
    const bool archive = shown.endsWith(".mht", Qt::CaseInsensitive);
    // The scheme serves an HTML file up to kShownHtmlMost bytes.
    if (!archive && IsServedInPart(shown))
        note = NotShownNoteOf(kShownHtmlMost, QFileInfo(shown).size(), original);
    SetBrowserNote(note);
    schemeHandler_->SetFolder(QFileInfo(shown).absolutePath());
    blocker_->SetShownFile(archive ? shown : QString());
    wantedUrl_ =
        archive ? QUrl::fromLocalFile(shown) : PreviewUrlOfFile(QFileInfo(shown).fileName());
    wantedPath_ = original;
    wantedPending_ = true;
    wantedStarted_ = false;
    wantedRetries_ = 0;
    page_->setUrl(wantedUrl_);
}

void CPreviewHostDlg::ShowRtfFile(const std::string& path) {
    if (browser_) browser_->hide();
    SetBrowserNote(QString());
    richEdit_->show();
    // A prefix of an RTF body is a cut RTF body: the reader shows what it read up to the cut.
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    BodyFilePrefix prefix;
    if (!ReadBodyFilePrefix(file, kShownBodyMost, &prefix))
        throw std::runtime_error("cannot read the RTF file " + path);
    rtfBuffer_ = std::move(prefix.bytes);
    ClearRichEdit();
    LoadRtfIntoDocument(rtfBuffer_, richEdit_->document());
    AppendNoteParagraph(richEdit_->document(),
                        NotShownNoteOf(rtfBuffer_.size(), prefix.fileSize, file));
}

void CPreviewHostDlg::ShowPlainText(const std::u16string& text) {
    ShowRichEditText(QString::fromStdU16String(text));
}

void CPreviewHostDlg::resizeEvent(QResizeEvent*) {
    richEdit_->setGeometry(rect());
    QRect page = rect();
    if (!browserNote_->isHidden()) {
        const int noteHeight = std::min(browserNote_->heightForWidth(width()), height() / 2);
        browserNote_->setGeometry(0, page.bottom() + 1 - noteHeight, width(), noteHeight);
        page.setBottom(page.bottom() - noteHeight);
    }
    if (browser_) browser_->setGeometry(page);
}

void CPreviewHostDlg::WatchInput(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) WatchInput(child);
}

bool CPreviewHostDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            // The browser makes its input widgets later; they are filtered as well.
            WatchInput(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            // Enter, Escape and Backspace never reach the body's controls.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                key == Qt::Key_Backspace)
                return true;
            break;
        }
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}
