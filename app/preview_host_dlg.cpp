#include "app/preview_host_dlg.h"

#include <QChildEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <stdexcept>

#include "app/body_file_prefix.h"
#include "app/combining_runs.h"
#include "app/preview_scheme.h"
#include "app/rtf_reader.h"
#include "app/web_request_blocker.h"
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

// The file that shows `path`: a MIME file (".mht") in its display form, written beside it once;
// any other file itself. The original stays when no display form can be written.
QString FileToShow(const QString& path) {
    if (!path.endsWith(".mht", Qt::CaseInsensitive)) return path;
    const QString display = path.chopped(4) + "-view.mht";
    if (QFileInfo::exists(display) ||
        WriteMimeDisplayForm(QFile::encodeName(path).toStdString(),
                             QFile::encodeName(display).toStdString()))
        return display;
    return path;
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
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The browser keeps no history of the bodies shown.
        page_->history()->clear();
        emit BrowserLoadFinished(ok);
    });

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
    page_->setUrl(QUrl("about:blank"));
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
            if (browser_) browser_->hide();
            richEdit_->show();
            richEdit_->setPlainText(TextOfBodyBytes(prefix.bytes));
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
    const QString shown = QFileInfo(FileToShow(original)).absoluteFilePath();
    const bool archive = shown.endsWith(".mht", Qt::CaseInsensitive);
    schemeHandler_->SetFolder(QFileInfo(shown).absolutePath());
    blocker_->SetShownFile(archive ? shown : QString());
    browser_->setUrl(archive ? QUrl::fromLocalFile(shown)
                             : PreviewUrlOfFile(QFileInfo(shown).fileName()));
}

void CPreviewHostDlg::ShowRtfFile(const std::string& path) {
    if (browser_) browser_->hide();
    richEdit_->show();
    // A prefix of an RTF body is a cut RTF body: the reader shows what it read up to the cut.
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    BodyFilePrefix prefix;
    if (!ReadBodyFilePrefix(file, kShownBodyMost, &prefix))
        throw std::runtime_error("cannot read the RTF file " + path);
    rtfBuffer_ = std::move(prefix.bytes);
    richEdit_->clear();
    LoadRtfIntoDocument(rtfBuffer_, richEdit_->document());
    AppendNoteParagraph(richEdit_->document(),
                        NotShownNoteOf(rtfBuffer_.size(), prefix.fileSize, file));
}

void CPreviewHostDlg::ShowPlainText(const std::u16string& text) {
    if (browser_) browser_->hide();
    richEdit_->show();
    richEdit_->setPlainText(WithBoundedCombiningRuns(QString::fromStdU16String(text)));
}

void CPreviewHostDlg::resizeEvent(QResizeEvent*) {
    richEdit_->setGeometry(rect());
    if (browser_) browser_->setGeometry(rect());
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
