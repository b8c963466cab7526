// The planner's model without a window: calendar times on the continuous clock, appointments as
// they are kept, the index of the days they touch, and the days a view shows.
#include "app/planner/planner_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "tests/support/civil_time.h"

namespace {

// Every appointment gets the same description, so the cases differ only in their times and the
// all-day flag.
Appointment Make(const CivilTime& start, const CivilTime& end, bool allDay = false) {
    Appointment appointment;
    appointment.start = start;
    appointment.end = end;
    appointment.description = u"Appointment";
    appointment.allDay = allDay;
    return appointment;
}

// Seconds on the model's clock as these tests expect them: the Julian day times kSecondsPerDay
// plus the time of day, so 9:30 on a day is that day's start plus 9 hours and 30 minutes.
int64_t Clock(QDate day, int hour = 0, int minute = 0) {
    return day.toJulianDay() * kSecondsPerDay + hour * kSecondsPerHour + minute * 60;
}

}  // namespace

// ToClockSeconds reports whether the calendar time is a real date and time from year 1 to 9999; a
// second of 60 is accepted and counted as 59, while any field out of range, or all fields zero, is
// refused.
TEST(PlannerModel, CalendarTimesOnTheClock) {
    struct Case {
        const char* what;
        CivilTime time;
        bool valid;
        int64_t seconds;
    };
    const Case cases[] = {
        {"a time of day", Civil(2024, 5, 15, 9, 30, 15), true,
         Clock(QDate(2024, 5, 15), 9, 30) + 15},
        {"midnight", Civil(2024, 5, 15), true, Clock(QDate(2024, 5, 15))},
        {"a leap day", Civil(2024, 2, 29, 23, 59), true, Clock(QDate(2024, 2, 29), 23, 59)},
        {"a leap second is the second before", Civil(2016, 12, 31, 23, 59, 60), true,
         Clock(QDate(2016, 12, 31), 23, 59) + 59},
        {"the first year", Civil(1, 1, 1), true, Clock(QDate(1, 1, 1))},
        {"the last year", Civil(9999, 12, 31, 23, 59, 59), true,
         Clock(QDate(9999, 12, 31), 23, 59) + 59},
        {"all zero", CivilTime(), false, 0},
        {"beyond the years", Civil(10000, 1, 1), false, 0},
        {"no such day", Civil(2023, 2, 29), false, 0},
        {"no such month", Civil(2024, 13, 1), false, 0},
        {"no such hour", Civil(2024, 5, 15, 24), false, 0},
        {"no such minute", Civil(2024, 5, 15, 9, 60), false, 0},
        {"no such second", Civil(2024, 5, 15, 9, 0, 61), false, 0},
        {"a negative hour", Civil(2024, 5, 15, -1), false, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a call which reports success without writing the seconds shows up
        // as a mismatch.
        int64_t seconds = -1;
        EXPECT_EQ(ToClockSeconds(c.time, &seconds), c.valid) << c.what;
        // Only valid times have their seconds checked; what a refused call leaves in the output is
        // not fixed here.
        if (c.valid) {
            EXPECT_EQ(seconds, c.seconds) << c.what;
        }
    }
}

// DayOfClock gives the day a clock second falls in. LastDayOfSpan gives the last day a span
// covers: an end exactly at midnight stays on the day before, and an end at or before the start
// stays on the start's day.
TEST(PlannerModel, DaysOfASpan) {
    const QDate day(2024, 5, 15);
    const int64_t julian = day.toJulianDay();
    struct Case {
        const char* what;
        int64_t start;
        int64_t end;
        int64_t firstDay;
        int64_t lastDay;
    };
    const Case cases[] = {
        {"within the day", Clock(day, 9), Clock(day, 10), julian, julian},
        {"without length", Clock(day, 9), Clock(day, 9), julian, julian},
        {"ending before its start", Clock(day, 9), Clock(day, 8), julian, julian},
        {"ending at midnight", Clock(day, 20), Clock(day.addDays(1)), julian, julian},
        {"one second past midnight", Clock(day, 20), Clock(day.addDays(1)) + 1, julian, julian + 1},
        {"the whole day", Clock(day), Clock(day.addDays(1)), julian, julian},
        {"three days", Clock(day, 9), Clock(day.addDays(2), 18), julian, julian + 2},
        // Before the clock's day 0 days still begin at midnight.
        {"before day zero", -1, -1, -1, -1},
        {"across day zero", -kSecondsPerDay, 1, -1, 0},
    };
    // The first day comes from the start alone, the last from both ends.
    for (const Case& c : cases) {
        EXPECT_EQ(DayOfClock(c.start), c.firstDay) << c.what;
        EXPECT_EQ(LastDayOfSpan(c.start, c.end), c.lastDay) << c.what;
    }
}

// Add converts each appointment to clock seconds. A missing end, or one before the start,
// collapses to the start, and a missing start makes it invalid. All-day ones widen to whole days
// from the start's midnight. InBand holds for spans of a full day or more and for all-day ones.
TEST(PlannerModel, AppointmentsAreKeptAsShown) {
    const QDate day(2024, 5, 15);
    struct Case {
        const char* what;
        Appointment appointment;
        bool valid;
        int64_t start;
        int64_t end;
        bool inBand;
    };
    const Case cases[] = {
        {"an hour", Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10)), true, Clock(day, 9),
         Clock(day, 10), false},
        {"no end: at its start", Make(Civil(2024, 5, 15, 9), CivilTime()), true, Clock(day, 9),
         Clock(day, 9), false},
        {"an end before the start: at its start",
         Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 8)), true, Clock(day, 9), Clock(day, 9),
         false},
        {"no start: never shown", Make(CivilTime(), Civil(2024, 5, 15, 10)), false, 0, 0, false},
        {"a day long", Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 16, 9)), true, Clock(day, 9),
         Clock(day.addDays(1), 9), true},
        {"just under a day", Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 16, 8, 59)), true,
         Clock(day, 9), Clock(day.addDays(1), 8, 59), false},
        // All-day appointments cover whole days, at least one.
        {"all day within the day", Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10), true), true,
         Clock(day), Clock(day.addDays(1)), true},
        {"all day without end", Make(Civil(2024, 5, 15), CivilTime(), true), true, Clock(day),
         Clock(day.addDays(1)), true},
        {"all day, two days to midnight", Make(Civil(2024, 5, 15), Civil(2024, 5, 17), true), true,
         Clock(day), Clock(day.addDays(2)), true},
        {"all day, into a third day", Make(Civil(2024, 5, 15, 12), Civil(2024, 5, 17, 1), true),
         true, Clock(day), Clock(day.addDays(3)), true},
    };
    // A fresh model for each case, so every appointment is expected at index 0.
    for (const Case& c : cases) {
        CPlannerModel model;
        const int index = model.Add(c.appointment);
        ASSERT_EQ(index, 0) << c.what;
        const PlannerAppointment& kept = model.At(index);
        EXPECT_EQ(kept.valid, c.valid) << c.what;
        EXPECT_EQ(kept.allDay, c.appointment.allDay) << c.what;
        // For an invalid appointment only the flags are checked, not its times.
        if (!c.valid) continue;
        EXPECT_EQ(kept.start, c.start) << c.what;
        EXPECT_EQ(kept.end, c.end) << c.what;
        EXPECT_EQ(kept.InBand(), c.inBand) << c.what;
    }

    // The background color is read with red in the low byte: 0x00804020 gives red 0x20, green 0x40
    // and blue 0x80.
    CPlannerModel model;
    Appointment described = Make(Civil(2024, 5, 15, 9), Civil(2024, 5, 15, 10));
    described.description = u"Budget meeting";
    described.backgroundColor = 0x00804020;
    model.Add(described);
    EXPECT_EQ(model.At(0).text, QStringLiteral("Budget meeting"));
    EXPECT_EQ(model.At(0).color, QColor(0x20, 0x40, 0x80));
}

