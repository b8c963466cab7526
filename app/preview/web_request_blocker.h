// Lets through only the requests of the content browser for the files of the item shown (the
// preview's own scheme, and the one archive file shown, which the web engine reads only by a
// file: address) and inline data; every other request is blocked: those that would leave the
// machine (http, https, ws, wss, ftp) and every other local file (file:, with or without a host
// name). Mail bodies are untrusted; nothing they name outside their own parts is read.
#pragma once

#include <QList>
#include <QMutex>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class CWebRequestBlocker : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    static bool IsRemoteScheme(const QString& scheme);
    // The one local file that may be read by a file: address (absolute path; empty for none).
    void SetShownFile(const QString& path);
    // Whether a request for `url` may be made.
    bool Allows(const QUrl& url) const;
    // Whether a frame may move to `url`: an allowed address or an empty document. A navigation
    // let through is then requested (and recorded) as any request; a refused one is recorded.
    bool AllowsNavigation(const QUrl& url);
    // The addresses of requests blocked so far and those let through; the navigations asked for
    // and those refused. Each list keeps its last kRecordedMost addresses, a data: address
    // without its content: a view showing item after item does not grow with them.
    static constexpr qsizetype kRecordedMost = 4096;
    QList<QUrl> BlockedUrls() const;
    QList<QUrl> AllowedUrls() const;
    QList<QUrl> Navigations() const;
    QList<QUrl> RefusedNavigations() const;

  private:
    mutable QMutex mutex_;
    QString shownFile_;
    QList<QUrl> blocked_;
    QList<QUrl> allowed_;
    QList<QUrl> navigations_;
    QList<QUrl> refusedNavigations_;
};
