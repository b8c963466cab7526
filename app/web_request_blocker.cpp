/*
 * Blocks content-browser requests whose scheme reaches the network and records each URL seen,
 * blocked or let through, for the getters.
 */
#include "app/web_request_blocker.h"

#include <QMutexLocker>

bool CWebRequestBlocker::IsRemoteScheme(const QString& scheme) {
    // The scheme is lowered first, so "HTTPS" is blocked as well.
    const QString lower = scheme.toLower();
    return lower == "http" || lower == "https" || lower == "ws" || lower == "wss" || lower == "ftp";
}

void CWebRequestBlocker::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    // One mutex guards both lists; the getters return copies under it.
    QMutexLocker lock(&mutex_);
    if (IsRemoteScheme(url.scheme())) {
        info.block(true);
        blocked_.append(url);
    } else {
        allowed_.append(url);
    }
}

QList<QUrl> CWebRequestBlocker::BlockedUrls() const {
    QMutexLocker lock(&mutex_);
    return blocked_;
}

QList<QUrl> CWebRequestBlocker::AllowedUrls() const {
    QMutexLocker lock(&mutex_);
    return allowed_;
}
