// Blocks every request of the content browser that would leave the machine: http, https, ws,
// wss and ftp. Mail bodies are untrusted; nothing they name is fetched.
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
    // The addresses blocked so far and those let through (local files).
    QList<QUrl> BlockedUrls() const;
    QList<QUrl> AllowedUrls() const;

  private:
    mutable QMutex mutex_;
    QList<QUrl> blocked_;
    QList<QUrl> allowed_;
};
