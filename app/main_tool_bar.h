// The main toolbar. In the Office 2007 look its background is the banner: a light blue fill,
// the banner picture at the bottom right and the band picture stretched to its left.
#pragma once

#include <QToolBar>

class CMainToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit CMainToolBar(const QString& title, QWidget* parent = nullptr);

    void SetBannerBackground(bool on);
    bool HasBannerBackground() const { return banner_; }
    // Paints the banner background into a rectangle of the given size (top at 0).
    static void PaintBannerBackground(QPainter& painter, const QRect& bar);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool banner_ = false;
};
