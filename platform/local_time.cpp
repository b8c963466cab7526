/*
 * Converts between FILETIME tick counts and calendar fields by way of Unix seconds. SplitFileTime
 * turns ticks into seconds since 1970 plus milliseconds, and FromUnixSeconds splits those seconds
 * into a date via CivilFromDays and a time of day. CivilToFileTime checks every field and runs the
 * other way through DaysFromCivil. The local variant first shifts the seconds by the zone offset
 * that localtime_r reports for that instant.
 */
#include "platform/local_time.h"

#include <ctime>

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so the leap day ends a year; an era is 400 years or 146097
    // days, and 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01: y becomes
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
    // Inverse of DaysFromCivil: shifts day 0 to 0000-03-01, finds the era and the year within it,
    // then the March-based month mp, which maps back to 1..12 with January and February counted in
    // the next year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

bool FromUnixSeconds(int64_t seconds, int milliseconds, CivilTime* out) {
    int64_t days = seconds / 86400;
    int64_t rem = seconds % 86400;
    // Floors a negative remainder so times before 1970 still get a time of day in 0..86399; -1
    // second gives day -1 at 23:59:59.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    CivilTime t;
    CivilFromDays(days, &t.year, &t.month, &t.day);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    t.milliseconds = milliseconds;
    // In C++, % keeps the sign, so the +11 keeps the result non-negative: day 0 gives 4
    // (Thursday), day -1 gives 3.
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    if (t.year > 9999 || t.year < 1601) return false;
    *out = t;
    return true;
}

// A FILETIME as Unix seconds and the milliseconds of that second; false above the signed range.
bool SplitFileTime(uint64_t fileTime, int64_t* seconds, int* milliseconds) {
    if (fileTime > 0x7FFF'FFFF'FFFF'FFFFULL) return false;
    // Example: 116444736000000000 ticks give 0 seconds, the Unix epoch, and 0 milliseconds.
    const auto ticks = static_cast<int64_t>(fileTime);
    *seconds = ticks / kTicksPerSecond - kUnixEpochSeconds;
    *milliseconds = static_cast<int>(ticks % kTicksPerSecond / 10'000);
    return true;
}

}  // namespace

bool FileTimeToCivil(uint64_t fileTime, CivilTime* out) {
    int64_t seconds = 0;
    int ms = 0;
    return SplitFileTime(fileTime, &seconds, &ms) && FromUnixSeconds(seconds, ms, out);
}

bool FileTimeToLocalCivil(uint64_t fileTime, CivilTime* out) {
    int64_t seconds = 0;
    int ms = 0;
    if (!SplitFileTime(fileTime, &seconds, &ms)) return false;
    // The zone's offset at that instant, from the C library (TZ of the process).
    const auto t = static_cast<time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return false;
    // tm_gmtoff is the offset east of UTC in seconds, so adding it to the UTC seconds yields local
    // wall-clock seconds.
    return FromUnixSeconds(seconds + local.tm_gmtoff, ms, out);
}

bool CivilToFileTime(const CivilTime& time, uint64_t* out) {
    static constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12) return false;
    const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
    const int monthDays = kDaysInMonth[time.month - 1] + (time.month == 2 && leap ? 1 : 0);
    if (time.day < 1 || time.day > monthDays || time.hour < 0 || time.hour > 23 ||
        time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59 ||
        time.milliseconds < 0 || time.milliseconds > 999)
        return false;
    const int64_t days = DaysFromCivil(time.year, static_cast<unsigned>(time.month),
                                       static_cast<unsigned>(time.day));
    const int64_t seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
    *out = static_cast<uint64_t>((seconds + kUnixEpochSeconds) * kTicksPerSecond +
                                 int64_t{time.milliseconds} * 10'000);
    return true;
}
