/*
 * Turns the first bytes of a body file into what the rich-text control shows, and builds the note
 * on what was left out. ReadBodyFilePrefix gives the bytes and the file's length. TextOfBodyBytes
 * reads those bytes as UTF-16LE or Windows-1252, as ReadsAsSixteenBitText decides. NotShownNoteOf
 * then compares the bytes read with the length, and AppendNoteParagraph puts its note after the
 * text.
 */
#include "app/preview/body_file_prefix.h"

#include <QFile>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/preview/preview_scheme.h"
#include "app/rtf/combining_runs.h"
#include "platform/coding.h"
#include "platform/text_codec.h"

bool ReadBodyFilePrefix(const QString& path, qint64 most, BodyFilePrefix* prefix) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    prefix->fileSize = file.size();
    // A file shorter than `most` is read whole: 100 bytes with a bound of 262144 reads 100.
    prefix->bytes = file.read(std::min(most, prefix->fileSize));
    return file.error() == QFileDevice::NoError;
}

QString TextOfBodyBytes(const QByteArray& bytes) {
    if (!ReadsAsSixteenBitText(bytes)) {
        const qsizetype zero = bytes.indexOf('\0');
        // The 8-bit reading stops at the first zero byte: "ab\0c" gives a length of 2.
        const auto length = static_cast<size_t>(zero < 0 ? bytes.size() : zero);
        return WithBoundedCombiningRuns(QString::fromStdU16String(
            DecodeWindows1252(reinterpret_cast<const uint8_t*>(bytes.constData()), length)));
    }
    QString text;
    text.reserve(bytes.size() / 2);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // A lone last byte is dropped: 5 bytes give 2 units.
    for (qsizetype at = 0; bytes.size() - at >= 2; at += 2) {
        const char16_t unit = ReadU16(data + at);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    // A high surrogate at the end is the first half of a pair cut by the prefix.
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    return WithBoundedCombiningRuns(text);
}

QByteArray SixteenBitTextWithBoundedCombiningRuns(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype at = 0; at < units; ++at) text[at] = QChar(ReadU16(data + 2 * at));
    const QString bounded = WithBoundedCombiningRuns(text);
    // An equal length means nothing was dropped, so the bytes come back unchanged.
    if (bounded.size() == text.size()) return bytes;
    QByteArray out;
    out.reserve(2 * bounded.size() + 1);
    for (const QChar unit : bounded) {
        // Low byte first, to stay UTF-16LE.
        out.append(static_cast<char>(unit.unicode() & 0xFF));
        out.append(static_cast<char>(unit.unicode() >> 8));
    }
    if (bytes.size() % 2 != 0) out.append(bytes.back());
    return out;
}

QString NotShownNoteOf(qint64 bytesRead, qint64 fileSize, const QString& path) {
    const qint64 notShown = fileSize - bytesRead;
    // Zero or less when every byte was read.
    if (notShown <= 0) return {};
    // A fixed locale groups the numbers the same way on every system, as 1,048,576.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QString(
               "Not shown: the last %1 bytes (%2) of this body's %3 bytes.\u2028The whole body "
               "is in the file %4")
        .arg(english.toString(notShown),
             english.formattedDataSize(notShown, 1, QLocale::DataSizeIecFormat),
             english.toString(fileSize), path);
}

void AppendNoteParagraph(QTextDocument* document, const QString& note) {
    if (note.isEmpty()) return;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat look;
    look.setFontItalic(true);
    // The new block takes the italic format too, so the note's first characters are italic.
    cursor.insertBlock(QTextBlockFormat(), look);
    cursor.insertText(note, look);
}
