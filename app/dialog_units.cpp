/*
 * Widens one-line labels and radio buttons that are too narrow for their text, never past the
 * dialog's right edge and never shrinking one.
 */
#include "app/dialog_units.h"

#include <QLabel>
#include <QRadioButton>

namespace {

void Widen(QWidget* control, int needed, int limit) {
    const int width = std::min(needed, limit - control->x());
    if (width > control->width()) control->resize(width, control->height());
}

}  // namespace

void FitOneLineTexts(QWidget* dialog) {
    const int limit = dialog->width();
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains('\n')) continue;
        // The frame is what the label's border and margins take from its width, so the width it
        // needs is the text's advance plus this frame.
        const int frame = label->width() - label->contentsRect().width();
        Widen(label, label->fontMetrics().horizontalAdvance(label->text()) + frame, limit);
    }
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
        Widen(radio, radio->sizeHint().width(), limit);
}
