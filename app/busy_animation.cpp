/*
 * Draws eight dots on a circle and advances the brightest one every 100 ms from a timer that is
 * never stopped; repaints are requested only for a visible widget that has a size.
 */
#include "app/busy_animation.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kDots = 8;
}

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kDots;
        if (isVisible() && width() > 0 && height() > 0) update();
    });
    timer_.start(100);
}

void CBusyAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    if (side <= 0) return;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = side * 0.36;
    const double dot = std::max(1.5, side * 0.09);
    for (int i = 0; i < kDots; ++i) {
        const double angle = 2 * M_PI * i / kDots;
        // Age is how many frames ago a dot led: at frame 2, dot 2 has age 0 and full opacity,
        // while dot 3 has age 7 and alpha 1/8.
        const int age = (frame_ - i + kDots) % kDots;
        QColor colour(44, 90, 160);
        colour.setAlphaF(1.0 - age / static_cast<double>(kDots));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)),
                            dot, dot);
    }
}
