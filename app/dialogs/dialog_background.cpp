/*
 * Gives the dialog a fixed light blue window colour and turns on background filling so that colour
 * is painted.
 */
#include "app/dialogs/dialog_background.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

void SetDialogBackground(QWidget* dialog) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, QColor(213, 228, 242));
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}
