// The calendar beside the item list: views and their day ranges, where appointments are drawn,
// colours, clearing, moving to a date, the scroll bar after each change, many appointments, and
// screenshots of the views to look at.
#include "app/planner/planner_widget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "app/planner/planner_layout.h"
#include "tests/support/civil_time.h"

namespace {

using View = CPlannerWidget::View;

Appointment Make(const CivilTime& start, const CivilTime& end, const std::u16string& text,
                 uint32_t color = 0x00C08040) {
    Appointment appointment;
    appointment.start = start;
    appointment.end = end;
    appointment.description = text;
    appointment.backgroundColor = color;
    return appointment;
}

// Drawn pieces of one appointment.
std::vector<CPlannerWidget::DrawnAppointment> DrawnOf(const CPlannerWidget& planner, int index) {
    std::vector<CPlannerWidget::DrawnAppointment> result;
    for (const auto& drawn : planner.DrawnAppointments()) {
        if (drawn.index == index) result.push_back(drawn);
    }
    return result;
}

// Days on which the appointment is drawn.
std::set<QDate> DaysDrawn(const CPlannerWidget& planner, int index) {
    std::set<QDate> days;
    for (const auto& drawn : DrawnOf(planner, index)) {
        for (QDate d = drawn.firstDay; d <= drawn.lastDay; d = d.addDays(1)) days.insert(d);
    }
    return days;
}

bool HorizontallyInside(const QRect& inner, const QRect& outer) {
    return inner.left() >= outer.left() && inner.right() <= outer.right();
}

QString ScreenshotPath(const QString& name) {
    const QString folder = QStringLiteral(VANTOR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// A planner of a given size, moved to Wednesday 15 May 2024.
struct PlannerFixture {
    CPlannerWidget planner;
    explicit PlannerFixture(View view, QSize size = QSize(800, 600)) {
        planner.resize(size);
        planner.SetView(view);
        planner.SetDate(Civil(2024, 5, 15, 9, 30), true);
    }
};

}  // namespace

TEST(PlannerWidget, StartsInWeekViewOnToday) {
    CPlannerWidget planner;
    EXPECT_EQ(planner.GetView(), View::Week);
    EXPECT_EQ(planner.CurrentDate(), QDate::currentDate());
    EXPECT_EQ(planner.AppointmentCount(), 0);
}

TEST(PlannerWidget, EachViewShowsItsDays) {
    struct Case {
        View view;
        QDate date;
        QDate first;
        QDate last;
    };
    const Case cases[] = {
        // Wednesday 15 May 2024.
        {View::Day, QDate(2024, 5, 15), QDate(2024, 5, 15), QDate(2024, 5, 15)},
        {View::WorkWeek, QDate(2024, 5, 15), QDate(2024, 5, 13), QDate(2024, 5, 17)},
        {View::Week, QDate(2024, 5, 15), QDate(2024, 5, 13), QDate(2024, 5, 19)},
        // May 2024 runs from a Wednesday to a Friday: the grid starts and ends in the
        // neighbouring months, on whole weeks.
        {View::Month, QDate(2024, 5, 15), QDate(2024, 4, 29), QDate(2024, 6, 2)},
        // A Sunday belongs to the week that began the Monday before.
        {View::WorkWeek, QDate(2024, 5, 19), QDate(2024, 5, 13), QDate(2024, 5, 17)},
        {View::Week, QDate(2024, 5, 19), QDate(2024, 5, 13), QDate(2024, 5, 19)},
        // April 2024 starts on a Monday; February 2021 fills exactly four weeks.
        {View::Month, QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2024, 5, 5)},
        {View::Month, QDate(2021, 2, 10), QDate(2021, 2, 1), QDate(2021, 2, 28)},
        // A week across the turn of the year.
        {View::Week, QDate(2025, 1, 1), QDate(2024, 12, 30), QDate(2025, 1, 5)},
    };
    CPlannerWidget planner;
    planner.resize(700, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " view " +
                     std::to_string(static_cast<int>(c.view)));
        planner.SetView(c.view);
        planner.SetDate(Civil(c.date.year(), c.date.month(), c.date.day(), 12), true);
        EXPECT_EQ(planner.GetView(), c.view);
        EXPECT_EQ(planner.CurrentDate(), c.date);
        EXPECT_EQ(planner.FirstVisibleDate(), c.first);
        EXPECT_EQ(planner.LastVisibleDate(), c.last);
        // Every day of the range has its place, and nothing outside it.
        for (QDate d = c.first; d <= c.last; d = d.addDays(1)) {
            EXPECT_FALSE(planner.DayRect(d).isEmpty()) << d.toString(Qt::ISODate).toStdString();
        }
        EXPECT_TRUE(planner.DayRect(c.first.addDays(-1)).isEmpty());
        EXPECT_TRUE(planner.DayRect(c.last.addDays(1)).isEmpty());
    }
}

