// Shows HTML from a mail body in a QTextDocument without reading what the HTML names.
#pragma once

#include <QString>

class QTextDocument;

// Sets `html` as the content of `document`. No image, background or style sheet that the HTML
// names is read: a local path would show the reader's own files, a device such as /dev/zero would
// never end, and remote names are never fetched by the text engine anyway. Each stands as an
// empty resource (images as a transparent pixel).
void SetHtmlOffline(QTextDocument* document, const QString& html);
