// Dialog layouts are given in dialog units of an 8-point dialog font; these turn them into pixels.
#pragma once

#include <QRect>

inline int DluX(int x) {
    return x * 3 / 2;
}
inline int DluY(int y) {
    return y * 13 / 8;
}
inline QRect DluRect(int x, int y, int width, int height) {
    return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}

class QWidget;

// Widens every one-line static text and radio button of a dialog whose text is wider than its
// control (the desktop's font may be wider than the one the layout was made for), up to the
// dialog's right edge. Controls that fit keep their size.
void FitOneLineTexts(QWidget* dialog);