TEST(PlannerWidget, DaysAreLaidOutLeftToRightAndMonthInWeekRows) {
    PlannerFixture week(View::Week, QSize(701, 400));
    const QRect monday = week.planner.DayRect(QDate(2024, 5, 13));
    const QRect sunday = week.planner.DayRect(QDate(2024, 5, 19));
    EXPECT_LT(monday.right(), sunday.left());
    EXPECT_EQ(monday.top(), sunday.top());
    // The columns share the width without gaps.
    for (QDate d(2024, 5, 13); d < QDate(2024, 5, 19); d = d.addDays(1)) {
        EXPECT_EQ(week.planner.DayRect(d).right() + 1, week.planner.DayRect(d.addDays(1)).left());
    }

    PlannerFixture month(View::Month, QSize(700, 500));
    const QRect first = month.planner.DayRect(QDate(2024, 4, 29));
    EXPECT_EQ(month.planner.DayRect(QDate(2024, 5, 6)).left(), first.left());
    EXPECT_GT(month.planner.DayRect(QDate(2024, 5, 6)).top(), first.top());
    EXPECT_EQ(month.planner.DayRect(QDate(2024, 5, 5)).top(), first.top());
}

TEST(PlannerWidget, SetDateMovesTheViewAndIgnoresImpossibleDates) {
    CPlannerWidget planner;
    planner.resize(600, 400);
    planner.SetView(View::Week);
    planner.AddAppointment(Make(Civil(2024, 7, 3, 10), Civil(2024, 7, 3, 11), u"Review"), true);

    planner.SetDate(Civil(2024, 7, 4, 23, 59), true);
    EXPECT_EQ(planner.CurrentDate(), QDate(2024, 7, 4));
    EXPECT_EQ(planner.FirstVisibleDate(), QDate(2024, 7, 1));
    ASSERT_EQ(DrawnOf(planner, 0).size(), 1u);

    // A date read from a damaged item (not validated before it gets here) keeps the calendar.
    const CivilTime impossible[] = {
        CivilTime(),               // all zero
        Civil(2024, 2, 30, 10),    // no such day
        Civil(2024, 13, 1),        // no such month
        Civil(10000, 1, 1),        // beyond the calendar's years
        Civil(2024, 5, 15, 24),    // no such hour
        Civil(2024, 5, 15, 9, 60)  // no such minute
    };
    for (const CivilTime& time : impossible) {
        planner.SetDate(time, true);
        EXPECT_EQ(planner.CurrentDate(), QDate(2024, 7, 4));
    }

    planner.SetDate(Civil(2023, 1, 9), false);
    EXPECT_EQ(planner.CurrentDate(), QDate(2023, 1, 9));
    EXPECT_TRUE(DrawnOf(planner, 0).empty());
}

