/*
 * Turns each mouse event into one action, remembering the last event and whether the hand is shown
 * so that each entry, exit or click is reported once.
 */
#include "app/banner_zone.h"

bool InBannerZone(const QRect& frameGeometry, const QPoint& globalPos) {
    // For a frame at x 0 and width 1000, right() is 999, so the zone starts beyond x 550 and y
    // runs from top+41 to top+99.
    return globalPos.x() > frameGeometry.right() + 1 - 450 &&
           globalPos.y() > frameGeometry.top() + 40 && globalPos.y() < frameGeometry.top() + 100;
}

CBannerZone::Action CBannerZone::OnMouse(QEvent::Type type, quint64 timestamp,
                                         const QPoint& globalPos, bool leftButton,
                                         const QRect& frameGeometry) {
    const MouseStamp stamp{type, timestamp, globalPos};
    if (stamp == lastMouse_) return Action::kNone;
    lastMouse_ = stamp;
    const bool inZone = InBannerZone(frameGeometry, globalPos);
    if (type == QEvent::MouseMove) {
        if (inZone && !handShown_) {
            handShown_ = true;
            return Action::kShowHand;
        }
        if (!inZone && handShown_) {
            handShown_ = false;
            return Action::kRestoreCursor;
        }
    } else if (type == QEvent::MouseButtonPress && inZone && leftButton) {
        return Action::kOpenPage;
    }
    return Action::kNone;
}
