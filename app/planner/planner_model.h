// The planner's state apart from its window: the appointments as the store adds them, indexed by
// the days they touch, and the view and date that choose the days shown.
#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/planner.h"

// Appointment times are seconds on a continuous civil clock: Julian day * 86400 + time of day.
// The store hands over local calendar times, so no time zone is involved.
inline constexpr int64_t kSecondsPerDay = 86400;
inline constexpr int64_t kSecondsPerHour = 3600;

// A calendar time as clock seconds; false for a time that is no real date (years 1 to 9999, a
// leap second taken as the second before it).
bool ToClockSeconds(const CivilTime& time, int64_t* seconds);
// The Julian day a clock time falls on.
int64_t DayOfClock(int64_t seconds);
// The last day the span [start, end) touches: the start's day for a span without duration.
int64_t LastDayOfSpan(int64_t start, int64_t end);

// A Windows colour value 0x00BBGGRR as a colour; the top byte is not part of it.
QColor ColorFromColorRef(uint32_t colorRef);

enum class PlannerView { Day, WorkWeek, Week, Month };

// The first and last day a view shows around a date: the day itself, its week's Monday to Friday
// or Monday to Sunday, or the whole weeks (Monday first) that hold the date's month.
void DateRangeOf(PlannerView view, QDate date, QDate* first, QDate* last);

struct PlannerAppointment {
    int64_t start = 0;  // clock seconds
    int64_t end = 0;    // exclusive; equal to start for an appointment without duration
    QString text;
    QColor color;
    bool allDay = false;
    bool valid = false;  // false without a usable start: counted, never shown

    int64_t FirstDay() const { return DayOfClock(start); }
    int64_t LastDay() const { return LastDayOfSpan(start, end); }
    // Whole-day and longer appointments are shown as bars above the hours of a time view.
    bool InBand() const { return allDay || end - start >= kSecondsPerDay; }
};

class CPlannerModel {
  public:
    CPlannerModel();

    // The appointment as shown: an all-day one covers its whole days, at least one; a missing or
    // earlier end puts it at its start without duration. Returns its index, the order of adding.
    int Add(const Appointment& appointment);
    void Clear();
    int Count() const { return static_cast<int>(appointments_.size()); }
    // index must lie in 0..Count()-1.
    const PlannerAppointment& At(int index) const {
        return appointments_[static_cast<size_t>(index)];
    }
    // Appends the indices of the appointments that touch the day, in no particular order.
    void CollectOnDay(int64_t julianDay, std::vector<int>* indices) const;
    // The same in ascending order; nothing for an invalid date.
    std::vector<int> AppointmentsOnDay(QDate day) const;

    PlannerView View() const { return view_; }
    void SetView(PlannerView view) { view_ = view; }
    bool IsTimeView() const { return view_ != PlannerView::Month; }
    QDate Date() const { return date_; }
    // False, and the date kept, for a time that is no real date (a damaged item's date gets here
    // unchecked).
    bool SetDate(const CivilTime& date);

    QDate FirstVisibleDate() const;
    QDate LastVisibleDate() const;
    // Whether the appointment touches a day the view shows.
    bool IsVisible(int index) const;

  private:
    void IndexAppointment(int index);

    std::vector<PlannerAppointment> appointments_;
    // Appointments by the days they touch; long ones are kept apart (see IndexAppointment).
    std::unordered_map<int64_t, std::vector<int>> byDay_;
    std::vector<int> long_;
    PlannerView view_ = PlannerView::Week;
    QDate date_;
};