TEST(PlannerWidget, AppointmentsAppearOnTheirDaysAtTheirTimes) {
    PlannerFixture f(View::Week, QSize(900, 1300));  // tall enough for the whole day
    CPlannerWidget& planner = f.planner;
    planner.AddAppointment(Make(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 11), u"Morning"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 15, 14), Civil(2024, 5, 15, 16), u"Afternoon"),
                           true);
    // Across midnight, shorter than a day: a piece on each of the two days.
    planner.AddAppointment(Make(Civil(2024, 5, 14, 22), Civil(2024, 5, 15, 2), u"Night"), true);
    // Three days: one bar over Thursday to Saturday above the hours.
    planner.AddAppointment(Make(Civil(2024, 5, 16, 9), Civil(2024, 5, 18, 18), u"Trip"), true);
    // Ends exactly at midnight: Monday only.
    planner.AddAppointment(Make(Civil(2024, 5, 13, 20), Civil(2024, 5, 14, 0), u"Evening"), true);
    // Next week: not shown.
    planner.AddAppointment(Make(Civil(2024, 5, 21, 9), Civil(2024, 5, 21, 10), u"Later"), true);
    ASSERT_EQ(planner.AppointmentCount(), 6);

    const QDate mon(2024, 5, 13), tue(2024, 5, 14), wed(2024, 5, 15), thu(2024, 5, 16),
        sat(2024, 5, 18);
    EXPECT_EQ(DaysDrawn(planner, 0), std::set<QDate>({wed}));
    EXPECT_EQ(DaysDrawn(planner, 2), std::set<QDate>({tue, wed}));
    EXPECT_EQ(DaysDrawn(planner, 3), std::set<QDate>({thu, QDate(2024, 5, 17), sat}));
    EXPECT_EQ(DaysDrawn(planner, 4), std::set<QDate>({mon}));
    EXPECT_TRUE(DaysDrawn(planner, 5).empty());
    EXPECT_EQ(planner.AppointmentsOnDay(wed), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(planner.AppointmentsOnDay(tue), (std::vector<int>{2}));
    EXPECT_EQ(planner.AppointmentsOnDay(QDate(2024, 5, 21)), (std::vector<int>{5}));

    // In its day's column, at its hour: one hour is a fixed height, later is lower.
    const QRect morning = DrawnOf(planner, 0)[0].rect;
    const QRect afternoon = DrawnOf(planner, 1)[0].rect;
    EXPECT_TRUE(HorizontallyInside(morning, planner.DayRect(wed)));
    EXPECT_NEAR(afternoon.height(), 2 * (morning.height()), 2);
    EXPECT_NEAR(afternoon.top() - morning.top(), 4 * morning.height(), 4);
    // The night piece on Wednesday starts at the top of the day, above the morning.
    for (const auto& piece : DrawnOf(planner, 2)) {
        if (piece.firstDay == wed) {
            EXPECT_LT(piece.rect.bottom(), morning.top());
        }
    }
    // The trip's bar runs from Thursday's column to Saturday's, above the hours.
    const QRect trip = DrawnOf(planner, 3)[0].rect;
    EXPECT_GE(trip.left(), planner.DayRect(thu).left());
    EXPECT_LE(trip.right(), planner.DayRect(sat).right());
    EXPECT_GT(trip.right(), planner.DayRect(sat).left());
    EXPECT_LT(trip.bottom(), morning.top());
}

TEST(PlannerWidget, MonthViewShowsAppointmentsOnEveryDayAcrossMonthBoundaries) {
    PlannerFixture f(View::Month, QSize(900, 700));
    CPlannerWidget& planner = f.planner;
    planner.AddAppointment(Make(Civil(2024, 4, 30, 9), Civil(2024, 5, 2, 17), u"Conference"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 31, 23), Civil(2024, 6, 1, 1), u"Late"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10), u"Standup"), true);

    EXPECT_EQ(DaysDrawn(planner, 0),
              std::set<QDate>({QDate(2024, 4, 30), QDate(2024, 5, 1), QDate(2024, 5, 2)}));
    EXPECT_EQ(DaysDrawn(planner, 1), std::set<QDate>({QDate(2024, 5, 31), QDate(2024, 6, 1)}));
    EXPECT_EQ(DaysDrawn(planner, 2), std::set<QDate>({QDate(2024, 5, 15)}));
    for (const auto& drawn : planner.DrawnAppointments()) {
        EXPECT_TRUE(planner.DayRect(drawn.firstDay).contains(drawn.rect));
    }

    // The next month's grid starts on Monday 27 May and still shows the late one on both days;
    // the conference is out of sight.
    planner.SetDate(Civil(2024, 6, 10), true);
    EXPECT_EQ(planner.FirstVisibleDate(), QDate(2024, 5, 27));
    EXPECT_EQ(DaysDrawn(planner, 1), std::set<QDate>({QDate(2024, 5, 31), QDate(2024, 6, 1)}));
    EXPECT_TRUE(DaysDrawn(planner, 0).empty());
}

