// Where the planner draws what: the areas of a view, its days, the rectangles of the appointments
// and the range of the time grid's scroll bar, computed from the model and a few sizes of the
// font and the style, so that no window is needed.
#pragma once

#include <QDate>
#include <QRect>
#include <QSize>
#include <vector>

#include "app/planner/planner_model.h"

// The sizes a layout takes from the widget's font and style.
struct PlannerMetrics {
    int lineHeight = 0;      // height of a line of the font
    int rulerTextWidth = 0;  // width of "00:00" in the font
    int scrollBarWidth = 0;  // width the vertical scroll bar asks for
};

// One appointment (or the part of it that falls on one day of the time grid) as drawn.
struct PlannerDrawnAppointment {
    int index = -1;  // the appointment, in the order of adding
    QDate firstDay;  // the days the drawn rectangle covers
    QDate lastDay;
    QRect rect;
};

// A day's column (time views: the whole height) or its cell (month).
struct PlannerDayArea {
    QDate day;
    QRect rect;
};

// Where a "+N" tells of appointments left out for want of room.
struct PlannerMoreMark {
    QRect area;
    int count = 0;
};

// The vertical scroll bar at the right of a time grid that does not hold the whole day.
struct PlannerScrollRange {
    bool shown = false;  // the other fields hold only when shown
    QRect geometry;
    int maximum = 0;  // the minimum is 0; values are pixels scrolled
    int pageStep = 1;
    int singleStep = 1;
    int value = 0;
};

struct PlannerLayout {
    QRect header;  // the days' names or dates
    QRect band;    // time views: whole-day and longer appointments as bars, one lane each
    QRect grid;    // the hours (time views) or the weeks (month)
    QRect ruler;   // time views: the hours' labels left of the grid
    int hourHeight = 0;
    int offset = 0;  // pixels of the day scrolled away above the grid
    std::vector<PlannerDayArea> days;
    std::vector<PlannerDrawnAppointment> drawn;
    std::vector<PlannerMoreMark> more;
    // Appointments left out: a band bar once; in the month, once for every cell it is left out of.
    int hidden = 0;
    // Time views: the band has room for another lane, so one more whole-day or longer appointment
    // on a day shown can make it higher and change every other area and the scroll range.
    // Shorter appointments never change them.
    bool bandHasRoom = false;
    PlannerScrollRange scroll;
};

// The layout of the model's view at the given size; topSeconds is the time of day the time grid
// should show at its top (within what the scroll range allows).
void LayOutPlanner(const CPlannerModel& model, QSize size, const PlannerMetrics& metrics,
                   int topSeconds, PlannerLayout* layout);

// The time of day at the top of the time grid when it is scrolled by offset pixels.
int SecondsOfDayAtOffset(int offset, int hourHeight);
