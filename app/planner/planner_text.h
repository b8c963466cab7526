// Text for the planner: a text wrapped into a box, its last visible line elided; the forms of
// dates and times that fit the room there is.
#pragma once

#include <QColor>
#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QFontMetrics;
class QPainter;

// Draws text inside box in the painter's font: as many whole lines as fit, wrapped at word
// boundaries where possible; the last line that fits ends in an ellipsis when text remains.
void DrawElidedText(QPainter& painter, const QRect& box, const QString& text);

// Black or white, whichever reads better on the given background.
QColor TextColorOn(const QColor& background);

// The time of day of a clock time (see app/planner/planner_model.h) as "hh:mm".
QString TimeOfDayText(int64_t clockSeconds);

// The first text of the list that fits the width, else the last one elided.
QString FittingText(const QFontMetrics& metrics, const QStringList& candidates, int width);

// A day's date in a time view's header, in US English, in one of kDayHeaderFormCount forms from
// the longest (0, "Wednesday, May 15") to the shortest ("15"); a form out of range is clamped.
inline constexpr int kDayHeaderFormCount = 4;
QString DayHeaderText(QDate day, int form);
// The longest form in which the header of every one of the days fits the width; the shortest
// when none does.
int DayHeaderFormThatFits(const std::vector<QDate>& days, int width, const QFontMetrics& metrics);
