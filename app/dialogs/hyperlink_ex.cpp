/*
 * Draws a label as a link with hover and visited states; each state change goes through
 * ApplyColor, which writes CurrentColor into the palette's window-text role, the only way the
 * three colours reach the label.
 */
#include "app/dialogs/hyperlink_ex.h"

#include <QMouseEvent>
#include <QStyle>

namespace {
const QColor kLinkColor(0, 0, 238);
const QColor kHoverColor(220, 0, 0);
const QColor kVisitedColor(85, 26, 139);
}  // namespace

CHyperLinkEx::CHyperLinkEx(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    ApplyColor();
}

void CHyperLinkEx::SetTarget(const QString& target) {
    target_ = target;
    setToolTip(target);
}

QColor CHyperLinkEx::CurrentColor() const {
    // Hover wins, so a visited link also takes the hover colour while the mouse is over it.
    if (hover_) return kHoverColor;
    return visited_ ? kVisitedColor : kLinkColor;
}

void CHyperLinkEx::ApplyColor() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CurrentColor());
    setPalette(pal);
}

bool CHyperLinkEx::OverText(const QPoint& pos) const {
    // The text's own rectangle under the label's alignment; a release in the label's empty margin
    // falls outside it and leaves the visited state unchanged.
    const QRect textRect =
        style()->itemTextRect(fontMetrics(), contentsRect(), alignment(), isEnabled(), text());
    return textRect.contains(pos);
}

void CHyperLinkEx::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons, and a release after the mouse has left the label, go to QLabel and emit
    // nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    if (OverText(event->position().toPoint())) {
        visited_ = true;
        ApplyColor();
    }
    emit Clicked();
}

void CHyperLinkEx::enterEvent(QEnterEvent* event) {
    hover_ = true;
    ApplyColor();
    QLabel::enterEvent(event);
}

void CHyperLinkEx::leaveEvent(QEvent* event) {
    hover_ = false;
    ApplyColor();
    QLabel::leaveEvent(event);
}
