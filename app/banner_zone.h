// The banner that the look paints at the right end of the toolbar row acts as a link: the mouse
// over it shows the hand cursor, a left press in it opens the banner's page. The frame sees every
// mouse event of its widgets and applies what this class answers.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QRect>

// The zone, in global coordinates: x beyond the frame window's right edge less 450, y strictly
// between its top edge + 40 and + 100.
bool InBannerZone(const QRect& frameGeometry, const QPoint& globalPos);

class CBannerZone {
  public:
    enum class Action { kNone, kShowHand, kRestoreCursor, kOpenPage };

    // What a mouse move or button press at `globalPos` does. The hand is shown on entering the
    // zone and the cursor restored on leaving it, once each; a left press in the zone opens the
    // page. An event propagated to the parents of its receiver (the same type, time and place
    // as the last) acts only once.
    Action OnMouse(QEvent::Type type, quint64 timestamp, const QPoint& globalPos, bool leftButton,
                   const QRect& frameGeometry);
    // The hand cursor is shown (the frame restores the cursor when it goes).
    bool HandShown() const { return handShown_; }

  private:
    struct MouseStamp {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPoint global;
        bool operator==(const MouseStamp&) const = default;
    };
    MouseStamp lastMouse_;
    bool handShown_ = false;
};
