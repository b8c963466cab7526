// FILETIME values and calendar time, in UTC and in zones with an offset.
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 2011-05-14 15:30 UTC, a Saturday.
constexpr uint64_t kMay2011 = 129498606000000000ULL;
// FILETIME counts 100-nanosecond ticks: 3600 s × 10,000,000 = 36,000,000,000 ticks per hour.
constexpr uint64_t kHour = 36000000000ULL;

class LocalTimeTest : public ::testing::Test {
  protected:
    // Saves TZ and switches to UTC0, so local conversions match UTC unless a test picks another
    // zone; TearDown restores or unsets TZ.
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) oldZone_ = old;
        UseZone("UTC0");
    }
    void TearDown() override {
        if (hadZone_) {
            setenv("TZ", oldZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // tzset makes the C library reread TZ after it is restored.
        tzset();
    }
    static void UseZone(const char* zone) {
        // The new TZ takes effect only after tzset rereads it.
        setenv("TZ", zone, 1);
        tzset();
    }

  private:
    bool hadZone_ = false;
    std::string oldZone_;
};

// Unset time fields default to zero, so Civil(2011, 5, 14) means midnight.
CivilTime Civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int ms = 0) {
    CivilTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.milliseconds = ms;
    return t;
}

// Compares every field except dayOfWeek, which the tests check separately where it matters.
void ExpectSameTime(const CivilTime& a, const CivilTime& b) {
    EXPECT_EQ(a.year, b.year);
    EXPECT_EQ(a.month, b.month);
    EXPECT_EQ(a.day, b.day);
    EXPECT_EQ(a.hour, b.hour);
    EXPECT_EQ(a.minute, b.minute);
    EXPECT_EQ(a.second, b.second);
    EXPECT_EQ(a.milliseconds, b.milliseconds);
}

}  // namespace

TEST_F(LocalTimeTest, CalendarTimesRoundTripThroughFileTimes) {
    // These cover the FILETIME epoch, the non-leap year 1900, the leap day of 2000 with
    // milliseconds, the Unix epoch, one second past the signed 32-bit time_t limit, and the last
    // representable millisecond.
    const CivilTime times[] = {Civil(1601, 1, 1),
                               Civil(1900, 2, 28, 23, 59, 59),
                               Civil(1900, 3, 1),
                               Civil(1970, 1, 1),
                               Civil(2000, 2, 29, 12, 0, 0, 500),
                               Civil(2011, 5, 14, 15, 30),
                               Civil(2038, 1, 19, 3, 14, 8),
                               Civil(9999, 12, 31, 23, 59, 59, 999)};
    for (const CivilTime& t : times) {
        SCOPED_TRACE(t.year);
        uint64_t fileTime = 0;
        ASSERT_TRUE(CivilToFileTime(t, &fileTime));
        CivilTime back;
        ASSERT_TRUE(FileTimeToCivil(fileTime, &back));
        ExpectSameTime(back, t);
        CivilTime local;
        ASSERT_TRUE(FileTimeToLocalCivil(fileTime, &local));  // UTC: no offset
        ExpectSameTime(local, t);
    }
}

TEST_F(LocalTimeTest, KnownInstantsAndWeekdays) {
    CivilTime t;
    ASSERT_TRUE(FileTimeToCivil(0, &t));
    ExpectSameTime(t, Civil(1601, 1, 1));
    // FILETIME 0 is 1601-01-01, a Monday; dayOfWeek counts from Sunday as 0.
    EXPECT_EQ(t.dayOfWeek, 1);  // Monday
    ASSERT_TRUE(FileTimeToCivil(kMay2011, &t));
    ExpectSameTime(t, Civil(2011, 5, 14, 15, 30));
    EXPECT_EQ(t.dayOfWeek, 6);  // Saturday
    uint64_t fileTime = 0;
    ASSERT_TRUE(CivilToFileTime(Civil(2011, 5, 14, 15, 30), &fileTime));
    EXPECT_EQ(fileTime, kMay2011);
}

TEST_F(LocalTimeTest, LocalTimeFollowsTheZoneAndItsDaylightRule) {
    struct Case {
        const char* zone;
        uint64_t fileTime;
        CivilTime local;
        int dayOfWeek;
    };
    // POSIX TZ offsets are hours west of UTC. EST5EDT is in daylight time in May (15:30 → 11:30)
    // but not on 30 November, 200 days later (15:30 → 10:30). XYZ-2 is two hours east (17:30).
    // XYZ-10 with +9 h is 00:30 UTC on Sunday the 15th, so 10:30 local. XYZ+11 with −15 h is 00:30
    // UTC on the 14th, so 13:30 on Friday the 13th.
    const Case cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", kMay2011, Civil(2011, 5, 14, 11, 30), 6},
        {"EST5EDT,M3.2.0,M11.1.0", kMay2011 + 200 * 24 * kHour, Civil(2011, 11, 30, 10, 30), 3},
        {"XYZ-2", kMay2011, Civil(2011, 5, 14, 17, 30), 6},
        {"XYZ-10", kMay2011 + 9 * kHour, Civil(2011, 5, 15, 10, 30), 0},
        {"XYZ+11", kMay2011 - 15 * kHour, Civil(2011, 5, 13, 13, 30), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        CivilTime t;
        ASSERT_TRUE(FileTimeToLocalCivil(c.fileTime, &t));
        ExpectSameTime(t, c.local);
        EXPECT_EQ(t.dayOfWeek, c.dayOfWeek);
    }
}

TEST_F(LocalTimeTest, OutOfRangeValuesDoNotConvert) {
    CivilTime t;
    uint64_t year10000 = 0;
    ASSERT_TRUE(CivilToFileTime(Civil(9999, 12, 31, 23, 59, 59, 999), &year10000));
    year10000 += 10000;  // one millisecond later
    EXPECT_FALSE(FileTimeToCivil(year10000, &t));
    EXPECT_FALSE(FileTimeToLocalCivil(year10000, &t));
    // Values with the top bit set lie far past year 9999 and are refused as well.
    EXPECT_FALSE(FileTimeToCivil(0x8000000000000000ULL, &t));
    EXPECT_FALSE(FileTimeToLocalCivil(0xFFFFFFFFFFFFFFFFULL, &t));
    // Five hours behind UTC, FILETIME 0 falls before 1601 locally, so the local conversion fails
    // even though the UTC one succeeds.
    UseZone("EST5");
    EXPECT_FALSE(FileTimeToLocalCivil(0, &t));  // local 1600-12-31

    uint64_t fileTime = 0;
    // Each entry puts one field just out of range. 1900 is divisible by 100 but not by 400, so it
    // has no 29 February; April has 30 days.
    const CivilTime bad[] = {Civil(1600, 12, 31),
                             Civil(2011, 13, 1),
                             Civil(1900, 2, 29),
                             Civil(2011, 4, 31),
                             Civil(2011, 5, 14, 24),
                             Civil(2011, 5, 14, 0, 60),
                             Civil(2011, 5, 14, 0, 0, 60),
                             Civil(2011, 5, 14, 0, 0, 0, 1000),
                             Civil(2011, 0, 1),
                             Civil(2011, 1, 0)};
    for (const CivilTime& c : bad) {
        EXPECT_FALSE(CivilToFileTime(c, &fileTime)) << c.year << "-" << c.month << "-" << c.day;
    }
}
