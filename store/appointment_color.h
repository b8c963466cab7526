// The background colours of the calendar's appointments, one after the other for the whole run.
#pragma once

#include <cstdint>

// The process-wide colour counter: 10 at start, never reset; the caller adds 7000 after taking a
// colour.
extern uint32_t AppointmentColorCounter;
inline constexpr uint32_t kAppointmentColorStep = 7000;

// The counter as a Windows colour value (0x00BBGGRR); a counter above 0xFFFFFF starts again at 30.
uint32_t NextAppointmentColor();