TEST(PlannerWidget, OverlappingAppointmentsShareTheirDaySideBySide) {
    PlannerFixture f(View::Day, QSize(600, 1300));
    CPlannerWidget& planner = f.planner;
    planner.AddAppointment(Make(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 12), u"A"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 15, 11), Civil(2024, 5, 15, 13), u"B"), true);
    // Overlaps B only: takes the column A has left.
    planner.AddAppointment(Make(Civil(2024, 5, 15, 12, 30), Civil(2024, 5, 15, 14), u"C"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 15, 15), Civil(2024, 5, 15, 16), u"Alone"), true);

    const QRect a = DrawnOf(planner, 0)[0].rect;
    const QRect b = DrawnOf(planner, 1)[0].rect;
    const QRect c = DrawnOf(planner, 2)[0].rect;
    const QRect alone = DrawnOf(planner, 3)[0].rect;
    const QRect day = planner.DayRect(QDate(2024, 5, 15));
    EXPECT_LT(a.right(), b.left());
    EXPECT_EQ(c.left(), a.left());
    EXPECT_EQ(c.width(), a.width());
    EXPECT_NEAR(a.width(), b.width(), 1);
    EXPECT_GT(alone.width(), a.width() + b.width() - 2);
    for (const QRect& r : {a, b, c, alone}) EXPECT_TRUE(HorizontallyInside(r, day));
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(b.intersects(c));
}

TEST(PlannerWidget, TimeGridOpensAtWorkingHoursWhenTheDayDoesNotFit) {
    PlannerFixture f(View::Day, QSize(500, 300));
    CPlannerWidget& planner = f.planner;
    planner.AddAppointment(Make(Civil(2024, 5, 15, 3), Civil(2024, 5, 15, 4), u"Early"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10), u"Work"), true);
    EXPECT_TRUE(DrawnOf(planner, 0).empty());
    ASSERT_EQ(DrawnOf(planner, 1).size(), 1u);
    EXPECT_TRUE(planner.rect().contains(DrawnOf(planner, 1)[0].rect));

    // Scrolling to the top of the day brings the early one into sight, and the position stays
    // when the view changes.
    QScrollBar* scroll = planner.findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->isVisibleTo(&planner));
    scroll->setValue(0);
    ASSERT_EQ(DrawnOf(planner, 0).size(), 1u);
    EXPECT_TRUE(planner.rect().contains(DrawnOf(planner, 0)[0].rect));
    planner.SetView(View::Week);
    EXPECT_EQ(DrawnOf(planner, 0).size(), 1u);
}

// The widget computes its layout again only after changes that can alter the areas; after each
// kind of change its scroll bar and what it draws are those of a layout computed afresh from the
// same appointments, days, size, font and scroll position.
TEST(PlannerWidget, ScrollBarAndDrawingFollowEveryChange) {
    QWidget window;  // shown, so that resize events arrive at once
    window.resize(1000, 1000);
    CPlannerWidget planner(&window);
    planner.resize(600, 300);
    window.show();
    QScrollBar* scroll = planner.findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    CPlannerModel model;
    int topSeconds = 8 * 3600;
    auto expectFresh = [&](const std::string& step) {
        const QFontMetrics metrics(planner.font());
        const PlannerMetrics sizes = {metrics.height(),
                                      metrics.horizontalAdvance(QStringLiteral("00:00")),
                                      scroll->sizeHint().width()};
        PlannerLayout fresh;
        LayOutPlanner(model, planner.size(), sizes, topSeconds, &fresh);
        ASSERT_EQ(scroll->isVisibleTo(&planner), fresh.scroll.shown) << step;
        if (fresh.scroll.shown) {
            EXPECT_EQ(scroll->geometry(), fresh.scroll.geometry) << step;
            EXPECT_EQ(scroll->minimum(), 0) << step;
            EXPECT_EQ(scroll->maximum(), fresh.scroll.maximum) << step;
            EXPECT_EQ(scroll->pageStep(), fresh.scroll.pageStep) << step;
            EXPECT_EQ(scroll->singleStep(), fresh.scroll.singleStep) << step;
            EXPECT_EQ(scroll->value(), fresh.scroll.value) << step;
        }
        const std::vector<CPlannerWidget::DrawnAppointment> drawn = planner.DrawnAppointments();
        ASSERT_EQ(drawn.size(), fresh.drawn.size()) << step;
        for (size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_EQ(drawn[k].index, fresh.drawn[k].index) << step;
            EXPECT_EQ(drawn[k].rect, fresh.drawn[k].rect) << step;
        }
        EXPECT_EQ(planner.DayRect(model.FirstVisibleDate()), fresh.days.front().rect) << step;
        EXPECT_EQ(planner.HiddenAppointmentCount(), fresh.hidden) << step;
    };
    auto setDate = [&](const CivilTime& date) {
        planner.SetDate(date, true);
        model.SetDate(date);
        expectFresh("date " + std::to_string(date.month) + "-" + std::to_string(date.day));
    };
    auto setView = [&](View view) {
        planner.SetView(view);
        model.SetView(view);
        expectFresh("view " + std::to_string(static_cast<int>(view)));
    };
    auto add = [&](const Appointment& appointment, const std::string& step) {
        planner.AddAppointment(appointment, true);
        model.Add(appointment);
        expectFresh(step);
    };

    setDate(Civil(2024, 5, 15, 9));
    add(Make(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 11), u"short"), "a short one");
    // Band appointments on the days shown one after another, beyond what the band can show.
    for (int i = 0; i < 8; ++i) {
        add(Make(Civil(2024, 5, 13 + i % 3, 9), Civil(2024, 5, 15 + i % 4, 18), u"long"),
            "band appointment " + std::to_string(i));
    }
    add(Make(Civil(2024, 6, 3), Civil(2024, 6, 6), u"later"), "a band appointment not shown");
    add(Make(Civil(2024, 5, 16, 7), Civil(2024, 5, 16, 7, 30), u"early"), "another short one");

    planner.resize(700, 900);
    expectFresh("taller");
    add(Make(Civil(2024, 5, 17), Civil(2024, 5, 17), u"holiday", 0x00FF0000), "room again");
    planner.resize(500, 260);
    expectFresh("lower");

    // Scrolled: the time at the top follows the bar, within what the day allows.
    ASSERT_TRUE(scroll->isVisibleTo(&planner));
    const int hourHeight = (scroll->maximum() + scroll->pageStep()) / 24;
    scroll->setValue(scroll->maximum() / 3);
    topSeconds = SecondsOfDayAtOffset(scroll->maximum() / 3, hourHeight);
    expectFresh("scrolled");
    scroll->setValue(scroll->maximum());
    topSeconds = SecondsOfDayAtOffset(scroll->maximum(), hourHeight);
    expectFresh("scrolled to the end");

    setView(View::Day);
    setView(View::Month);
    setView(View::WorkWeek);
    setDate(Civil(2024, 6, 4));
    setDate(Civil(2024, 5, 14));

    QFont larger = planner.font();
    if (larger.pointSize() > 0) {
        larger.setPointSize(larger.pointSize() + 6);
    } else {
        larger.setPixelSize(larger.pixelSize() + 8);
    }
    planner.setFont(larger);
    expectFresh("a larger font");

    planner.RemoveAllAppointments(true);
    model.Clear();
    expectFresh("cleared");
}

