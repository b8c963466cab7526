// The planner's layouts without a window, at fixed font and style sizes: the areas of the time
// views and their scroll range, the band's lanes, appointments in the hours, the month's cells,
// and which changes leave the areas as they are.
#include "app/planner/planner_layout.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/civil_time.h"

namespace {

// A bar is 18 pixels high, the time views' header 24, the ruler 40 wide; the month's header 22
// and a cell's date line 20.
const PlannerMetrics kMetrics = {/*lineHeight=*/16, /*rulerTextWidth=*/30, /*scrollBarWidth=*/12};
constexpr int kEightOClock = 8 * 3600;

Appointment Make(const CivilTime& start, const CivilTime& end, bool allDay = false) {
    Appointment appointment;
    appointment.start = start;
    appointment.end = end;
    appointment.allDay = allDay;
    return appointment;
}

// A model showing the view around Wednesday 15 May 2024 (the week of Monday 13 May).
CPlannerModel ModelOf(PlannerView view) {
    CPlannerModel model;
    model.SetView(view);
    model.SetDate(Civil(2024, 5, 15));
    return model;
}

PlannerLayout LayoutOf(const CPlannerModel& model, QSize size, int topSeconds = kEightOClock) {
    PlannerLayout layout;
    LayOutPlanner(model, size, kMetrics, topSeconds, &layout);
    return layout;
}

QRect DayRect(const PlannerLayout& layout, QDate day) {
    for (const PlannerDayArea& area : layout.days) {
        if (area.day == day) return area.rect;
    }
    return QRect();
}

std::vector<PlannerDrawnAppointment> DrawnOf(const PlannerLayout& layout, int index) {
    std::vector<PlannerDrawnAppointment> pieces;
    for (const PlannerDrawnAppointment& drawn : layout.drawn) {
        if (drawn.index == index) pieces.push_back(drawn);
    }
    return pieces;
}

std::string Text(const QRect& rect) {
    return "(" + std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + ")";
}

// Everything but the appointments, as text, for comparing two layouts.
std::string AreasOf(const PlannerLayout& layout) {
    std::string text = Text(layout.header) + Text(layout.band) + Text(layout.grid) +
                       Text(layout.ruler) + " hour " + std::to_string(layout.hourHeight) +
                       " offset " + std::to_string(layout.offset) + " days";
    for (const PlannerDayArea& area : layout.days) text += Text(area.rect);
    const PlannerScrollRange& scroll = layout.scroll;
    text += " scroll " + std::to_string(scroll.shown);
    if (scroll.shown) {
        text += Text(scroll.geometry) + " " + std::to_string(scroll.maximum) + " " +
                std::to_string(scroll.pageStep) + " " + std::to_string(scroll.singleStep) + " " +
                std::to_string(scroll.value);
    }
    return text;
}

}  // namespace

