// The background of the program's own dialogs (source selection, about box, information): one
// light blue, whatever the application look.
#pragma once

class QWidget;

// Gives `dialog` the background and has it fill its whole area with it.
void SetDialogBackground(QWidget* dialog);
