// A calendar time built from its fields, for tests.
#pragma once

#include "platform/local_time.h"

inline CivilTime Civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int milliseconds = 0) {
    CivilTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.milliseconds = milliseconds;
    return t;
}