TEST(PlannerLayout, TimeViewAreas) {
    // The whole day fits: hours of 972 / 24 pixels, no scroll bar, seven columns of 100.
    const PlannerLayout week = LayoutOf(ModelOf(PlannerView::Week), QSize(740, 1000));
    EXPECT_EQ(week.header, QRect(0, 0, 740, 24));
    EXPECT_EQ(week.band, QRect(0, 24, 740, 4));  // no lanes: the band's margin only
    EXPECT_EQ(week.ruler, QRect(0, 28, 40, 972));
    EXPECT_EQ(week.grid, QRect(40, 28, 700, 972));
    EXPECT_EQ(week.hourHeight, 40);
    EXPECT_EQ(week.offset, 0);
    EXPECT_FALSE(week.scroll.shown);
    ASSERT_EQ(week.days.size(), 7u);
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(week.days[static_cast<size_t>(column)].day, QDate(2024, 5, 13 + column));
        EXPECT_EQ(week.days[static_cast<size_t>(column)].rect,
                  QRect(40 + 100 * column, 0, 100, 1000));
    }

    // The day does not fit: hours two bars high, the scroll bar at the right of the band and the
    // grid, which lose its width, opened at eight o'clock.
    const PlannerLayout day = LayoutOf(ModelOf(PlannerView::Day), QSize(400, 500));
    EXPECT_EQ(day.header, QRect(0, 0, 400, 24));
    EXPECT_EQ(day.band, QRect(0, 24, 388, 4));
    EXPECT_EQ(day.grid, QRect(40, 28, 348, 472));
    EXPECT_EQ(day.hourHeight, 36);
    EXPECT_EQ(day.offset, 8 * 36);
    ASSERT_TRUE(day.scroll.shown);
    EXPECT_EQ(day.scroll.geometry, QRect(388, 28, 12, 472));
    EXPECT_EQ(day.scroll.maximum, 24 * 36 - 472);
    EXPECT_EQ(day.scroll.pageStep, 472);
    EXPECT_EQ(day.scroll.singleStep, 18);
    EXPECT_EQ(day.scroll.value, day.offset);
    ASSERT_EQ(day.days.size(), 1u);
    EXPECT_EQ(day.days[0].rect, QRect(40, 0, 348, 500));

    // Columns share a width that does not divide evenly without gaps, to the grid's right edge.
    const PlannerLayout workWeek = LayoutOf(ModelOf(PlannerView::WorkWeek), QSize(543, 1000));
    ASSERT_EQ(workWeek.days.size(), 5u);
    EXPECT_EQ(workWeek.days.front().rect.left(), workWeek.grid.left());
    EXPECT_EQ(workWeek.days.back().rect.right(), workWeek.grid.right());
    for (size_t column = 0; column + 1 < workWeek.days.size(); ++column) {
        EXPECT_EQ(workWeek.days[column].rect.right() + 1, workWeek.days[column + 1].rect.left());
        EXPECT_NEAR(workWeek.days[column].rect.width(), 503 / 5, 1);
    }

    // Nothing is negative at no size at all.
    const PlannerLayout none = LayoutOf(ModelOf(PlannerView::Week), QSize(0, 0));
    EXPECT_EQ(none.days.size(), 7u);
    EXPECT_GE(none.grid.width(), 0);
    EXPECT_GE(none.grid.height(), 0);
}

TEST(PlannerLayout, ScrolledTimeOfDayIsKeptWithinTheDay) {
    const CPlannerModel model = ModelOf(PlannerView::Day);
    struct Case {
        const char* what;
        int topSeconds;
        int offset;
    };
    // Hours of 36 pixels; at most 24 * 36 - 472 = 392 pixels scrolled.
    const Case cases[] = {
        {"midnight", 0, 0},
        {"eight o'clock", kEightOClock, 288},
        {"half past ten", 10 * 3600 + 1800, 378},
        {"a time below what can be scrolled", 23 * 3600, 392},
        {"before midnight", -3600, 0},
    };
    for (const Case& c : cases) {
        const PlannerLayout layout = LayoutOf(model, QSize(400, 500), c.topSeconds);
        EXPECT_EQ(layout.offset, c.offset) << c.what;
        EXPECT_EQ(layout.scroll.value, c.offset) << c.what;
    }
    // Scrolled pixels back to the time at the top: whole hours come back as they were.
    EXPECT_EQ(SecondsOfDayAtOffset(288, 36), kEightOClock);
    EXPECT_EQ(SecondsOfDayAtOffset(37, 36), 3700);
    EXPECT_EQ(SecondsOfDayAtOffset(5, 0), 5 * 3600) << "an hour of no height is taken as 1";
}

