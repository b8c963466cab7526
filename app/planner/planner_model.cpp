/*
 * Converts appointment times to seconds counted from Julian day zero and keeps appointments in
 * adding order, indexed under each day they touch, or in one separate list when they span more
 * than kMaxIndexedDays days. The layout asks CollectOnDay for each shown day, which merges both
 * sources. The view and the current date pick the visible range through DateRangeOf.
 */
#include "app/planner/planner_model.h"

#include <algorithm>

namespace {

// An appointment touching more days than this is not entered under each of its days (a damaged
// date could make it span thousands of years); such appointments are kept in one list and
// scanned for every day asked for.
constexpr int64_t kMaxIndexedDays = 62;

// Rounds toward negative infinity, unlike C++ division: -1 second gives day -1, not 0.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

}  // namespace

bool ToClockSeconds(const CivilTime& time, int64_t* seconds) {
    // QDate accepts other years, but only 1 to 9999 are taken.
    if (time.year < 1 || time.year > 9999) return false;
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid()) return false;
    // Second 60 is accepted and counted as 59, so it stays within its minute.
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 60) {
        return false;
    }
    *seconds = date.toJulianDay() * kSecondsPerDay + time.hour * kSecondsPerHour +
               time.minute * 60 + std::min(time.second, 59);
    return true;
}

int64_t DayOfClock(int64_t seconds) {
    return FloorDiv(seconds, kSecondsPerDay);
}

// The end is exclusive: a span ending exactly at midnight has its last day before that midnight,
// and an empty span lies on its start's day.
int64_t LastDayOfSpan(int64_t start, int64_t end) {
    return end > start ? FloorDiv(end - 1, kSecondsPerDay) : DayOfClock(start);
}

// The lowest byte is red, the next green, the third blue; the top byte is ignored.
QColor ColorFromColorRef(uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

void DateRangeOf(PlannerView view, QDate date, QDate* first, QDate* last) {
    // dayOfWeek counts Monday as 1, so this is the Monday of the date's week.
    const QDate monday = date.addDays(1 - date.dayOfWeek());
    switch (view) {
        case PlannerView::Day:
            *first = date;
            *last = date;
            break;
        case PlannerView::WorkWeek:
            *first = monday;
            *last = monday.addDays(4);
            break;
        case PlannerView::Week:
            *first = monday;
            *last = monday.addDays(6);
            break;
        // From the Monday on or before the 1st to the Sunday on or after the month's last day, so
        // the range holds four to six whole weeks.
        case PlannerView::Month: {
            const QDate firstOfMonth(date.year(), date.month(), 1);
            const QDate lastOfMonth(date.year(), date.month(), date.daysInMonth());
            *first = firstOfMonth.addDays(1 - firstOfMonth.dayOfWeek());
            *last = lastOfMonth.addDays(7 - lastOfMonth.dayOfWeek());
            break;
        }
    }
}

CPlannerModel::CPlannerModel() : date_(QDate::currentDate()) {}

int CPlannerModel::Add(const Appointment& appointment) {
    PlannerAppointment added;
    added.text = QString::fromStdU16String(appointment.description);
    added.color = ColorFromColorRef(appointment.backgroundColor);
    added.allDay = appointment.allDay;
    // An invalid start leaves the appointment stored but unindexed, so returned indices keep
    // matching adding order.
    added.valid = ToClockSeconds(appointment.start, &added.start);
    if (added.valid) {
        // An unreadable end, or one before the start, makes the appointment empty at its start.
        if (!ToClockSeconds(appointment.end, &added.end) || added.end < added.start) {
            added.end = added.start;
        }
        // Whole-day appointments are widened to midnights and to at least one day.
        if (added.allDay) {
            added.start = added.FirstDay() * kSecondsPerDay;
            added.end =
                std::max(added.start + kSecondsPerDay, (added.LastDay() + 1) * kSecondsPerDay);
        }
    }
    appointments_.push_back(std::move(added));
    const int index = Count() - 1;
    if (appointments_.back().valid) IndexAppointment(index);
    return index;
}

void CPlannerModel::Clear() {
    appointments_.clear();
    byDay_.clear();
    long_.clear();
}

void CPlannerModel::IndexAppointment(int index) {
    const PlannerAppointment& appointment = At(index);
    const int64_t first = appointment.FirstDay();
    const int64_t last = appointment.LastDay();
    // Example: a three-day appointment is entered under each of its three days, while one of 63
    // days goes to long_ and is tested on every request.
    if (last - first + 1 > kMaxIndexedDays) {
        long_.push_back(index);
        return;
    }
    for (int64_t day = first; day <= last; ++day) byDay_[day].push_back(index);
}

// Appends without clearing, indexed ones first; each index is entered either by day or in long_,
// never both, so it appears at most once per call.
void CPlannerModel::CollectOnDay(int64_t julianDay, std::vector<int>* indices) const {
    const auto found = byDay_.find(julianDay);
    if (found != byDay_.end()) {
        indices->insert(indices->end(), found->second.begin(), found->second.end());
    }
    for (int index : long_) {
        const PlannerAppointment& appointment = At(index);
        if (appointment.FirstDay() <= julianDay && appointment.LastDay() >= julianDay) {
            indices->push_back(index);
        }
    }
}

std::vector<int> CPlannerModel::AppointmentsOnDay(QDate day) const {
    std::vector<int> indices;
    if (!day.isValid()) return indices;
    CollectOnDay(day.toJulianDay(), &indices);
    // Sorted so the result follows adding order.
    std::sort(indices.begin(), indices.end());
    return indices;
}

bool CPlannerModel::SetDate(const CivilTime& date) {
    int64_t seconds = 0;
    if (!ToClockSeconds(date, &seconds)) return false;
    // The time of day is dropped; only the day is kept.
    date_ = QDate::fromJulianDay(DayOfClock(seconds));
    return true;
}

QDate CPlannerModel::FirstVisibleDate() const {
    QDate first, last;
    DateRangeOf(view_, date_, &first, &last);
    return first;
}

QDate CPlannerModel::LastVisibleDate() const {
    QDate first, last;
    DateRangeOf(view_, date_, &first, &last);
    return last;
}

bool CPlannerModel::IsVisible(int index) const {
    const PlannerAppointment& appointment = At(index);
    // An overlap test on inclusive days; invalid appointments are never visible.
    return appointment.valid && appointment.FirstDay() <= LastVisibleDate().toJulianDay() &&
           appointment.LastDay() >= FirstVisibleDate().toJulianDay();
}
