// Text drawing for the planner: a text wrapped into a box, its last visible line elided.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// Draws text inside box in the painter's font: as many whole lines as fit, wrapped at word
// boundaries where possible; the last line that fits ends in an ellipsis when text remains.
void DrawElidedText(QPainter& painter, const QRect& box, const QString& text);

// Black or white, whichever reads better on the given background.
QColor TextColorOn(const QColor& background);
