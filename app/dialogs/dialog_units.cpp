/*
 * Converts dialog units to pixels from two bases measured once from a font, rounding each edge to
 * the nearest pixel. It also widens one-line labels and radio buttons that the font makes too
 * narrow.
 */
#include "app/dialogs/dialog_units.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>

namespace {

// units * base / divisor, rounded to the nearest pixel (halves away from zero).
int Scale(int units, int base, int divisor) {
    // For 7 units at base 6 over 4, 42/4 is 10.5, and (42+2)/4 gives 11; -7 gives -11 by the
    // mirrored branch.
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

void Widen(QWidget* control, int needed, int limit) {
    const int width = std::min(needed, limit - control->x());
    if (width > control->width()) control->resize(width, control->height());
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds the mean letter advance to the nearest pixel: 338 px for 52 letters gives 338/26 =
    // 13, then (13+1)/2 = 7, from a mean of 6.5.
    baseX_ = (letters / 26 + 1) / 2;
    baseY_ = metrics.height();
}

int CDialogUnits::X(int units) const {
    return Scale(units, baseX_, 4);
}

int CDialogUnits::Y(int units) const {
    return Scale(units, baseY_, 8);
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const {
    const int left = X(x);
    const int top = Y(y);
    // The width is the difference of the converted edges, so adjacent rectangles meet without gaps
    // from rounding.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

void FitOneLineTexts(QWidget* dialog) {
    const int limit = dialog->width();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains('\n')) continue;
        const int frame = label->width() - label->contentsRect().width();
        Widen(label, label->fontMetrics().horizontalAdvance(label->text()) + frame, limit);
    }
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
        Widen(radio, radio->sizeHint().width(), limit);
}
