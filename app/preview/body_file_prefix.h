// The part of a text or RTF body file that the preview's rich-text control shows: the file's first
// bytes up to a fixed bound, and after them a note that says how much of the body is left out and
// which file holds it whole. The files themselves stay whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QTextDocument;

// The most bytes of a body file that the rich-text control is given, and the longest text body
// left to the browser. The control holds its whole document in memory and reads, lays out and
// paints it on the window's thread, in some 0.4 s (plain text) to 1.1 s (RTF with a look of its own
// for every word, or text of one line without a break) per MiB on an 8-core machine, growing
// faster than the length for a single line; at 256 KiB the slowest of these takes some 0.35 s. The
// browser takes some 0.5 s to show a text body of 256 KiB. Every reading gives at most one
// character per byte read, so the bound holds for the characters laid out as well.
inline constexpr qint64 kShownBodyMost = qint64{1} << 18;

// The most bytes of an HTML body that the browser is given (of an HTML file, and of the HTML or
// text body of a MIME file's display form); a note below the browser says what is left out. The
// web engine parses and lays out a whole page before it draws any, in time and memory that grow
// with the page: on a busy 8-core machine a page of words of 0.5 MiB was shown in some 0.8-1.2 s,
// one of 1 MiB in 1.9-3.7 s, of 8 MiB in 22 s with 0.9 GB in the application's and the engine's
// processes, and one of 64 MiB not at all (the renderer grew past 2 GB). Even, so that a body of
// 16-bit text is cut between its units.
inline constexpr qint64 kShownHtmlMost = qint64{1} << 19;

// The first bytes of a body file, with the file's length.
struct BodyFilePrefix {
    QByteArray bytes;
    qint64 fileSize = 0;
};

// Reads at most `most` bytes from the start of the file at `path` (nothing beyond them). False
// when the file cannot be opened or read.
bool ReadBodyFilePrefix(const QString& path, qint64 most, BodyFilePrefix* prefix);

// The text of a text body's bytes in their reading (preview_scheme.h: UTF-16LE when that reading
// is at least as long as the Windows-1252 one), up to the reading's first zero. A cut at the end
// (half a 16-bit unit, the first half of a surrogate pair) is left out, and so is every combining
// character past the bound on a run of them (combining_runs.h).
QString TextOfBodyBytes(const QByteArray& bytes);

// The bytes of a 16-bit text body (UTF-16LE) for the browser: every combining character past the
// bound on a run of them (combining_runs.h) left out, all else as it was (an odd last byte too).
// The browser's renderer shapes a letter with all the combining characters after it as one
// cluster: 128,000 of them (256 KiB) hold it some 20 s.
QByteArray SixteenBitTextWithBoundedCombiningRuns(const QByteArray& bytes);

// What the control shows after a body that is not shown whole: how many of the file's bytes are
// left out, and, on a line of its own, the path of the file that holds the whole body. Empty when
// every byte was read.
QString NotShownNoteOf(qint64 bytesRead, qint64 fileSize, const QString& path);

// Adds `note` to the end of `document` as a paragraph of its own, in italics; nothing when `note`
// is empty.
void AppendNoteParagraph(QTextDocument* document, const QString& note);