TEST(PlannerLayout, BandBarsTakeLanesAndWhatDoesNotFitIsCounted) {
    // 200 pixels high: the band may take a third of what lies under the header, 3 lanes.
    CPlannerModel model = ModelOf(PlannerView::Week);
    const int before = model.Add(Make(Civil(2024, 5, 10, 9), Civil(2024, 5, 13, 12)));
    const int monToWed = model.Add(Make(Civil(2024, 5, 13, 9), Civil(2024, 5, 15, 18)));
    const int tueToThu = model.Add(Make(Civil(2024, 5, 14), Civil(2024, 5, 16, 12)));
    const int thuToSat = model.Add(Make(Civil(2024, 5, 16, 9), Civil(2024, 5, 18, 10)));
    const int holiday = model.Add(Make(Civil(2024, 5, 16), Civil(2024, 5, 16), true));
    const QSize size(740, 200);

    // By start: the one from the week before takes lane 0 on Monday only; Monday to Wednesday
    // lane 1; Tuesday to Thursday lane 0 again; Thursday's holiday lane 1, free since Wednesday;
    // Thursday to Saturday lane 2.
    PlannerLayout layout = LayoutOf(model, size);
    struct Bar {
        int index;
        QDate first;
        QDate last;
        int lane;
    };
    const Bar bars[] = {{before, QDate(2024, 5, 13), QDate(2024, 5, 13), 0},
                        {monToWed, QDate(2024, 5, 13), QDate(2024, 5, 15), 1},
                        {tueToThu, QDate(2024, 5, 14), QDate(2024, 5, 16), 0},
                        {holiday, QDate(2024, 5, 16), QDate(2024, 5, 16), 1},
                        {thuToSat, QDate(2024, 5, 16), QDate(2024, 5, 18), 2}};
    EXPECT_EQ(layout.band, QRect(0, 24, 740 - 12, 3 * 19 + 4));
    for (const Bar& bar : bars) {
        const std::vector<PlannerDrawnAppointment> drawn = DrawnOf(layout, bar.index);
        ASSERT_EQ(drawn.size(), 1u) << bar.index;
        EXPECT_EQ(drawn[0].firstDay, bar.first) << bar.index;
        EXPECT_EQ(drawn[0].lastDay, bar.last) << bar.index;
        const int top = 24 + 2 + bar.lane * 19;
        EXPECT_EQ(drawn[0].rect, QRect(QPoint(DayRect(layout, bar.first).left() + 2, top),
                                       QPoint(DayRect(layout, bar.last).right() - 2, top + 17)))
            << bar.index;
    }
    EXPECT_EQ(layout.hidden, 0);
    EXPECT_TRUE(layout.more.empty());
    EXPECT_FALSE(layout.bandHasRoom);

    // Two more on Monday and Tuesday, starting earlier than Monday to Wednesday, push it into a
    // fourth lane: it is counted, with a "+1" in the band of each of its days.
    model.Add(Make(Civil(2024, 5, 13), Civil(2024, 5, 14, 23)));
    model.Add(Make(Civil(2024, 5, 13), Civil(2024, 5, 14, 23)));
    layout = LayoutOf(model, size);
    EXPECT_TRUE(DrawnOf(layout, monToWed).empty());
    EXPECT_EQ(layout.hidden, 1);
    ASSERT_EQ(layout.more.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const QRect column = DayRect(layout, QDate(2024, 5, 13).addDays(static_cast<int>(k)));
        EXPECT_EQ(layout.more[k].area, QRect(column.left(), 24, column.width(), 3 * 19 + 4));
        EXPECT_EQ(layout.more[k].count, 1);
    }

    // Taller, the band has room for all four lanes and for more.
    layout = LayoutOf(model, QSize(740, 2000));
    EXPECT_EQ(layout.hidden, 0);
    EXPECT_EQ(layout.band.height(), 4 * 19 + 4);
    EXPECT_TRUE(layout.bandHasRoom);
}

