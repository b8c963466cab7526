// Dialog layouts are given in dialog units of the dialog's font: a horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its height, so a layout
// grows with its font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class CDialogUnits {
  public:
    explicit CDialogUnits(const QFont& font);

    // The average character width (the mean advance of the 52 Latin letters, rounded) and the
    // character height, in pixels.
    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

    int X(int units) const;
    int Y(int units) const;
    // A rectangle's edges are converted each on its own, as a dialog template's are.
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }

  private:
    int baseX_;
    int baseY_;
};

class QWidget;

// Widens every one-line static text and radio button of a dialog whose text is wider than its
// control (a font's letters may be wider than its average character suggests), up to the
// dialog's right edge. Controls that fit keep their size.
void FitOneLineTexts(QWidget* dialog);
