/*
 * Tests the item date helpers and the appointment color counter under a time zone set by TzGuard.
 * A date is given as a file-time number and comes back either as "Ddd MM/DD/YYYY HH:MM AM/PM" text
 * or, in number form, as decimal digits. It is also parsed back from those digits. The color test
 * writes the shared global counter directly.
 */
#include "store/item_dates.h"

#include <gtest/gtest.h>

#include "store/appointment_color.h"
#include "tz_guard.h"

namespace {

// 2011-05-14 15:30:00 UTC.
constexpr int64_t kMay14 = 129498606000000000;
// One day and one hour in the file time's 100-nanosecond ticks: 86,400 s × 10^7 and 3,600 s ×
// 10^7.
constexpr int64_t kDay = 864000000000;
constexpr int64_t kHour = 36000000000;

// Decimal digits of v widened to UTF-16, the form the number variants return.
std::u16string Num(int64_t v) {
    std::u16string out;
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
    return out;
}

TEST(ItemDates, DayBeforeAndAfterUnderUtc) {
    TzGuard tz("UTC");
    EXPECT_EQ(FormatDayBefore(kMay14, false), u"Fri 05/13/2011 15:30 PM");
    EXPECT_EQ(FormatDayAfter(kMay14, false), u"Sun 05/15/2011 15:30 PM");
    EXPECT_EQ(FormatDayBefore(kMay14, true), Num(kMay14 - kDay));
    EXPECT_EQ(FormatDayAfter(kMay14, true), Num(kMay14 + kDay));
    // A negative file time yields empty text in both forms.
    EXPECT_EQ(FormatDayAfter(-1, false), u"");
    EXPECT_EQ(FormatDayAfter(-1, true), u"");
}

TEST(ItemDates, NumberFormIsLocalTimeTakenAsUtc) {
    // Two hours ahead of UTC in May (central European summer time).
    TzGuard tz("Europe/Berlin");
    EXPECT_EQ(FormatDayAfter(kMay14, false), u"Sun 05/15/2011 17:30 PM");
    EXPECT_EQ(FormatDayAfter(kMay14, true), Num(kMay14 + kDay + 2 * kHour));
    bool valid = false;
    const CivilTime parsed = ParseFileTimeText(Num(kMay14 + kDay + 2 * kHour), &valid);
    EXPECT_TRUE(valid);
    // Parsing converts to local time once more: off by the zone's offset.
    EXPECT_EQ(parsed.day, 15);
    EXPECT_EQ(parsed.hour, 19);
}

TEST(ItemDates, EndDateOnlyWhenLater) {
    TzGuard tz("UTC");
    EXPECT_EQ(FormatEndDate(kMay14, kMay14 + kHour, false), u"Sat 05/14/2011 16:30 PM");
    EXPECT_EQ(FormatEndDate(kMay14, kMay14 + kHour, true), Num(kMay14 + kHour));
    EXPECT_EQ(FormatEndDate(kMay14, kMay14, false), u"");
    EXPECT_EQ(FormatEndDate(kMay14 + kHour, kMay14, false), u"");
    // 1900 or earlier is no date here.
    EXPECT_EQ(FormatEndDate(0, kMay14, false), u"");
}

TEST(ItemDates, DateTextForms) {
    CivilTime t;
    t.year = 1901;
    t.month = 1;
    t.day = 1;
    // Day of week 2 prints as Tue and 6 as Sat, so the count starts from Sunday at 0.
    t.dayOfWeek = 2;
    EXPECT_EQ(FormatDateText(t), u"Tue 01/01/1901 00:00 AM");
    t.year = 1900;
    EXPECT_EQ(FormatDateText(t), u"");
    EXPECT_EQ(DateToFileTime(CivilTime{}), 0);
    CivilTime may{2011, 5, 14, 15, 30, 0, 0, 6};
    EXPECT_EQ(DateToFileTime(may), kMay14);
}

TEST(ItemDates, ParseFileTimeText) {
    TzGuard tz("UTC");
    bool valid = false;
    // Text after the digits is ignored: the result is still valid and reads 2011, 15:00.
    CivilTime t = ParseFileTimeText(Num(kMay14) + u"xyz", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(t.year, 2011);
    EXPECT_EQ(t.hour, 15);
    t = ParseFileTimeText(u"", &valid);  // no digits: FILETIME 0
    EXPECT_TRUE(valid);
    EXPECT_EQ(t.year, 1601);
    // A minus sign, or a number too large for a file time, marks the text invalid.
    ParseFileTimeText(u"-5", &valid);
    EXPECT_FALSE(valid);
    ParseFileTimeText(u"99999999999999999999999", &valid);
    EXPECT_FALSE(valid);
}

TEST(AppointmentColor, SequenceAndWrap) {
    // The counter is global, so it is saved here and restored at the end. The test adds the step
    // itself before each call. Going from 10 to 7010 makes the step 7000. Once the counter passes
    // 0xFFFFFF, the next color is 30 and then 7030.
    const uint32_t saved = AppointmentColorCounter;
    AppointmentColorCounter = 10;
    EXPECT_EQ(NextAppointmentColor(), 10u);
    AppointmentColorCounter += kAppointmentColorStep;
    EXPECT_EQ(NextAppointmentColor(), 7010u);
    AppointmentColorCounter = 0xFFFFFF;
    EXPECT_EQ(NextAppointmentColor(), 0xFFFFFFu);
    AppointmentColorCounter += kAppointmentColorStep;
    EXPECT_EQ(NextAppointmentColor(), 30u);
    AppointmentColorCounter += kAppointmentColorStep;
    EXPECT_EQ(NextAppointmentColor(), 7030u);
    AppointmentColorCounter = saved;
}

}  // namespace