TEST(PlannerLayout, AppointmentsInTheHours) {
    // 1000 pixels high: hours of 40 pixels from y = 28, one column from x = 40, 360 wide, of
    // which 354 are shared by appointments side by side.
    CPlannerModel model = ModelOf(PlannerView::Day);
    const int hour = model.Add(Make(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 11)));
    const int instant = model.Add(Make(Civil(2024, 5, 15, 12), Civil(2024, 5, 15, 12)));
    const int first = model.Add(Make(Civil(2024, 5, 15, 14), Civil(2024, 5, 15, 16)));
    const int second = model.Add(Make(Civil(2024, 5, 15, 15), Civil(2024, 5, 15, 17)));
    const int fromYesterday = model.Add(Make(Civil(2024, 5, 14, 23), Civil(2024, 5, 15, 1)));
    const int toTomorrow = model.Add(Make(Civil(2024, 5, 15, 23), Civil(2024, 5, 16, 1)));
    const PlannerLayout layout = LayoutOf(model, QSize(400, 1000));
    ASSERT_EQ(layout.hourHeight, 40);
    ASSERT_EQ(layout.offset, 0);
    struct Case {
        const char* what;
        int index;
        QRect rect;
    };
    const Case cases[] = {
        {"an hour", hour, QRect(QPoint(41, 28 + 400), QPoint(394, 28 + 440 - 1))},
        {"no length: one bar high", instant, QRect(41, 28 + 480, 354, 18)},
        {"overlapping: the left half", first, QRect(QPoint(41, 588), QPoint(217, 667))},
        {"overlapping: the right half", second, QRect(QPoint(218, 628), QPoint(394, 707))},
        {"from the day before: from midnight", fromYesterday, QRect(41, 28, 354, 40)},
        {"into the next day: to midnight", toTomorrow, QRect(41, 28 + 920, 354, 40)},
    };
    for (const Case& c : cases) {
        const std::vector<PlannerDrawnAppointment> drawn = DrawnOf(layout, c.index);
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        EXPECT_EQ(drawn[0].rect, c.rect) << c.what << ": " << Text(drawn[0].rect);
        EXPECT_EQ(drawn[0].firstDay, QDate(2024, 5, 15)) << c.what;
        EXPECT_EQ(drawn[0].lastDay, QDate(2024, 5, 15)) << c.what;
    }

    // Scrolled to ten o'clock in a shorter window: what lies above or below the grid is left
    // out, what reaches into it is kept.
    const PlannerLayout scrolled = LayoutOf(model, QSize(400, 300), 10 * 3600 + 1800);
    EXPECT_TRUE(DrawnOf(scrolled, fromYesterday).empty());
    EXPECT_TRUE(DrawnOf(scrolled, toTomorrow).empty());
    ASSERT_EQ(DrawnOf(scrolled, hour).size(), 1u);
    EXPECT_LT(DrawnOf(scrolled, hour)[0].rect.top(), scrolled.grid.top());
}