TEST(PlannerWidget, ColourValuesAreWindowsBgrOrder) {
    struct Case {
        uint32_t colorRef;
        QColor expected;
    };
    const Case cases[] = {
        {0x000000FF, QColor(255, 0, 0)},        {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},        {10, QColor(10, 0, 0)},
        {7010, QColor(0x62, 0x1B, 0x00)},       {0x00FFFFFF, QColor(255, 255, 255)},
        {0xFF123456, QColor(0x56, 0x34, 0x12)},  // the top byte is not part of the colour
    };
    PlannerFixture f(View::Day, QSize(400, 1300));
    for (const Case& c : cases) {
        EXPECT_EQ(CPlannerWidget::ColorFromColorRef(c.colorRef), c.expected) << c.colorRef;
    }

    // What is painted: the middle of the appointment holds its colour.
    f.planner.AddAppointment(
        Make(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 14), u"", 0x000000FF /* red */), true);
    f.planner.AddAppointment(
        Make(Civil(2024, 5, 15, 15), Civil(2024, 5, 15, 19), u"", 0x00FF0000 /* blue */), true);
    EXPECT_EQ(f.planner.AppointmentColor(0), QColor(255, 0, 0));
    const QImage image = f.planner.grab().toImage();
    const QPoint red = DrawnOf(f.planner, 0)[0].rect.center();
    const QPoint blue = DrawnOf(f.planner, 1)[0].rect.center();
    EXPECT_EQ(QColor(image.pixel(red)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(blue)), QColor(0, 0, 255));
}

