/*
 * Decides, for each request and each navigation of the content browser, whether its address may
 * load, and records the decisions. Allows is the shared rule; AllowsNavigation also admits
 * about:blank and about:srcdoc. The shown file and the four record lists share mutex_.
 */
#include "app/preview/web_request_blocker.h"

#include <QMutexLocker>

#include "app/preview/preview_scheme.h"

namespace {

// Drops the oldest entry once kRecordedMost are held. A data: address is kept without its content.
// Called with mutex_ held.
void Record(QList<QUrl>& list, const QUrl& url) {
    if (list.size() >= CWebRequestBlocker::kRecordedMost) list.removeFirst();
    list.append(url.scheme().compare("data", Qt::CaseInsensitive) == 0 ? QUrl("data:") : url);
}

}  // namespace

bool CWebRequestBlocker::IsRemoteScheme(const QString& scheme) {
    const QString lower = scheme.toLower();
    return lower == "http" || lower == "https" || lower == "ws" || lower == "wss" || lower == "ftp";
}

void CWebRequestBlocker::SetShownFile(const QString& path) {
    QMutexLocker lock(&mutex_);
    shownFile_ = path;
}

// A file: address passes only with no host and a local path equal to the shown file, so an empty
// shown file refuses every one.
bool CWebRequestBlocker::Allows(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == kPreviewScheme || scheme == "data") return true;
    QMutexLocker lock(&mutex_);
    return scheme == "file" && url.host().isEmpty() && !shownFile_.isEmpty() &&
           url.toLocalFile() == shownFile_;
}

// Allows runs before the lock is taken because it locks mutex_ itself, and a non-recursive QMutex
// locked twice by one thread deadlocks.
bool CWebRequestBlocker::AllowsNavigation(const QUrl& url) {
    const bool allowed = Allows(url) || (url.scheme() == "about" &&
                                         (url.path() == "blank" || url.path() == "srcdoc"));
    QMutexLocker lock(&mutex_);
    Record(navigations_, url);
    if (!allowed) Record(refusedNavigations_, url);
    return allowed;
}

void CWebRequestBlocker::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    const bool allowed = Allows(url);
    QMutexLocker lock(&mutex_);
    if (!allowed) {
        info.block(true);
        Record(blocked_, url);
    } else {
        Record(allowed_, url);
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

QList<QUrl> CWebRequestBlocker::Navigations() const {
    QMutexLocker lock(&mutex_);
    return navigations_;
}

QList<QUrl> CWebRequestBlocker::RefusedNavigations() const {
    QMutexLocker lock(&mutex_);
    return refusedNavigations_;
}