// Appointments up to 62 days long are entered under each of their days, longer ones are kept
// apart and scanned: both are found on exactly their days.
TEST(PlannerModel, AppointmentsAreFoundOnTheDaysTheyTouch) {
    const QDate first(2024, 3, 1);
    CPlannerModel model;
    // Lengths on both sides of that limit, each from 1 March at 10 to its last day at 11, so both
    // ways of keeping them are reached.
    const int lengths[] = {1, 2, 61, 62, 63, 64, 400};
    for (int days : lengths) {
        const QDate last = first.addDays(days - 1);
        model.Add(Make(Civil(first.year(), first.month(), first.day(), 10),
                       Civil(last.year(), last.month(), last.day(), 11)));
    }
    for (int i = 0; i < static_cast<int>(std::size(lengths)); ++i) {
        const QDate last = first.addDays(lengths[i] - 1);
        // The first, last and middle days must each list the appointment exactly once, so no day
        // counts it twice.
        for (QDate day : {first, last, first.addDays(lengths[i] / 2)}) {
            const std::vector<int> found = model.AppointmentsOnDay(day);
            EXPECT_TRUE(std::count(found.begin(), found.end(), i) == 1)
                << lengths[i] << " days, on " << day.toString(Qt::ISODate).toStdString();
        }
        // The day before and the day after must not list it.
        for (QDate day : {first.addDays(-1), last.addDays(1)}) {
            const std::vector<int> found = model.AppointmentsOnDay(day);
            EXPECT_TRUE(std::count(found.begin(), found.end(), i) == 0)
                << lengths[i] << " days, on " << day.toString(Qt::ISODate).toStdString();
        }
    }
    // In the order of adding, whichever way each was kept.
    EXPECT_EQ(model.AppointmentsOnDay(first), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // A damaged date spanning the calendar: on every day, at no cost per day.
    model.Add(Make(Civil(1601, 1, 1), Civil(9999, 12, 31)));
    // Without a usable start: counted, on no day.
    model.Add(Make(CivilTime(), Civil(2024, 3, 1, 11)));
    // Nine were added, including the one without a start.
    EXPECT_EQ(model.Count(), 9);
    // In 1700 only the calendar-wide appointment is found.
    EXPECT_EQ(model.AppointmentsOnDay(QDate(1700, 6, 1)), (std::vector<int>{7}));
    // On 1 March: the seven, plus the calendar-wide one; the one without a start is on no day.
    EXPECT_EQ(model.AppointmentsOnDay(first).size(), 8u);
    // An invalid date finds nothing, not even the calendar-wide appointment.
    EXPECT_TRUE(model.AppointmentsOnDay(QDate()).empty());

    // The vector starts with one entry, so a size of nine means the eight found were appended
    // after it rather than replacing it.
    std::vector<int> collected = {99};
    model.CollectOnDay(first.toJulianDay(), &collected);
    EXPECT_EQ(collected.size(), 9u) << "appends to what the vector held";

    // Clear empties both the per-day entries and the scanned list, and the next index is 0 again.
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_TRUE(model.AppointmentsOnDay(first).empty());
    EXPECT_TRUE(model.AppointmentsOnDay(QDate(1700, 6, 1)).empty());
    EXPECT_EQ(model.Add(Make(Civil(2024, 3, 1, 9), Civil(2024, 3, 1, 10))), 0);
    EXPECT_EQ(model.AppointmentsOnDay(first), (std::vector<int>{0}));
}

// A new model shows the week of today. SetDate moves only to a real date, and the view decides
// which dates around it are shown.
TEST(PlannerModel, TheViewAndTheDateChooseTheDaysShown) {
    CPlannerModel model;
    EXPECT_EQ(model.View(), PlannerView::Week);
    EXPECT_EQ(model.Date(), QDate::currentDate());

    // A time late in the day moves to that day; a time that is no date keeps the calendar.
    EXPECT_TRUE(model.SetDate(Civil(2024, 5, 15, 23, 59, 59)));
    EXPECT_EQ(model.Date(), QDate(2024, 5, 15));
    // 30 February is refused, and the date stays as it was.
    EXPECT_FALSE(model.SetDate(Civil(2024, 2, 30)));
    EXPECT_EQ(model.Date(), QDate(2024, 5, 15));
    // The week runs Monday to Sunday: Wednesday 15 May gives 13 to 19 May.
    EXPECT_EQ(model.FirstVisibleDate(), QDate(2024, 5, 13));
    EXPECT_EQ(model.LastVisibleDate(), QDate(2024, 5, 19));

    // This one ends exactly at Monday midnight, so it covers Sunday only and falls outside the
    // week; the next one ends a minute later and reaches Monday.
    const int sundayNight = model.Add(Make(Civil(2024, 5, 12, 22), Civil(2024, 5, 13, 0)));
    const int intoMonday = model.Add(Make(Civil(2024, 5, 12, 22), Civil(2024, 5, 13, 0, 1)));
    const int sunday = model.Add(Make(Civil(2024, 5, 19, 22), Civil(2024, 5, 19, 23)));
    const int nextMonday = model.Add(Make(Civil(2024, 5, 20, 0), Civil(2024, 5, 20, 1)));
    const int friday = model.Add(Make(Civil(2024, 5, 17, 8), Civil(2024, 5, 17, 9)));
    // Without a start it is never shown in any view.
    const int unusable = model.Add(Make(CivilTime(), Civil(2024, 5, 15, 9)));
    const int spanning = model.Add(Make(Civil(2024, 1, 1), Civil(2024, 12, 31)));
    struct Case {
        PlannerView view;
        std::vector<int> visible;
    };
    // The work week drops Sunday. The day view keeps only what covers 15 May. The month grid, from
    // 29 April, also takes in 12 and 20 May.
    const Case cases[] = {
        {PlannerView::Week, {intoMonday, sunday, friday, spanning}},
        {PlannerView::WorkWeek, {intoMonday, friday, spanning}},
        {PlannerView::Day, {spanning}},
        {PlannerView::Month, {sundayNight, intoMonday, sunday, nextMonday, friday, spanning}},
    };
    // SetView changes the days shown but keeps the date, so each case looks at the same
    // appointments.
    for (const Case& c : cases) {
        model.SetView(c.view);
        EXPECT_EQ(model.IsTimeView(), c.view != PlannerView::Month);
        std::vector<int> visible;
        for (int index = 0; index < model.Count(); ++index) {
            if (model.IsVisible(index)) visible.push_back(index);
        }
        EXPECT_EQ(visible, c.visible) << "view " << static_cast<int>(c.view);
    }
    EXPECT_FALSE(model.IsVisible(unusable));
}
