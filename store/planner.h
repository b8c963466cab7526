// The calendar beside the item list, as the store fills it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/local_time.h"

struct Appointment {
    CivilTime start;
    CivilTime end;
    std::u16string description;
    uint32_t backgroundColor = 0;  // a Windows colour value (0x00BBGGRR)
    bool allDay = false;
};

class IPlanner {
  public:
    virtual ~IPlanner() = default;

    virtual void AddAppointment(const Appointment& appointment, bool redraw) = 0;
    virtual void RemoveAllAppointments(bool redraw) = 0;
    // Moves the calendar to the given date.
    virtual void SetDate(const CivilTime& date, bool redraw) = 0;
};
