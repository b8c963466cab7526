/*
 * Draws and sizes the planner's text in the painter's font. DrawElidedText turns line breaks into
 * blanks, then either draws one line or lays out word-wrapped lines with QTextLayout, handing each
 * line to DrawLine, which elides it or clips it to its box. TextColorOn picks black or white from
 * the background's weighted brightness. TimeOfDayText turns clock seconds into the hours and
 * minutes of their day. FittingText and the day-header helpers try texts from longest to shortest
 * until one fits a width.
 */
#include "app/planner/planner_text.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "app/planner/planner_model.h"

namespace {

// One line: elided when too wide, or cut at the box's edge when the box is too narrow for
// even one character before the ellipsis.
void DrawLine(QPainter& painter, const QFontMetrics& metrics, const QRect& box, const QString& text,
              int flags) {
    const QString elided = metrics.elidedText(text, Qt::ElideRight, box.width());
    // An elided result of one character is only the ellipsis, unless the text itself is that
    // short; then the box holds no character before it, so the whole text is drawn unelided and
    // clipped to the box instead.
    if (elided.size() > 1 || elided == text) {
        painter.drawText(box, flags, elided);
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawText(QRect(box.left(), box.top(), metrics.horizontalAdvance(text), box.height()),
                     flags, text);
    painter.restore();
}

// Forms of a day's date in the header, longest first.
const char* const kDayHeaderForms[kDayHeaderFormCount] = {"dddd, MMMM d", "ddd, MMM d", "ddd d",
                                                          "d"};

}  // namespace

void DrawElidedText(QPainter& painter, const QRect& box, const QString& text) {
    if (box.width() <= 0 || box.height() <= 0 || text.isEmpty()) return;
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    // For example, a box 40 high with 16-pixel lines gives 2 lines; a box lower than one line
    // still gets one line, and a zero line height is taken as 1.
    const int lines = std::max(1, box.height() / std::max(1, lineHeight));
    // Line breaks in the text are shown as blanks: a box shows one running text.
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\t'), QLatin1Char(' '));

    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    if (lines == 1) {
        DrawLine(painter, metrics, box, flat, flags);
        return;
    }
    // Wrapped at word boundaries; a word wider than the box is cut with an ellipsis.
    QTextLayout layout(flat, painter.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = box.top();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        const QRect lineBox(box.left(), y, box.width(), lineHeight);
        // Every line but the last gets only its wrapped piece; the last takes all the rest of the
        // text, so DrawLine elides it and it ends in an ellipsis when more remains. Trimming drops
        // the blank left at a wrap.
        const QString piece = i == lines - 1 ? flat.mid(line.textStart())
                                             : flat.mid(line.textStart(), line.textLength());
        DrawLine(painter, metrics, lineBox, piece.trimmed(), flags);
        y += lineHeight;
    }
    layout.endLayout();
}

QColor TextColorOn(const QColor& background) {
    // Weighted brightness from 0 to 255: white (255,255,255) gives 255 and black text, pure blue
    // (0,0,255) gives 28 and white text.
    const int luminance =
        (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luminance < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

QString TimeOfDayText(int64_t clockSeconds) {
    // Subtracting the start of the day leaves the seconds since midnight; a remainder of 45000
    // gives hour 12, minute 30, "12:30".
    const int64_t ofDay = clockSeconds - DayOfClock(clockSeconds) * kSecondsPerDay;
    const int hour = static_cast<int>(ofDay / kSecondsPerHour);
    const int minute = static_cast<int>(ofDay % kSecondsPerHour / 60);
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

QString FittingText(const QFontMetrics& metrics, const QStringList& candidates, int width) {
    for (const QString& text : candidates) {
        if (metrics.horizontalAdvance(text) <= width) return text;
    }
    // When no candidate fits, the last one is elided; a negative width is raised to 0, and an
    // empty list gives an empty text.
    return metrics.elidedText(candidates.isEmpty() ? QString() : candidates.back(), Qt::ElideRight,
                              std::max(0, width));
}

QString DayHeaderText(QDate day, int form) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(
        day, QString::fromLatin1(kDayHeaderForms[std::clamp(form, 0, kDayHeaderFormCount - 1)]));
}

int DayHeaderFormThatFits(const std::vector<QDate>& days, int width, const QFontMetrics& metrics) {
    // Only forms 0 to kDayHeaderFormCount-2 are tested; the last form is returned whether it fits
    // or not. An empty list of days fits form 0.
    for (int form = 0; form < kDayHeaderFormCount - 1; ++form) {
        const bool fits = std::all_of(days.begin(), days.end(), [&](QDate day) {
            return metrics.horizontalAdvance(DayHeaderText(day, form)) <= width;
        });
        if (fits) return form;
    }
    return kDayHeaderFormCount - 1;
}
