#include "app/preview/preview_scheme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app/preview/body_file_prefix.h"
#include "ese/text_readings.h"

namespace {

// The reading of a file is decided on its first bytes: an 8-bit reading that has not ended by
// then is taken as the longer one.
constexpr qint64 kReadingSample = 1 << 20;

bool IsHtmlName(const QString& name) {
    return name.endsWith(".html", Qt::CaseInsensitive) ||
           name.endsWith(".htm", Qt::CaseInsensitive);
}

}  // namespace

void RegisterPreviewScheme() {
    QWebEngineUrlScheme scheme(kPreviewScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local: pages from the network may not reach it (none are ever shown).
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl PreviewUrlOfFile(const QString& fileName) {
    QUrl url;
    url.setScheme(kPreviewScheme);
    url.setPath("/" + fileName, QUrl::DecodedMode);
    return url;
}

QString PreviewFileNameOfUrl(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QLatin1String(kPreviewScheme) || !url.host().isEmpty())
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/')) return {};
    const QString name = path.mid(1);
    if (name.isEmpty() || name == "." || name == ".." || name.contains(u'/') ||
        name.contains(QChar(u'\0')))
        return {};
    return name;
}

bool IsServedInPart(const QString& path) {
    return IsHtmlName(path) && QFileInfo(path).size() > kShownHtmlMost;
}

bool ReadsAsSixteenBitText(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int64_t length = bytes.size();
    const size_t eightBit = EightBitTextLength(data, length, 0);
    if (eightBit == static_cast<size_t>(length)) return false;  // no zero byte in the bytes
    // Equal lengths read as 16-bit text.
    return SixteenBitTextLength(data, length, 0) >= eightBit;
}

QByteArray PreviewContentType(const QString& fileName, const QByteArray& start) {
    const QString lower = fileName.toLower();
    if (lower.endsWith(".txt"))
        return ReadsAsSixteenBitText(start) ? "text/plain; charset=utf-16le"
                                            : "text/plain; charset=windows-1252";
    // An 8-bit HTML body keeps the character set that it declares (else the browser's default,
    // Windows-1252).
    if (lower.endsWith(".html") || lower.endsWith(".htm"))
        return ReadsAsSixteenBitText(start) ? "text/html; charset=utf-16le" : "text/html";
    if (lower.endsWith(".mht") || lower.endsWith(".mhtml")) return "multipart/related";
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name().toLatin1() : QByteArray("application/octet-stream");
}

void CPreviewSchemeHandler::SetFolder(const QString& folder) {
    QMutexLocker lock(&mutex_);
    folder_ = folder;
}

QString CPreviewSchemeHandler::Folder() const {
    QMutexLocker lock(&mutex_);
    return folder_;
}

void CPreviewSchemeHandler::SetObserver(Observer observer) {
    QMutexLocker lock(&mutex_);
    observer_ = std::move(observer);
}

void CPreviewSchemeHandler::Tell(const QUrl& url, const QString& servedPath) {
    // Called outside the lock: an observer may ask the handler for its folder.
    Observer observer;
    {
        QMutexLocker lock(&mutex_);
        observer = observer_;
    }
    if (observer) observer(url, servedPath);
}

void CPreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QString folder = Folder();
    const QUrl url = job->requestUrl();
    // One file name of the folder, never a link.
    const QString name = PreviewFileNameOfUrl(url);
    if (job->requestMethod() != "GET" || folder.isEmpty() || name.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        Tell(url, QString());
        return;
    }
    const QByteArray path = QFile::encodeName(folder + "/" + name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        Tell(url, QString());
        return;
    }
    auto* file = new QFile(job);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        Tell(url, QString());
        return;
    }
    if (IsHtmlName(name) && info.st_size > kShownHtmlMost) {
        // The first part of the page only; the web engine reads a cut page as any other.
        auto* part = new QBuffer(job);
        part->setData(file->read(kShownHtmlMost));
        part->open(QIODevice::ReadOnly);
        job->reply(PreviewContentType(name, part->data().left(kReadingSample)), part);
        Tell(url, QFile::decodeName(path));
        return;
    }
    const QByteArray start = file->peek(kReadingSample);
    if (name.endsWith(".txt", Qt::CaseInsensitive) && info.st_size <= kShownBodyMost &&
        ReadsAsSixteenBitText(start)) {
        // A 16-bit text body reaches the renderer with its runs of combining characters bounded.
        auto* buffer = new QBuffer(job);
        buffer->setData(SixteenBitTextWithBoundedCombiningRuns(file->readAll()));
        buffer->open(QIODevice::ReadOnly);
        job->reply(PreviewContentType(name, start), buffer);
        Tell(url, QFile::decodeName(path));
        return;
    }
    job->reply(PreviewContentType(name, start), file);
    Tell(url, QFile::decodeName(path));
}
