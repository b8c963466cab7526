/*
 * Turns FILETIME tick counts into the texts shown for item dates: a local date-time as "Day
 * MM/DD/YYYY HH:MM AM/PM", or its decimal tick count when numeric is asked. The day-before and
 * day-after texts shift the local date-time by whole days of ticks before formatting. An end date
 * is shown only when it falls after the start. Each failed conversion gives an empty text, and a
 * decimal tick text can be parsed back into a local date-time with a validity flag.
 */
#include "store/item_dates.h"

#include <cstdio>
#include <limits>

namespace {

// 86,400 seconds a day times 10,000,000 hundred-nanosecond FILETIME ticks a second.
constexpr int64_t kTicksPerDay = 864'000'000'000;

// The local date-time of a FILETIME; false for a negative or unconvertible value.
bool LocalDateTime(int64_t fileTime, CivilTime* out) {
    if (fileTime < 0) return false;
    return FileTimeToLocalCivil(static_cast<uint64_t>(fileTime), out);
}

// Calendar arithmetic on a local date-time: whole days added or taken away.
bool AddDays(const CivilTime& time, int days, CivilTime* out) {
    uint64_t ticks = 0;
    if (!CivilToFileTime(time, &ticks)) return false;
    // A shift that lands before tick 0, such as one day back from 500,000,000,000 ticks, gives
    // false and so an empty text.
    const int64_t shifted = static_cast<int64_t>(ticks) + days * kTicksPerDay;
    if (shifted < 0) return false;
    return FileTimeToCivil(static_cast<uint64_t>(shifted), out);
}

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

std::u16string NumberText(int64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return Ascii(buffer);
}

std::u16string DateOrNumber(const CivilTime& time, bool numeric) {
    // In numeric form the date-time goes back to ticks and is written as decimal digits, or as 0
    // when it cannot be converted.
    return numeric ? NumberText(DateToFileTime(time)) : FormatDateText(time);
}

std::u16string ShiftedDate(int64_t fileTime, int days, bool numeric) {
    CivilTime local;
    CivilTime shifted;
    if (!LocalDateTime(fileTime, &local) || !AddDays(local, days, &shifted)) return {};
    return DateOrNumber(shifted, numeric);
}

}  // namespace

std::u16string FormatDateText(const CivilTime& time) {
    static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // A year of 1900 or earlier, or a weekday outside 0 to 6 (it indexes kDays), gives an empty
    // text.
    if (time.year <= 1900 || time.dayOfWeek < 0 || time.dayOfWeek > 6) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %02d/%02d/%04d %02d:%02d %s", kDays[time.dayOfWeek],
                  time.month, time.day, time.year, time.hour, time.minute,
                  time.hour < 12 ? "AM" : "PM");
    return Ascii(buffer);
}

std::u16string FormatDayBefore(int64_t fileTime, bool numeric) {
    return ShiftedDate(fileTime, -1, numeric);
}

std::u16string FormatDayAfter(int64_t fileTime, bool numeric) {
    return ShiftedDate(fileTime, 1, numeric);
}

std::u16string FormatEndDate(int64_t first, int64_t second, bool numeric) {
    CivilTime a;
    CivilTime b;
    if (!LocalDateTime(first, &a) || !LocalDateTime(second, &b)) return {};
    if (a.year <= 1900 || b.year <= 1900) return {};
    // An equal or earlier second time gives an empty text, so only an end that comes later is
    // shown.
    if (DateToFileTime(a) >= DateToFileTime(b)) return {};
    return DateOrNumber(b, numeric);
}

int64_t DateToFileTime(const CivilTime& time) {
    uint64_t ticks = 0;
    // Ticks above the int64 range give 0, the same as a failed conversion.
    if (!CivilToFileTime(time, &ticks) || ticks > uint64_t{std::numeric_limits<int64_t>::max()})
        return 0;
    return static_cast<int64_t>(ticks);
}

CivilTime ParseFileTimeText(std::u16string_view text, bool* valid) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    uint64_t magnitude = 0;
    constexpr uint64_t kLimit = uint64_t{std::numeric_limits<int64_t>::max()};
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (magnitude > kLimit) continue;  // already out of range
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - u'0');
    }
    CivilTime out;
    // A minus sign is accepted only with zero: "-0" gives tick 0, while "-5" is invalid. Text
    // after the digits is ignored, so "12abc" reads as 12.
    const bool ok = (!negative || magnitude == 0) && magnitude <= kLimit &&
                    FileTimeToLocalCivil(magnitude, &out);
    if (!ok) out = CivilTime{};
    if (valid) *valid = ok;
    return out;
}
