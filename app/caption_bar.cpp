/*
 * Paints a bordered caption whose icon and text are centred as one group, with the text elided at
 * the right when the widget is too narrow.
 */
#include "app/caption_bar.h"

#include <QPainter>

CCaptionBar::CCaptionBar(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void CCaptionBar::SetCaption(const QString& text, const QIcon& icon) {
    text_ = text;
    icon_ = icon;
    update();
}

void CCaptionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(border_);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QFontMetrics metrics(font());
    const int iconSize = 16;
    const bool hasIcon = !icon_.isNull();
    const int textWidth = metrics.horizontalAdvance(text_);
    const int total = textWidth + (hasIcon ? iconSize + 4 : 0);
    int x = (width() - total) / 2;
    // When the group is wider than the widget, x is clamped to 2: for example, 300 px of text in
    // 200 px gives x = -50, which becomes 2, and the text is then elided.
    if (x < 2) x = 2;
    if (hasIcon) {
        icon_.paint(&painter, x, (height() - iconSize) / 2, iconSize, iconSize);
        x += iconSize + 4;
    }
    painter.setPen(textColor_);
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, width() - x - 2);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}
