// Reads an RTF body into a QTextDocument for the preview's read-only rich-text control.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces the content of `document` with what can be read from `rtf`: paragraphs, line breaks,
// tabs, text in the document's and the fonts' code pages, Unicode characters, bold, italic,
// underline, strike-out, font names and sizes, text and background colours, paragraph alignment.
// Destinations that carry no text (font and colour tables, style sheet, pictures, document
// information, headers and footers, fields' instructions, "\*" destinations it does not know) are
// skipped. A body that encapsulates HTML ("\fromhtml1") is shown as that HTML, rebuilt from its
// HTML tags and the text outside the RTF-only regions (unless that HTML nests its elements or
// tables too deeply for the text engine to lay out in reasonable time: then the RTF rendering
// that such a body carries as well is shown), in at most 128 font families: declarations and
// attributes that would give it further ones are left out. Damaged RTF (unbalanced braces, cut in
// the middle) shows everything read up to the damage; content nested deeper than a fixed bound of
// groups is dropped.
// No image, background or style sheet that the body names is read from the file system.
// Returns false, leaving `document` untouched, when `rtf` does not start with "{\rtf" (or when
// `document` is null); true otherwise.
bool LoadRtfIntoDocument(const QByteArray& rtf, QTextDocument* document);

// The HTML that an encapsulated-HTML body carries, as the reader rebuilds it before it bounds its
// nesting and font families; empty for other bodies and for data that is not RTF.
QString EncapsulatedHtmlOf(const QByteArray& rtf);