TEST(PlannerLayout, MonthCellsShowWhatFitsAndCountTheRest) {
    // May 2024: five weeks from Monday 29 April. 522 pixels high: a header of 22 and rows of
    // 100; cells 100 wide, each with room for four bars under its date line.
    CPlannerModel model = ModelOf(PlannerView::Month);
    const int at13 = model.Add(Make(Civil(2024, 5, 15, 13), Civil(2024, 5, 15, 14)));
    const int at9 = model.Add(Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10)));
    const int at12 = model.Add(Make(Civil(2024, 5, 15, 12), Civil(2024, 5, 15, 13)));
    const int at10 = model.Add(Make(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 11)));
    const int at11 = model.Add(Make(Civil(2024, 5, 15, 11), Civil(2024, 5, 15, 12)));
    const int trip = model.Add(Make(Civil(2024, 5, 14, 18), Civil(2024, 5, 16, 18)));
    const PlannerLayout layout = LayoutOf(model, QSize(700, 522));

    EXPECT_EQ(layout.header, QRect(0, 0, 700, 22));
    EXPECT_EQ(layout.grid, QRect(0, 22, 700, 500));
    EXPECT_FALSE(layout.scroll.shown);
    EXPECT_FALSE(layout.bandHasRoom);
    ASSERT_EQ(layout.days.size(), 35u);
    EXPECT_EQ(layout.days.front().day, QDate(2024, 4, 29));
    EXPECT_EQ(layout.days.front().rect, QRect(0, 22, 100, 100));
    EXPECT_EQ(layout.days.back().rect, QRect(600, 422, 100, 100));
    const QRect cell(200, 222, 100, 100);  // Wednesday 15 May: third row, third column
    EXPECT_EQ(DayRect(layout, QDate(2024, 5, 15)), cell);

    // The day's bars: the trip, a day or longer, first; then by start; two left out.
    const int shownOrder[] = {trip, at9, at10, at11};
    for (int k = 0; k < 4; ++k) {
        const std::vector<PlannerDrawnAppointment> drawn = DrawnOf(layout, shownOrder[k]);
        const auto onDay = std::find_if(drawn.begin(), drawn.end(), [](const auto& piece) {
            return piece.firstDay == QDate(2024, 5, 15);
        });
        ASSERT_NE(onDay, drawn.end()) << k;
        EXPECT_EQ(onDay->rect, QRect(202, 222 + 20 + 19 * k, 96, 18)) << k;
    }
    EXPECT_TRUE(DrawnOf(layout, at12).empty());
    EXPECT_TRUE(DrawnOf(layout, at13).empty());
    EXPECT_EQ(layout.hidden, 2);
    ASSERT_EQ(layout.more.size(), 1u);
    EXPECT_EQ(layout.more[0].area, QRect(200, 222, 100, 20));
    EXPECT_EQ(layout.more[0].count, 2);
    // The trip is drawn in each of its cells.
    EXPECT_EQ(DrawnOf(layout, trip).size(), 3u);
}

// The widget computes the areas and the scroll range again only after a change that can alter
// them: any change but an added appointment, and an added band appointment on a day shown while
// the band has room. Every other added appointment must leave them as they were.
TEST(PlannerLayout, OnlyABandAppointmentWithRoomChangesTheAreas) {
    std::mt19937 random(11);
    const QSize sizes[] = {QSize(600, 200), QSize(800, 700), QSize(300, 1200)};
    int fullBandAdds = 0;  // band appointments added on a day shown while the band was full
    int areaChanges = 0;
    for (PlannerView view : {PlannerView::Day, PlannerView::Week, PlannerView::Month}) {
        for (const QSize& size : sizes) {
            CPlannerModel model = ModelOf(view);
            PlannerLayout before = LayoutOf(model, size);
            for (int i = 0; i < 80; ++i) {
                const QDate day = QDate(2024, 5, 11).addDays(static_cast<int>(random() % 10));
                const QDateTime start(day, QTime(static_cast<int>(random() % 24), 0));
                // Mostly shorter than a day, a third up to three days; some all day.
                const int minutes =
                    static_cast<int>(random() % 3 == 0 ? random() % 4320 : random() % 300);
                const QDateTime end = start.addSecs(60LL * minutes);
                const int index =
                    model.Add(Make(Civil(day.year(), day.month(), day.day(), start.time().hour()),
                                   Civil(end.date().year(), end.date().month(), end.date().day(),
                                         end.time().hour(), end.time().minute()),
                                   random() % 6 == 0));
                const PlannerLayout after = LayoutOf(model, size);
                const bool bandShown =
                    model.IsTimeView() && model.IsVisible(index) && model.At(index).InBand();
                if (bandShown && !before.bandHasRoom) ++fullBandAdds;
                if (AreasOf(after) != AreasOf(before)) ++areaChanges;
                if (!bandShown || !before.bandHasRoom) {
                    ASSERT_EQ(AreasOf(after), AreasOf(before))
                        << "view " << static_cast<int>(view) << ", appointment " << index;
                    ASSERT_EQ(after.bandHasRoom, before.bandHasRoom);
                }
                before = after;
            }
        }
    }
    // Both kinds of change happened.
    EXPECT_GT(fullBandAdds, 10);
    EXPECT_GT(areaChanges, 10);
}
