#include "app/rtf_offline_html.h"

#include <QByteArray>
#include <QImage>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>
#include <utility>
#include <vector>

namespace {

// What stands for a resource that is not read: an empty style sheet, or for images a transparent
// pixel (an image that cannot be decoded would make the layout try the file itself).
QVariant EmptyResource(int type) {
    if (type != QTextDocument::ImageResource) return QVariant(QByteArray());
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    return QVariant(pixel);
}

}  // namespace

QVariant COfflineTextDocument::loadResource(int type, const QUrl&) {
    return EmptyResource(type);
}

namespace {

// An offline document that keeps the names asked for.
class OfflineDocument : public COfflineTextDocument {
  public:
    std::vector<std::pair<int, QUrl>> requested;

  protected:
    QVariant loadResource(int type, const QUrl& name) override {
        requested.emplace_back(type, name);
        return COfflineTextDocument::loadResource(type, name);
    }
};

}  // namespace

void SetHtmlOffline(QTextDocument* document, const QString& html) {
    // A first parse into an offline document finds the names that the parse and the layout ask
    // for; each is then given an empty resource in `document`, whose own resources are looked up
    // before any file.
    OfflineDocument probe;
    probe.setHtml(html);
    std::vector<std::pair<int, QUrl>> names = std::move(probe.requested);
    for (const QTextFormat& format : probe.allFormats()) {
        for (int property : {QTextFormat::ImageName, QTextFormat::BackgroundImageUrl}) {
            const QString name = format.stringProperty(property);
            if (!name.isEmpty()) names.emplace_back(QTextDocument::ImageResource, QUrl(name));
        }
    }
    for (const auto& [type, url] : names) document->addResource(type, url, EmptyResource(type));
    document->setHtml(html);
}
