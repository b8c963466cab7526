/*
 * Returns the shared counter, first resetting it to 30 once above 0xFFFFFF.
 */
#include "store/appointment_color.h"

uint32_t AppointmentColorCounter = 10;

uint32_t NextAppointmentColor() {
    if (AppointmentColorCounter > 0xFFFFFF) AppointmentColorCounter = 30;
    return AppointmentColorCounter;
}
