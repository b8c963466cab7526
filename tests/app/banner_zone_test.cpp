// The banner zone without a window: the hand cursor on entering and leaving the zone, the page
// opened by a left press in it, and an event that reaches the parents of its receiver acting once.
#include "app/banner_zone.h"

#include <gtest/gtest.h>

namespace {

TEST(BannerZoneTest, MovesAndPressesActOnceEach) {
    using Action = CBannerZone::Action;
    const QRect frame(100, 50, 1000, 700);  // the zone: x > 650, 90 < y < 150
    const QPoint inside(900, 100);
    const QPoint insideElsewhere(1000, 120);
    const QPoint outside(600, 100);
    // The zone's bound on y is open, so y = 150 lies outside it. A move here from inside restores
    // the cursor.
    const QPoint below(900, 150);
    // Each step is one event and the action it must give. A step with the same type, timestamp and
    // position as the one before it stands for the same event reaching a parent, and it is
    // expected to act no more.
    struct Step {
        const char* what;
        QEvent::Type type;
        quint64 timestamp;
        QPoint global;
        bool leftButton;
        Action action;
    };
    // The steps run in order because each expected action depends on the ones before. The hand
    // shows only from entering the zone until leaving it, and presses do not change it.
    const Step steps[] = {
        {"a move outside", QEvent::MouseMove, 1, outside, false, Action::kNone},
        {"into the zone: the hand", QEvent::MouseMove, 2, inside, false, Action::kShowHand},
        {"within the zone", QEvent::MouseMove, 3, insideElsewhere, false, Action::kNone},
        {"out below: the cursor back", QEvent::MouseMove, 4, below, false, Action::kRestoreCursor},
        {"still outside", QEvent::MouseMove, 5, outside, false, Action::kNone},
        {"into the zone again", QEvent::MouseMove, 6, inside, false, Action::kShowHand},
        {"a left press: the page", QEvent::MouseButtonPress, 7, inside, true, Action::kOpenPage},
        {"the same press at a parent", QEvent::MouseButtonPress, 7, inside, true, Action::kNone},
        {"a press at the same time elsewhere", QEvent::MouseButtonPress, 7, insideElsewhere, true,
         Action::kOpenPage},
        {"a right press", QEvent::MouseButtonPress, 8, inside, false, Action::kNone},
        {"a left press outside", QEvent::MouseButtonPress, 9, outside, true, Action::kNone},
        {"a press leaves the hand shown", QEvent::MouseMove, 10, inside, false, Action::kNone},
        {"out to the left", QEvent::MouseMove, 11, outside, false, Action::kRestoreCursor},
        {"the same move at a parent", QEvent::MouseMove, 11, outside, false, Action::kNone},
    };
    CBannerZone banner;
    for (const Step& step : steps) {
        // The step's text names the failing step, since one loop checks all of them.
        EXPECT_EQ(banner.OnMouse(step.type, step.timestamp, step.global, step.leftButton, frame),
                  step.action)
            << step.what;
    }
    // The last step moved out to the left, so the hand is no longer shown.
    EXPECT_FALSE(banner.HandShown());
}

TEST(BannerZoneTest, HandShownUntilTheMouseLeaves) {
    const QRect frame(0, 0, 800, 600);
    CBannerZone banner;
    EXPECT_FALSE(banner.HandShown());
    banner.OnMouse(QEvent::MouseMove, 1, QPoint(700, 60), false, frame);
    EXPECT_TRUE(banner.HandShown());
    // A left press in the zone keeps the hand shown; only a move out of the zone hides it.
    banner.OnMouse(QEvent::MouseButtonPress, 2, QPoint(700, 60), true, frame);
    EXPECT_TRUE(banner.HandShown());
    banner.OnMouse(QEvent::MouseMove, 3, QPoint(700, 200), false, frame);
    EXPECT_FALSE(banner.HandShown());
}

}  // namespace
