// The address scheme through which the content browser reads the files of the item shown: a
// single file name below "vantor-item:/" names a file of the item's work folder, and nothing
// else can be read. Text and HTML files are served with the character set of their reading:
// the bytes read as 16-bit text (UTF-16LE) when that reading is longer than the 8-bit one
// (Windows-1252), as for every column value.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>

inline constexpr char kPreviewScheme[] = "vantor-item";

// Registers the scheme with the web engine; to be called once before the application object
// is made.
void RegisterPreviewScheme();

// The URL of a file of the work folder: the scheme and the file name, every character of the name
// taken literally ('%', '#', '?', spaces and non-ASCII letters are encoded).
QUrl PreviewUrlOfFile(const QString& fileName);

// The file name that a request address of the scheme names: its path without the leading '/',
// percent-decoded exactly once. Empty when it names no single file of the folder: another scheme,
// a host, an empty name, ".", "..", or a name holding '/' or a zero character (encoded ones
// included, as in "%2e%2e" or "a%2Fb").
QString PreviewFileNameOfUrl(const QUrl& url);

// Whether bytes read as 16-bit text (up to the first zero unit) at least as long as 8-bit text
// (up to the first zero byte). `bytes` may be the start of a longer file: an 8-bit reading that
// has not ended in them counts as the longer one.
bool ReadsAsSixteenBitText(const QByteArray& bytes);

// Whether the scheme serves only the first kShownHtmlMost bytes (app/preview/body_file_prefix.h) of
// the file at `path`: an HTML file (".html", ".htm") longer than that.
bool IsServedInPart(const QString& path);

// The content type (with its character set) that a work-folder file is served with.
QByteArray PreviewContentType(const QString& fileName, const QByteArray& start);

class CPreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The folder whose files may be read (absolute); empty serves nothing.
    void SetFolder(const QString& folder);
    QString Folder() const;

    // Told of every request: its address and the path of the file served, empty when refused.
    using Observer = std::function<void(const QUrl& url, const QString& servedPath)>;
    void SetObserver(Observer observer);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    void Tell(const QUrl& url, const QString& servedPath);

    mutable QMutex mutex_;
    QString folder_;
    Observer observer_;
};
