/*
 * Formats a civil time as weekday, month/day/year and hour:minute with an AM/PM suffix.
 * FormatDateText gives the empty text for years up to 1900.
 */
#include "platform/date_text.h"

#include <cstdio>

#include "platform/text_codec.h"

std::u16string FormatDateText(const CivilTime& time) {
    if (time.year <= 1900) return {};
    return FormatDateTextAnyYear(time);
}

std::u16string FormatDateTextAnyYear(const CivilTime& time) {
    static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Guards the kDays index: a weekday outside 0 to 6 gives the empty text.
    if (time.dayOfWeek < 0 || time.dayOfWeek > 6) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %02d/%02d/%04d %02d:%02d %s", kDays[time.dayOfWeek],
                  time.month, time.day, time.year, time.hour, time.minute,
                  time.hour < 12 ? "AM" : "PM");
    return Utf8ToUtf16(buffer);
}
