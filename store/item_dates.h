// Date texts and FILETIME numbers of the item list, its appointments and the preview.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/local_time.h"

// "%a %m/%d/%Y %H:%M %p" in the C locale ("Sat 05/14/2011 15:30 PM"); the empty text for a date
// of the year 1900 or earlier.
std::u16string FormatDateText(const CivilTime& time);

// The local date-time of a FILETIME (taken as UTC) minus or plus one day: its date text, or with
// `numeric` its number form (see DateToFileTime) in decimal. Empty when the value is no date.
std::u16string FormatDayBefore(int64_t fileTime, bool numeric);
std::u16string FormatDayAfter(int64_t fileTime, bool numeric);

// The date text (or number form) of `second` when both values are dates after 1900 and `first`
// lies before `second`; else the empty text.
std::u16string FormatEndDate(int64_t first, int64_t second, bool numeric);

// A calendar date-time taken as if it were UTC, as a FILETIME; 0 when it does not convert.
int64_t DateToFileTime(const CivilTime& time);

// The text's leading signed decimal number (0 when there is none) taken as a FILETIME and
// converted to local time. `valid` (when given) tells whether that conversion succeeded.
CivilTime ParseFileTimeText(std::u16string_view text, bool* valid = nullptr);