TEST(PlannerWidget, AppointmentsWithoutUsableTimes) {
    PlannerFixture f(View::Week, QSize(800, 1300));
    CPlannerWidget& planner = f.planner;
    // No start: counted, never shown.
    planner.AddAppointment(Make(CivilTime(), Civil(2024, 5, 15, 10), u"No start"), true);
    // No end, and an end before the start: shown at the start.
    planner.AddAppointment(Make(Civil(2024, 5, 15, 10), CivilTime(), u"No end"), true);
    planner.AddAppointment(Make(Civil(2024, 5, 16, 10), Civil(2024, 5, 16, 8), u"Backwards"), true);
    // A damaged date spanning centuries is shown on every day without costing a day's entry each.
    planner.AddAppointment(Make(Civil(1601, 1, 1), Civil(9999, 12, 31), u"Damaged"), true);

    EXPECT_EQ(planner.AppointmentCount(), 4);
    EXPECT_TRUE(DrawnOf(planner, 0).empty());
    EXPECT_EQ(DaysDrawn(planner, 1), std::set<QDate>({QDate(2024, 5, 15)}));
    EXPECT_EQ(DaysDrawn(planner, 2), std::set<QDate>({QDate(2024, 5, 16)}));
    EXPECT_EQ(DaysDrawn(planner, 3).size(), 7u);
    EXPECT_EQ(planner.AppointmentsOnDay(QDate(1900, 6, 1)), (std::vector<int>{3}));
    EXPECT_GT(DrawnOf(planner, 1)[0].rect.height(), 4);
}

TEST(PlannerWidget, RemoveAllAppointmentsEmptiesTheCalendar) {
    PlannerFixture f(View::Month);
    CPlannerWidget& planner = f.planner;
    for (int day = 1; day <= 3; ++day) {
        planner.AddAppointment(Make(Civil(2024, 5, day, 9), Civil(2024, 5, day, 10), u"x"), true);
    }
    planner.AddAppointment(Make(Civil(1601, 1, 1), Civil(9999, 1, 1), u"long"), true);
    ASSERT_EQ(planner.DrawnAppointments().size(), 3u + 35u);

    planner.RemoveAllAppointments(true);
    EXPECT_EQ(planner.AppointmentCount(), 0);
    EXPECT_TRUE(planner.DrawnAppointments().empty());
    EXPECT_TRUE(planner.AppointmentsOnDay(QDate(2024, 5, 1)).empty());
    EXPECT_TRUE(planner.AppointmentsOnDay(QDate(2000, 5, 1)).empty());

    planner.AddAppointment(Make(Civil(2024, 5, 2, 9), Civil(2024, 5, 2, 10), u"again"), false);
    EXPECT_EQ(planner.AppointmentCount(), 1);
    EXPECT_EQ(planner.AppointmentText(0), QStringLiteral("again"));
    EXPECT_EQ(DaysDrawn(planner, 0), std::set<QDate>({QDate(2024, 5, 2)}));
}

TEST(PlannerWidget, ManyAppointmentsAreAllFoundOnTheirDays) {
    CPlannerWidget planner;
    planner.resize(900, 700);
    planner.SetDate(Civil(2024, 5, 15), true);
    std::mt19937 random(42);
    std::map<QDate, int> expectedPerDay;
    std::vector<std::pair<QDate, QDate>> spans;
    const QDate base(2024, 1, 1);
    for (int i = 0; i < 6000; ++i) {
        const QDate day = base.addDays(static_cast<int>(random() % 366));
        const int hour = static_cast<int>(random() % 24);
        const int minutes = 15 + static_cast<int>(random() % (3 * 24 * 60));  // up to three days
        const QDateTime start(day, QTime(hour, 0));
        const QDateTime end = start.addSecs(60LL * minutes);
        planner.AddAppointment(
            Make(Civil(day.year(), day.month(), day.day(), hour),
                 Civil(end.date().year(), end.date().month(), end.date().day(), end.time().hour(),
                       end.time().minute()),
                 u"Appointment " + QString::number(i).toStdU16String(), 10 + 7000u * i),
            false);
        const QDate last = end.time() == QTime(0, 0) ? end.date().addDays(-1) : end.date();
        for (QDate d = day; d <= last; d = d.addDays(1)) ++expectedPerDay[d];
    }
    // Three hundred on one day.
    for (int i = 0; i < 300; ++i) {
        planner.AddAppointment(
            Make(Civil(2024, 5, 15, 8 + i % 9), Civil(2024, 5, 15, 9 + i % 9), u"Busy"), false);
        ++expectedPerDay[QDate(2024, 5, 15)];
    }
    ASSERT_EQ(planner.AppointmentCount(), 6300);
    for (QDate d = base.addDays(-1); d <= QDate(2025, 1, 5); d = d.addDays(1)) {
        ASSERT_EQ(static_cast<int>(planner.AppointmentsOnDay(d).size()), expectedPerDay[d])
            << d.toString(Qt::ISODate).toStdString();
    }

    // The month shows what fits in each cell and counts the rest.
    planner.SetView(View::Month);
    int onVisibleDays = 0;
    for (QDate d = planner.FirstVisibleDate(); d <= planner.LastVisibleDate(); d = d.addDays(1)) {
        onVisibleDays += expectedPerDay[d];
    }
    EXPECT_EQ(
        static_cast<int>(planner.DrawnAppointments().size()) + planner.HiddenAppointmentCount(),
        onVisibleDays);
    EXPECT_GT(planner.HiddenAppointmentCount(), 0);
    EXPECT_FALSE(planner.grab().isNull());

    // The busy day in the day view: every short appointment of the visible hours is drawn
    // inside the day's column.
    planner.SetView(View::Day);
    planner.resize(900, 1300);
    const QRect column = planner.DayRect(QDate(2024, 5, 15));
    int drawnShort = 0;
    for (const auto& drawn : planner.DrawnAppointments()) {
        EXPECT_TRUE(HorizontallyInside(drawn.rect, column));
        if (drawn.firstDay == drawn.lastDay) ++drawnShort;
    }
    EXPECT_GE(drawnShort, 300);
    EXPECT_FALSE(planner.grab().isNull());
}

