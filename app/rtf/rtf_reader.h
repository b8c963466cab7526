// Reads an RTF body into a QTextDocument for the preview's read-only rich-text control.
#pragma once

#include <QByteArray>

class QTextDocument;

// Replaces the content of `document` with what can be read from `rtf`: paragraphs, line breaks,
// tabs, text in the document's and the fonts' code pages, Unicode characters, bold, italic,
// underline, strike-out, font names and sizes, text and background colours, paragraph alignment.
// Table rows, nested ones too, are paragraphs of their cells' text separated by tabs; paragraph,
// cell and row shading is painted behind the text that has no background of its own. Paragraphs
// of old lists (\pn) are list items with their bullet or number hanging before the text; text in
// a symbol font (\fcharset2) shows the characters that the Symbol font draws.
// Destinations that carry no text (font and colour tables, style sheet, pictures, document
// information, headers and footers, fields' instructions, "\*" destinations it does not know) are
// skipped. A body that encapsulates HTML ("\fromhtml1") is shown by the RTF rendering it carries
// for readers of RTF: its RTF-only ("\htmlrtf") regions and the text between its HTML tags are
// shown, the tags themselves ("\*\htmltag" destinations) are skipped; its HTML is never parsed.
// Runs are shown in a bounded number of pairs of a font and a script of their text (further runs
// take the nearest font already shown, or the default one), in at most a fixed font size, and
// with at most a fixed number of combining characters after each base character
// (combining_runs.h). Damaged RTF (unbalanced braces, cut in the middle) shows everything read up
// to the damage, a control word cut by the end of the data left out; content nested deeper than
// a fixed bound of groups is dropped.
// No image, background or style sheet that the body names is read from the file system.
// Returns false, leaving `document` untouched, when `rtf` does not start with "{\rtf" (or when
// `document` is null); true otherwise.
bool LoadRtfIntoDocument(const QByteArray& rtf, QTextDocument* document);
