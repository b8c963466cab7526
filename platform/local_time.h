// FILETIME values and local calendar time, under the process's time zone (TZ).
#pragma once

#include <cstdint>

// A calendar date and time, as the system's date-time structures hold it.
struct CivilTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    int dayOfWeek = 0;  // 0 = Sunday
};

// FILETIME: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
// Converts a FILETIME taken as UTC to the local calendar time. False when the value does not
// convert or the year lies above 9999.
bool FileTimeToLocalCivil(uint64_t fileTime, CivilTime* out);

// Converts a FILETIME to calendar time without any time-zone conversion. False as above.
bool FileTimeToCivil(uint64_t fileTime, CivilTime* out);

// Converts a calendar time to a FILETIME without any time-zone conversion (the calendar fields
// are taken as UTC). False when a field is out of range or the year lies outside 1601..30827.
bool CivilToFileTime(const CivilTime& time, uint64_t* out);
