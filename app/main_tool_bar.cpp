#include "app/main_tool_bar.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/application_look.h"
#include "app/image_lists.h"

namespace {
const QSize kBannerSize(452, 67);
const QSize kBandSize(216, 92);
}  // namespace

CMainToolBar::CMainToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

void CMainToolBar::SetBannerBackground(bool on) {
    banner_ = on;
    update();
}

void CMainToolBar::PaintBannerBackground(QPainter& painter, const QRect& bar) {
    painter.fillRect(bar, kBannerFillColor);
    // The pictures are drawn with the pixels of the device painted on; the last pair is kept.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    static qreal pictureRatio = 0;
    static QPixmap banner;
    static QPixmap band;
    if (ratio != pictureRatio) {
        banner = ArtworkPixmap("banner", kBannerSize, ratio);
        band = ArtworkPixmap("banner_fill", kBandSize, ratio);
        pictureRatio = ratio;
    }
    if (banner.isNull() || band.isNull()) return;
    const int w1 = kBannerSize.width();
    const int h1 = kBannerSize.height();
    const int w2 = kBandSize.width();
    const int right = bar.right() + 1;
    const int bottom = bar.bottom() + 1;
    // The banner unscaled at the bottom right, reaching one pixel below the bar.
    painter.drawPixmap(right - w1, bottom - h1 + 1, banner);
    // The band stretched over the rest of the bottom, then once more over its first 217 pixels
    // (over the whole width when the bar is narrower than the banner). The source is given in
    // the picture's own pixels.
    const QRectF source(0, 0, w2 * ratio, h1 * ratio);
    painter.drawPixmap(QRectF(0, bottom - h1, right - w1, h1), band, source);
    painter.drawPixmap(QRectF(0, bottom - h1, right >= w1 ? 217 : right, h1), band, source);
}

void CMainToolBar::paintEvent(QPaintEvent* event) {
    if (!banner_) {
        QToolBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setClipRect(event->rect());
    PaintBannerBackground(painter, rect());
}