TEST(PlannerWidget, PaintsAtTinySizes) {
    const View views[] = {View::Day, View::WorkWeek, View::Week, View::Month};
    const QSize sizes[] = {QSize(0, 0), QSize(1, 1), QSize(30, 20), QSize(120, 60)};
    for (View view : views) {
        for (const QSize& size : sizes) {
            PlannerFixture f(view, size);
            f.planner.AddAppointment(Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10), u"Tiny"),
                                     true);
            f.planner.AddAppointment(Make(Civil(2024, 5, 14, 9), Civil(2024, 5, 17, 10), u"Long"),
                                     true);
            const QPixmap picture = f.planner.grab();
            EXPECT_EQ(picture.size(), size);
            for (const auto& drawn : f.planner.DrawnAppointments()) {
                EXPECT_GE(drawn.index, 0);
                EXPECT_LT(drawn.index, 2);
            }
        }
    }
}

TEST(PlannerWidget, ScreenshotOfEachView) {
    struct Shot {
        View view;
        QSize size;
        const char* file;
    };
    const Shot shots[] = {{View::Day, QSize(820, 560), "planner_day.png"},
                          {View::WorkWeek, QSize(820, 560), "planner_work_week.png"},
                          {View::Week, QSize(820, 560), "planner_week.png"},
                          {View::Month, QSize(820, 560), "planner_month.png"},
                          // The planner shares the pane with the grid: half a small window.
                          {View::Week, QSize(380, 260), "planner_week_small.png"},
                          {View::Month, QSize(380, 260), "planner_month_small.png"}};
    for (const auto& [view, size, file] : shots) {
        PlannerFixture f(view, size);
        CPlannerWidget& planner = f.planner;
        uint32_t color = 10;
        auto add = [&](CivilTime start, CivilTime end, const std::u16string& text) {
            planner.AddAppointment(Make(start, end, text, color), true);
            color += 7000 * 97;  // spreads the store's colour sequence for a livelier picture
        };
        add(Civil(2024, 5, 13, 9), Civil(2024, 5, 13, 10, 30), u"Weekly planning meeting");
        add(Civil(2024, 5, 14, 8), Civil(2024, 5, 14, 9), u"Breakfast with the auditors");
        add(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 11), u"Mailbox migration review");
        add(Civil(2024, 5, 15, 10), Civil(2024, 5, 15, 12), u"Call with Exchange team");
        add(Civil(2024, 5, 15, 13), Civil(2024, 5, 15, 14), u"Lunch");
        add(Civil(2024, 5, 16, 0), Civil(2024, 5, 18, 0), u"Offsite workshop, Berlin");
        add(Civil(2024, 5, 17, 15), Civil(2024, 5, 17, 16, 30), u"Quarterly report deadline");
        add(Civil(2024, 5, 2, 14), Civil(2024, 5, 2, 15), u"Dentist");
        add(Civil(2024, 5, 31, 16), Civil(2024, 6, 1, 2), u"Release night");
        const QString path = ScreenshotPath(QString::fromLatin1(file));
        const QPixmap picture = planner.grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }
}
