// Shows HTML from a mail body in a QTextDocument without reading what the HTML names.
#pragma once

#include <QString>
#include <QTextDocument>

// Sets `html` as the content of `document`. No image, background or style sheet that the HTML
// names is read: a local path would show the reader's own files, a device such as /dev/zero would
// never end, and remote names are never fetched by the text engine anyway. Each stands as an
// empty resource (images as a transparent pixel).
void SetHtmlOffline(QTextDocument* document, const QString& html);

// A text document that reads no resource at all: whatever its content names, under whatever
// name the layout derives from it (at a device pixel ratio of 2 an image "x.png" is looked up as
// "x@2x.png"), is an empty resource (images a transparent pixel), never a file or an address.
class COfflineTextDocument : public QTextDocument {
  public:
    using QTextDocument::QTextDocument;

  protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
