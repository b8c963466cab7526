// The date text of the item list, the item columns and the preview.
#pragma once

#include <string>

#include "platform/local_time.h"

// "%a %m/%d/%Y %H:%M %p" in the C locale ("Sat 05/14/2011 15:30 PM"); the empty text for a date
// of the year 1900 or earlier.
std::u16string FormatDateText(const CivilTime& time);
// The same format for any year.
std::u16string FormatDateTextAnyYear(const CivilTime& time);
