/*
 * Draws a read-only calendar of appointments in day, work-week, week and month views. Appointments
 * arrive through the IPlanner calls and are converted to seconds on a continuous clock (Julian day
 * times 86400 plus time of day). They are stored in order of adding and indexed under each day
 * they touch, or kept in a separate list when they span too many days. Painting and the query
 * methods (DrawnAppointments, DayRect, HiddenAppointmentCount) read one cached Layout: changes of
 * view, date, appointments, size, font, enabled state or scroll position call Invalidate, and the
 * next CurrentLayout call rebuilds it. In the time views, building the layout also sets up the
 * vertical scroll bar, whose moves feed back into m_topSeconds.
 */
#include "app/planner_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <set>

#include "app/planner_lanes.h"
#include "app/planner_text.h"

namespace {

// Every day counts as exactly 86400 seconds on this clock; ToClockSeconds folds a leap second into
// second 59.
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;
// An appointment touching more days than this is not entered under each of its days (a damaged
// date could make it span thousands of years); such appointments are kept in one list and
// scanned for every day shown.
constexpr int64_t kMaxIndexedDays = 62;
// Working hours, drawn lighter on Monday to Friday.
constexpr int kWorkStartHour = 8;
// Exclusive end: the light area runs from 08:00 up to 17:00, nine hour rows.
constexpr int kWorkEndHour = 17;

// kOffHours shades hours outside working time, kCurrentDayHeader marks the day of m_date, and
// kOtherMonth fills month cells that lie outside m_date's month.
const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kOffHours(0xEE, 0xF2, 0xF7);
const QColor kHeaderBackground(0xE8, 0xE6, 0xE3);
const QColor kCurrentDayHeader(0xC8, 0xDC, 0xF2);
const QColor kOtherMonth(0xF0, 0xF0, 0xF0);
const QColor kHourLine(0xC8, 0xC8, 0xC8);
const QColor kHalfHourLine(0xE4, 0xE4, 0xE4);
const QColor kFrameLine(0x9A, 0x9A, 0x9A);
const QColor kMutedText(0x80, 0x80, 0x80);

// Rounds toward negative infinity, unlike C++ division, which truncates toward zero: FloorDiv(-1,
// 86400) is -1, not 0, so a second just before a day boundary falls in the earlier day. The
// divisor must not be zero.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

// Calendar time as seconds on a continuous clock; false for a time that is no real date.
bool ToClockSeconds(const CivilTime& time, int64_t* out) {
    // The year range is checked before QDate is built. Example: 10:30:00 on Julian day J gives J *
    // 86400 + 37800.
    if (time.year < 1 || time.year > 9999) return false;
    const QDate date(time.year, time.month, time.day);
    if (!date.isValid()) return false;
    // A second of 60 is accepted and counted as 59, so 23:59:60 maps to the same clock second as
    // 23:59:59 and does not spill into the next day.
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
        time.second > 60) {
        return false;
    }
    *out = date.toJulianDay() * kSecondsPerDay + time.hour * kSecondsPerHour + time.minute * 60 +
           std::min(time.second, 59);
    return true;
}

// Julian day number of the day that contains the clock second.
int64_t FirstDayOf(int64_t start) {
    return FloorDiv(start, kSecondsPerDay);
}
// The end is exclusive, so an end exactly at midnight belongs to the day before. Example: start
// 10:00 of day J and end 00:00 of day J+1 give day J. A zero-length appointment (end not after
// start) lies on its start day only.
int64_t LastDayOf(int64_t start, int64_t end) {
    return end > start ? FloorDiv(end - 1, kSecondsPerDay) : FirstDayOf(start);
}

// Qt numbers Monday as 1 through Sunday as 7, so 1 to 5 are Monday to Friday.
bool IsWorkingDay(QDate day) {
    return day.dayOfWeek() <= 5;
}

// Formats the time of day as HH:MM. Because FirstDayOf floors, ofDay is always between 0 and
// 86399.
QString TimeText(int64_t clockSeconds) {
    const int64_t ofDay = clockSeconds - FirstDayOf(clockSeconds) * kSecondsPerDay;
    const int hour = static_cast<int>(ofDay / kSecondsPerHour);
    const int minute = static_cast<int>(ofDay % kSecondsPerHour / 60);
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

// The first text of the list that fits the width, else the last one elided.
QString FittingText(const QFontMetrics& metrics, const QStringList& candidates, int width) {
    for (const QString& text : candidates) {
        if (metrics.horizontalAdvance(text) <= width) return text;
    }
    // An empty list gives an elided empty string. A negative width is clamped to 0 before eliding.
    return metrics.elidedText(candidates.isEmpty() ? QString() : candidates.back(), Qt::ElideRight,
                              std::max(0, width));
}

}  // namespace

// Starts on today's date in the week view. paintEvent fills the whole rectangle itself, which the
// opaque-paint attribute relies on. The scroll bar stays hidden until a time layout needs it.
CPlannerWidget::CPlannerWidget(QWidget* parent) : QWidget(parent), m_date(QDate::currentDate()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->hide();
    // The scroll value is in pixels of the day scrolled away; OnScroll turns it back into seconds.
    connect(m_scroll, &QScrollBar::valueChanged, this, &CPlannerWidget::OnScroll);
}

CPlannerWidget::~CPlannerWidget() = default;

// A new view changes both the visible date range and the kind of layout, so the cache is dropped
// and a repaint requested.
void CPlannerWidget::SetView(View view) {
    if (view == m_view) return;
    m_view = view;
    Invalidate(true);
}

// Every appointment is appended, even one whose start is no real date, so indices always match the
// order of adding. Invalid ones are only left out of the day index and are therefore never drawn.
void CPlannerWidget::AddAppointment(const Appointment& appointment, bool redraw) {
    Item item;
    item.text = QString::fromStdU16String(appointment.description);
    item.color = ColorFromColorRef(appointment.backgroundColor);
    item.allDay = appointment.allDay;
    item.valid = ToClockSeconds(appointment.start, &item.start);
    if (item.valid) {
        // A missing or earlier end shows the appointment at its start, without duration.
        if (!ToClockSeconds(appointment.end, &item.end) || item.end < item.start) {
            item.end = item.start;
        }
        // All-day appointments are widened to whole days: start snaps to midnight, end to the
        // midnight after the last day touched, and the span is at least one day. Example: J 09:00
        // to J+1 12:00 becomes J 00:00 to J+2 00:00, and J 09:00 to J 09:00 becomes J 00:00 to J+1
        // 00:00.
        if (item.allDay) {
            item.start = FirstDayOf(item.start) * kSecondsPerDay;
            item.end = std::max(item.start + kSecondsPerDay,
                                (LastDayOf(item.start, item.end) + 1) * kSecondsPerDay);
        }
    }
    m_items.push_back(std::move(item));
    const int index = static_cast<int>(m_items.size()) - 1;
    if (!m_items.back().valid) return;
    IndexItem(index);

    // Only an appointment on a day shown changes the picture.
    const Item& added = m_items.back();
    // An overlap test on Julian day numbers, so an appointment that starts before and ends after
    // the visible range also triggers a redraw.
    const int64_t first = FirstVisibleDate().toJulianDay();
    const int64_t last = LastVisibleDate().toJulianDay();
    if (FirstDayOf(added.start) <= last && LastDayOf(added.start, added.end) >= first) {
        Invalidate(redraw);
    }
}

// Items and both day indices are cleared together, because the indices hold positions into
// m_items.
void CPlannerWidget::RemoveAllAppointments(bool redraw) {
    m_items.clear();
    m_byDay.clear();
    m_long.clear();
    Invalidate(redraw);
}

void CPlannerWidget::SetDate(const CivilTime& date, bool redraw) {
    // A time that is no real date leaves the calendar where it is.
    int64_t seconds = 0;
    if (!ToClockSeconds(date, &seconds)) {
        // Still repaints on request, though nothing has changed.
        if (redraw) update();
        return;
    }
    // Only the day is kept; the time of day is dropped.
    m_date = QDate::fromJulianDay(FirstDayOf(seconds));
    Invalidate(redraw);
}

// Weeks start on Monday: dayOfWeek is 1 for Monday, so monday is the date minus (dayOfWeek - 1).
// The month range runs from the Monday on or before the 1st to the Sunday on or after the last
// day. That always gives whole weeks, 28 to 42 days, which BuildMonthLayout relies on for its
// rows. Example: a month whose 1st is a Wednesday starts two days earlier, in the previous month.
void CPlannerWidget::DateRangeOf(View view, QDate date, QDate* first, QDate* last) {
    const QDate monday = date.addDays(1 - date.dayOfWeek());
    switch (view) {
        case View::Day:
            *first = date;
            *last = date;
            break;
        case View::WorkWeek:
            *first = monday;
            *last = monday.addDays(4);
            break;
        case View::Week:
            *first = monday;
            *last = monday.addDays(6);
            break;
        case View::Month: {
            const QDate firstOfMonth(date.year(), date.month(), 1);
            const QDate lastOfMonth(date.year(), date.month(), date.daysInMonth());
            *first = firstOfMonth.addDays(1 - firstOfMonth.dayOfWeek());
            *last = lastOfMonth.addDays(7 - lastOfMonth.dayOfWeek());
            break;
        }
    }
}

// Both accessors call DateRangeOf afresh; the range is not cached.
QDate CPlannerWidget::FirstVisibleDate() const {
    QDate first, last;
    DateRangeOf(m_view, m_date, &first, &last);
    return first;
}

QDate CPlannerWidget::LastVisibleDate() const {
    QDate first, last;
    DateRangeOf(m_view, m_date, &first, &last);
    return last;
}

// Enters the index under each Julian day from the first to the last day touched. When that span
// exceeds kMaxIndexedDays, the index goes to m_long instead, which bounds the map's growth.
// Example: a 62-day appointment is indexed day by day, while a 63-day one goes to m_long.
void CPlannerWidget::IndexItem(int index) {
    const Item& item = m_items[static_cast<size_t>(index)];
    const int64_t first = FirstDayOf(item.start);
    const int64_t last = LastDayOf(item.start, item.end);
    if (last - first + 1 > kMaxIndexedDays) {
        m_long.push_back(index);
        return;
    }
    for (int64_t day = first; day <= last; ++day) m_byDay[day].push_back(index);
}

// Appends rather than replaces, so callers pass an empty vector. Indexed items for the day come
// first, in order of adding, followed by matching long items. Each item appears at most once per
// call, since it is either in the map or in m_long.
void CPlannerWidget::CollectOnDay(int64_t julianDay, std::vector<int>* out) const {
    const auto found = m_byDay.find(julianDay);
    if (found != m_byDay.end()) out->insert(out->end(), found->second.begin(), found->second.end());
    for (int index : m_long) {
        const Item& item = m_items[static_cast<size_t>(index)];
        if (FirstDayOf(item.start) <= julianDay && LastDayOf(item.start, item.end) >= julianDay) {
            out->push_back(index);
        }
    }
}

// Sorting restores the order of adding. An invalid date gives an empty list.
std::vector<int> CPlannerWidget::AppointmentsOnDay(QDate day) const {
    std::vector<int> result;
    if (!day.isValid()) return result;
    CollectOnDay(day.toJulianDay(), &result);
    std::sort(result.begin(), result.end());
    return result;
}

// All-day items and any appointment of 24 hours or more count as band items. Example: 10:00 to
// 10:00 the next day is in the band, while 10:00 to 09:59 the next day is not.
bool CPlannerWidget::InBand(const Item& item) const {
    return item.allDay || item.end - item.start >= kSecondsPerDay;
}

// Only the low three bytes are read; the top byte is ignored.
QColor CPlannerWidget::ColorFromColorRef(uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// An out-of-range index gives an invalid QColor.
QColor CPlannerWidget::AppointmentColor(int index) const {
    if (index < 0 || index >= AppointmentCount()) return QColor();
    return m_items[static_cast<size_t>(index)].color;
}

QString CPlannerWidget::AppointmentText(int index) const {
    if (index < 0 || index >= AppointmentCount()) return QString();
    return m_items[static_cast<size_t>(index)].text;
}

// Returns a copy of the cached list, building the layout first if it is stale, at the widget's
// current size.
std::vector<CPlannerWidget::DrawnAppointment> CPlannerWidget::DrawnAppointments() const {
    return CurrentLayout().drawn;
}

// Linear search over the visible columns; in time views the rectangle spans the full widget
// height.
QRect CPlannerWidget::DayRect(QDate day) const {
    for (const Column& column : CurrentLayout().columns) {
        if (column.day == day) return column.rect;
    }
    return QRect();
}

// In time views this counts band bars left out for lack of lanes; in month view it counts bars
// that did not fit their cells.
int CPlannerWidget::HiddenAppointmentCount() const {
    return CurrentLayout().hidden;
}

// Only marks the cache stale; the rebuild waits until a paint or a query calls CurrentLayout.
void CPlannerWidget::Invalidate(bool redraw) {
    m_layout.valid = false;
    if (redraw) update();
}

// m_layout is mutable so that const queries can rebuild it. It is reset to a default Layout first,
// because the build methods append to columns, drawn and more and add to hidden.
const CPlannerWidget::Layout& CPlannerWidget::CurrentLayout() const {
    if (!m_layout.valid) {
        m_layout = Layout();
        BuildLayout(&m_layout);
        m_layout.valid = true;
    }
    return m_layout;
}

void CPlannerWidget::BuildLayout(Layout* layout) const {
    if (IsTimeView()) {
        BuildTimeLayout(layout);
    } else {
        // The month view never scrolls, so a scroll bar left over from a time view is hidden here.
        m_scroll->hide();
        BuildMonthLayout(layout);
    }
}

// Band lanes are worked out first, because their count sets the band height. The band height in
// turn sets where the grid starts, how tall an hour is and whether m_scroll is shown. Columns come
// next; then band bars, "+N" areas and grid segments are placed on them.
void CPlannerWidget::BuildTimeLayout(Layout* layout) const {
    const QFontMetrics metrics(font());
    const int barHeight = metrics.height() + 2;
    const int w = std::max(0, width());
    const int h = std::max(0, height());
    const QDate firstDay = FirstVisibleDate();
    const int dayCount = static_cast<int>(firstDay.daysTo(LastVisibleDate())) + 1;
    const int64_t firstJulian = firstDay.toJulianDay();

    // Appointments of a day or longer: bars in the band under the header, one lane each.
    std::vector<int> bandItems;
    // Items are gathered per visible day, so a multi-day item appears several times; the sort and
    // unique below leave one entry each.
    for (int c = 0; c < dayCount; ++c) {
        std::vector<int> onDay;
        CollectOnDay(firstJulian + c, &onDay);
        for (int index : onDay) {
            if (InBand(m_items[static_cast<size_t>(index)])) bandItems.push_back(index);
        }
    }
    std::sort(bandItems.begin(), bandItems.end());
    bandItems.erase(std::unique(bandItems.begin(), bandItems.end()), bandItems.end());
    // Earlier starts come first, and for equal starts the longer bar comes first, so long bars
    // take the upper lanes. stable_sort keeps the order of adding for full ties.
    std::stable_sort(bandItems.begin(), bandItems.end(), [this](int a, int b) {
        const Item& x = m_items[static_cast<size_t>(a)];
        const Item& y = m_items[static_cast<size_t>(b)];
        if (x.start != y.start) return x.start < y.start;
        return x.end > y.end;
    });
    struct BandBar {
        int index;
        int firstColumn;
        int lastColumn;
        int lane;
    };
    std::vector<BandBar> bars;
    std::vector<int> laneEnds;  // last column taken in each lane
    for (int index : bandItems) {
        const Item& item = m_items[static_cast<size_t>(index)];
        // Bars are cut to the visible columns: one starting before the first visible day begins at
        // column 0, and one ending after the last visible day ends at dayCount - 1.
        const int firstColumn =
            static_cast<int>(std::max<int64_t>(0, FirstDayOf(item.start) - firstJulian));
        const int lastColumn = static_cast<int>(
            std::min<int64_t>(dayCount - 1, LastDayOf(item.start, item.end) - firstJulian));
        // First fit: the bar takes the lowest lane whose last used column lies before the bar's
        // first column. Example: bars on columns 0-2, 1-1 and 3-4 go to lanes 0, 1 and 0.
        size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] >= firstColumn) ++lane;
        if (lane == laneEnds.size()) laneEnds.push_back(lastColumn);
        laneEnds[lane] = lastColumn;
        bars.push_back({index, firstColumn, lastColumn, static_cast<int>(lane)});
    }

    const int headerHeight = metrics.height() + 8;
    // The band takes at most a third of what lies under the header.
    const int maxLanes = std::max(1, (h - headerHeight) / 3 / (barHeight + 1));
    // Lanes beyond maxLanes are not drawn and are counted as hidden below. Example: h 600, header
    // 24 and 18-pixel bars give 576 / 3 / 19 = 10 lanes.
    const int shownLanes = std::min(static_cast<int>(laneEnds.size()), maxLanes);
    // Even with no long appointments, the band keeps 4 pixels.
    const int bandHeight = shownLanes * (barHeight + 1) + 4;
    const int rulerWidth = metrics.horizontalAdvance(QStringLiteral("00:00")) + 10;
    const int gridTop = headerHeight + bandHeight;
    const int gridHeight = std::max(0, h - gridTop);

    // Hours at least two bars high (one per half hour); larger when the whole day fits.
    const int hourHeight = std::max(2 * barHeight, gridHeight / 24);
    const int dayHeight = 24 * hourHeight;
    const bool scrolls = dayHeight > gridHeight;
    const int scrollWidth = scrolls ? m_scroll->sizeHint().width() : 0;
    const int maxOffset = std::max(0, dayHeight - gridHeight);
    // m_topSeconds, a time of day, is turned into pixels and clamped so the grid never scrolls
    // past 24:00. Example: 28800 seconds at 36 pixels per hour is 288 pixels.
    const int offset = std::clamp(
        static_cast<int>(static_cast<int64_t>(m_topSeconds) * hourHeight / kSecondsPerHour), 0,
        maxOffset);
    if (scrolls) {
        // Signals are blocked while the range and value are set, so OnScroll, which reads
        // CurrentLayout and invalidates it, is not entered during the build.
        const QSignalBlocker blocker(m_scroll);
        // The bar sits at the right edge beside the grid only, not beside the header and band.
        m_scroll->setGeometry(w - scrollWidth, gridTop, scrollWidth, gridHeight);
        m_scroll->setRange(0, maxOffset);
        m_scroll->setPageStep(std::max(1, gridHeight));
        m_scroll->setSingleStep(std::max(1, hourHeight / 2));
        m_scroll->setValue(offset);
        m_scroll->show();
    } else {
        m_scroll->hide();
    }

    const int contentWidth = std::max(0, w - rulerWidth - scrollWidth);
    layout->header = QRect(0, 0, w, headerHeight);
    layout->band = QRect(0, headerHeight, w - scrollWidth, bandHeight);
    layout->grid = QRect(rulerWidth, gridTop, contentWidth, gridHeight);
    layout->ruler = QRect(0, gridTop, rulerWidth, gridHeight);
    layout->hourHeight = hourHeight;
    layout->offset = offset;
    for (int c = 0; c < dayCount; ++c) {
        // Edges come from cumulative integer division, so column widths differ by at most one
        // pixel and the last column ends exactly at the content's right edge. Example: 700 pixels
        // over 3 days gives 233, 233 and 234.
        const int left = rulerWidth + c * contentWidth / dayCount;
        const int right = rulerWidth + (c + 1) * contentWidth / dayCount;
        layout->columns.push_back({firstDay.addDays(c), QRect(left, 0, right - left, h)});
    }

    // Counts per column how many hidden bars cover it, for the "+N" marks, while layout->hidden
    // counts each hidden bar once.
    std::vector<int> hiddenInBand(static_cast<size_t>(dayCount), 0);
    for (const BandBar& bar : bars) {
        if (bar.lane >= shownLanes) {
            for (int c = bar.firstColumn; c <= bar.lastColumn; ++c) ++hiddenInBand[c];
            ++layout->hidden;
            continue;
        }
        const QRect& first = layout->columns[static_cast<size_t>(bar.firstColumn)].rect;
        const QRect& last = layout->columns[static_cast<size_t>(bar.lastColumn)].rect;
        // The bar runs from the first to the last covered column with a 2-pixel inset and is
        // stacked by lane below the header.
        const QRect rect(QPoint(first.left() + 2, headerHeight + 2 + bar.lane * (barHeight + 1)),
                         QPoint(last.right() - 2,
                                headerHeight + 2 + bar.lane * (barHeight + 1) + barHeight - 1));
        layout->drawn.push_back(
            {bar.index, firstDay.addDays(bar.firstColumn), firstDay.addDays(bar.lastColumn), rect});
    }
    for (int c = 0; c < dayCount; ++c) {
        if (hiddenInBand[static_cast<size_t>(c)] == 0) continue;
        const QRect& column = layout->columns[static_cast<size_t>(c)].rect;
        // The "+N" area covers the band height of that column; painting puts the count at its
        // bottom right.
        layout->more.push_back({QRect(column.left(), headerHeight, column.width(), bandHeight),
                                hiddenInBand[static_cast<size_t>(c)]});
    }

    // Shorter appointments: in the time grid of each day they touch, side by side where they
    // overlap. An appointment is drawn at least one bar high.
    const int64_t minimumSeconds = (barHeight * kSecondsPerHour + hourHeight - 1) / hourHeight;
    // Maps a time of day to a y coordinate shifted by the scroll offset; the result may lie
    // outside the grid.
    auto yOf = [&](int64_t secondsOfDay) {
        return gridTop - offset + static_cast<int>(secondsOfDay * hourHeight / kSecondsPerHour);
    };
    for (int c = 0; c < dayCount; ++c) {
        const int64_t dayStart = (firstJulian + c) * kSecondsPerDay;
        std::vector<int> onDay;
        CollectOnDay(firstJulian + c, &onDay);
        struct Segment {
            int index;
            int64_t start;
            int64_t end;
        };
        std::vector<Segment> segments;
        for (int index : onDay) {
            const Item& item = m_items[static_cast<size_t>(index)];
            if (InBand(item)) continue;
            // Clipped to this day: an appointment crossing midnight is drawn in both columns, from
            // its start to 24:00 and from 00:00 to its end.
            const int64_t start = std::max(item.start, dayStart) - dayStart;
            const int64_t end = std::min(item.end, dayStart + kSecondsPerDay) - dayStart;
            segments.push_back({index, start, std::max(end, start + minimumSeconds)});
        }
        // The intervals are built in this sorted order, and the lanes are read back by the same
        // position k, so segments and intervals must stay in step.
        std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
            if (a.start != b.start) return a.start < b.start;
            if (a.end != b.end) return a.end > b.end;
            return a.index < b.index;
        });
        std::vector<PlannerInterval> intervals;
        intervals.reserve(segments.size());
        for (const Segment& segment : segments) intervals.push_back({segment.start, segment.end});
        const std::vector<PlannerLane> lanes = PlaceSideBySide(intervals);

        const QRect& column = layout->columns[static_cast<size_t>(c)].rect;
        const int usable = std::max(1, column.width() - 6);
        const QDate day = firstDay.addDays(c);
        for (size_t k = 0; k < segments.size(); ++k) {
            // Each segment gets lane / laneCount of the usable width. Example: usable 120 and
            // laneCount 3 put lane 1 at offsets 40 to 79 from column.left() + 1.
            const int left = column.left() + 1 + lanes[k].lane * usable / lanes[k].laneCount;
            const int right =
                column.left() + 1 + (lanes[k].lane + 1) * usable / lanes[k].laneCount - 1;
            const int top = yOf(segments[k].start);
            // The bottom is at least one bar below the top; one pixel is taken off because QRect's
            // bottom is inclusive.
            const int bottom = std::max(yOf(segments[k].end), top + barHeight) - 1;
            const QRect rect(QPoint(left, top), QPoint(std::max(left, right), bottom));
            // Segments scrolled wholly out of the grid are not recorded, so DrawnAppointments
            // reports only those that reach the grid.
            if (!rect.intersects(layout->grid)) continue;
            layout->drawn.push_back({segments[k].index, day, day, rect});
        }
    }
}

// Splits the widget into a weekday header and a grid of 7 columns by dayCount / 7 rows. Each cell
// is then filled with as many appointment bars as fit under its day number. DateRangeOf makes
// dayCount a multiple of 7 with at least 28 days, so rows is at least 4.
void CPlannerWidget::BuildMonthLayout(Layout* layout) const {
    const QFontMetrics metrics(font());
    const int barHeight = metrics.height() + 2;
    const int w = std::max(0, width());
    const int h = std::max(0, height());
    const QDate firstDay = FirstVisibleDate();
    const int dayCount = static_cast<int>(firstDay.daysTo(LastVisibleDate())) + 1;
    const int rows = dayCount / 7;
    const int headerHeight = metrics.height() + 6;
    const int numberHeight = metrics.height() + 4;
    layout->header = QRect(0, 0, w, headerHeight);
    layout->grid = QRect(0, headerHeight, w, std::max(0, h - headerHeight));

    const int gridHeight = layout->grid.height();
    for (int i = 0; i < dayCount; ++i) {
        const int row = i / 7;
        const int col = i % 7;
        // Cumulative division keeps the cells free of gaps: 700 pixels gives columns of exactly
        // 100, while 701 pixels makes the last column 101.
        const int left = col * w / 7;
        const int right = (col + 1) * w / 7;
        const int top = headerHeight + row * gridHeight / rows;
        const int bottom = headerHeight + (row + 1) * gridHeight / rows;
        const QDate day = firstDay.addDays(i);
        const QRect cell(left, top, right - left, bottom - top);
        layout->columns.push_back({day, cell});

        // Each day is collected on its own, so a multi-day appointment becomes a separate bar in
        // every cell it touches, with firstDay and lastDay both set to that day.
        std::vector<int> onDay;
        CollectOnDay(day.toJulianDay(), &onDay);
        // Whole-day and longer appointments first, then the others by start.
        std::sort(onDay.begin(), onDay.end(), [this](int a, int b) {
            const Item& x = m_items[static_cast<size_t>(a)];
            const Item& y = m_items[static_cast<size_t>(b)];
            const bool bandX = InBand(x);
            const bool bandY = InBand(y);
            if (bandX != bandY) return bandX;
            if (x.start != y.start) return x.start < y.start;
            // For equal starts the longer appointment comes first; the index then makes the order
            // total.
            if (x.end != y.end) return x.end > y.end;
            return a < b;
        });
        // The number of bars that stack under the number row; a short cell gives 0 and hides
        // everything. Example: a 100-pixel cell, a 20-pixel number row and 18-pixel bars give (100
        // - 20 - 2) / 19 = 4.
        const int capacity = std::max(0, (cell.height() - numberHeight - 2) / (barHeight + 1));
        const size_t shown = std::min(onDay.size(), static_cast<size_t>(capacity));
        for (size_t k = 0; k < shown; ++k) {
            const int y = top + numberHeight + static_cast<int>(k) * (barHeight + 1);
            layout->drawn.push_back(
                {onDay[k], day, day, QRect(left + 2, y, std::max(1, cell.width() - 4), barHeight)});
        }
        if (shown < onDay.size()) {
            const int hidden = static_cast<int>(onDay.size() - shown);
            layout->hidden += hidden;
            // The "+N" mark sits in the cell's day-number row.
            layout->more.push_back({QRect(left, top, cell.width(), numberHeight), hidden});
        }
    }
}

// Converts the pixel value back into seconds at the current hour height, so the same time of day
// stays at the top when a resize changes the hour height. Example: 288 pixels at 36 pixels per
// hour gives 28800 seconds, 08:00.
void CPlannerWidget::OnScroll(int value) {
    const int hourHeight = std::max(1, CurrentLayout().hourHeight);
    m_topSeconds = static_cast<int>(static_cast<int64_t>(value) * kSecondsPerHour / hourHeight);
    Invalidate(true);
}

void CPlannerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the cache is dropped; the widget system repaints after a resize.
    Invalidate(false);
}

// In time views with a visible scroll bar, wheel turns go to the bar; its value change then
// reaches OnScroll. Otherwise QWidget handles the event.
void CPlannerWidget::wheelEvent(QWheelEvent* event) {
    if (IsTimeView() && m_scroll->isVisible()) {
        QCoreApplication::sendEvent(m_scroll, event);
        return;
    }
    QWidget::wheelEvent(event);
}

void CPlannerWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change alters every measured size, and an enabled change alters the fill colours
    // PaintAppointment uses.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) {
        Invalidate(true);
    }
}

namespace {
// Forms of a day's date in the header, longest first.
const char* const kHeaderForms[] = {"dddd, MMMM d", "ddd, MMM d", "ddd d", "d"};
// Must match the number of entries in kHeaderForms, since HeaderText clamps form with it.
constexpr int kHeaderFormCount = 4;
}  // namespace

QString CPlannerWidget::HeaderText(QDate day, int form) const {
    // Always formats in US English, whatever the system locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(
        day, QString::fromLatin1(kHeaderForms[std::clamp(form, 0, kHeaderFormCount - 1)]));
}

// Tries the forms from longest to shortest and returns the first in which every column's text
// fits. The last form, the bare day number, is returned unchecked, and PaintTimeView elides it if
// it is still too wide.
int CPlannerWidget::HeaderForm(const std::vector<Column>& columns, int width,
                               const QFontMetrics& metrics) const {
    for (int form = 0; form < kHeaderFormCount - 1; ++form) {
        bool fits = true;
        for (const Column& column : columns) {
            if (metrics.horizontalAdvance(HeaderText(column.day, form)) > width) {
                fits = false;
                break;
            }
        }
        if (fits) return form;
    }
    return kHeaderFormCount - 1;
}

// The whole widget is filled first, as the opaque-paint attribute requires; with zero size only
// that fill happens. The frame is drawn last, so it lies over everything.
void CPlannerWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (width() <= 0 || height() <= 0) return;
    if (IsTimeView()) {
        PaintTimeView(painter, event->rect());
    } else {
        PaintMonthView(painter, event->rect());
    }
    painter.setPen(kFrameLine);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Draws a rounded rectangle in the appointment colour with a darker outline. It then writes the
// text, prefixed by the start time when showTime is set, in the colour TextColorOn gives for the
// fill. A disabled widget shows lighter fills.
void CPlannerWidget::PaintAppointment(QPainter& painter, const DrawnAppointment& drawn,
                                      bool showTime) const {
    const Item& item = m_items[static_cast<size_t>(drawn.index)];
    QColor fill = item.color;
    if (!isEnabled()) fill = fill.lighter(130);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    // The half-pixel inset makes the antialiased 1-pixel outline fall on whole pixels inside
    // drawn.rect.
    const QRectF shape = QRectF(drawn.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is at most 4 and at most a third of the shorter side. Example: a 6-pixel-high
    // rectangle, 5 high after the inset, gives a radius of about 1.67.
    const qreal radius = std::min<qreal>(4.0, std::min(shape.width(), shape.height()) / 3.0);
    painter.drawRoundedRect(shape, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect textBox = drawn.rect.adjusted(4, 1, -3, -1);
    // Too narrow for any text, so only the shape is drawn.
    if (textBox.width() < 4) return;
    QString text = item.text;
    if (showTime) text = TimeText(item.start) + QLatin1Char(' ') + text;
    painter.setPen(TextColorOn(fill));
    DrawElidedText(painter, textBox, text);
}

// Paints from the cached layout in layers: header and band backgrounds, day names, the hour grid
// clipped to grid and ruler, separator lines, then appointments and "+N" marks. The corner above
// the ruler is filled in header colour too.
void CPlannerWidget::PaintTimeView(QPainter& painter, const QRect& exposed) const {
    const Layout& layout = CurrentLayout();
    const QFontMetrics metrics(font());
    const QFont normalFont = font();
    QFont boldFont = normalFont;
    boldFont.setBold(true);

    // Header with the days.
    painter.fillRect(layout.header, kHeaderBackground);
    painter.fillRect(layout.band, kHeaderBackground.lighter(104));
    painter.fillRect(QRect(0, layout.header.top(), layout.ruler.width(),
                           layout.header.height() + layout.band.height()),
                     kHeaderBackground);
    // One form of the date for all columns: the longest that fits the narrowest column.
    int narrowest = std::numeric_limits<int>::max();
    for (const Column& column : layout.columns)
        narrowest = std::min(narrowest, column.rect.width());
    const QFontMetrics boldMetrics(boldFont);
    // The 6 pixels leave room for the 3-pixel text margins on each side. Bold metrics are used for
    // all columns, so the chosen form also holds for the bold current day.
    const int form = HeaderForm(layout.columns, narrowest - 6, boldMetrics);
    for (const Column& column : layout.columns) {
        const QRect headerCell(column.rect.left(), layout.header.top(), column.rect.width(),
                               layout.header.height());
        // Only the column of m_date is highlighted, and that date need not be today.
        const bool current = column.day == m_date;
        if (current) painter.fillRect(headerCell.adjusted(1, 1, 0, -1), kCurrentDayHeader);
        painter.setFont(current ? boldFont : normalFont);
        painter.setPen(Qt::black);
        const QRect textBox = headerCell.adjusted(3, 0, -3, 0);
        painter.drawText(
            textBox, Qt::AlignCenter | Qt::TextSingleLine,
            boldMetrics.elidedText(HeaderText(column.day, form), Qt::ElideRight, textBox.width()));
    }
    painter.setFont(normalFont);

    // Hours: working time light, the rest shaded, lines every half hour.
    const int gridTop = layout.grid.top();
    const int offset = layout.offset;
    const int hourHeight = std::max(1, layout.hourHeight);
    // save and restore keep this clip to the hour block only.
    painter.save();
    painter.setClipRect(layout.grid.united(layout.ruler));
    for (const Column& column : layout.columns) {
        const QRect area(column.rect.left(), gridTop, column.rect.width(), layout.grid.height());
        painter.fillRect(area, kOffHours);
        if (IsWorkingDay(column.day)) {
            // Working hours are placed with the scroll offset over the shaded column, and the clip
            // cuts off the part outside the grid.
            const int top = gridTop - offset + kWorkStartHour * hourHeight;
            const int bottom = gridTop - offset + kWorkEndHour * hourHeight;
            painter.fillRect(QRect(area.left(), top, area.width(), bottom - top), kBackground);
        }
    }
    painter.fillRect(layout.ruler, kHeaderBackground);
    for (int hour = 0; hour < 24; ++hour) {
        const int y = gridTop - offset + hour * hourHeight;
        // Skips hours wholly above or below the grid; a partly visible top hour still gets its
        // lines but no label.
        if (y + hourHeight < gridTop || y > layout.grid.bottom()) continue;
        painter.setPen(kHourLine);
        painter.drawLine(layout.grid.left(), y, layout.grid.right(), y);
        painter.setPen(kHalfHourLine);
        painter.drawLine(layout.grid.left(), y + hourHeight / 2, layout.grid.right(),
                         y + hourHeight / 2);
        if (y < gridTop) continue;  // no half-cut hour label at the top
        painter.setPen(kFrameLine);
        painter.drawLine(layout.ruler.left() + 4, y, layout.ruler.right(), y);
        painter.setPen(Qt::black);
        painter.drawText(
            QRect(layout.ruler.left(), y + 1, layout.ruler.width() - 4, metrics.height()),
            Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
            QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    painter.restore();

    // Day separators over header, band and grid.
    painter.setPen(kFrameLine);
    for (const Column& column : layout.columns) {
        painter.drawLine(column.rect.left(), 0, column.rect.left(), column.rect.bottom());
    }
    painter.drawLine(0, layout.band.top(), layout.grid.right(), layout.band.top());
    painter.drawLine(0, layout.grid.top() - 1, layout.grid.right(), layout.grid.top() - 1);

    // Appointments: band bars, then the time grid clipped to its area.
    for (const DrawnAppointment& drawn : layout.drawn) {
        // Rectangles outside the exposed region are skipped.
        if (!drawn.rect.intersects(exposed)) continue;
        // Band bars end above the grid. Everything else is a grid segment and is clipped to the
        // grid, so a scrolled segment does not paint over the band or the header.
        const bool inBand = drawn.rect.bottom() < layout.grid.top();
        if (!inBand) {
            painter.save();
            painter.setClipRect(layout.grid);
        }
        PaintAppointment(painter, drawn, false);
        if (!inBand) painter.restore();
    }
    painter.setPen(kMutedText);
    for (const auto& [area, count] : layout.more) {
        painter.drawText(area.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("+%1").arg(count));
    }
}

// Draws the weekday header from the first row's dates, then each exposed cell's background and day
// number, then the grid lines, appointment bars and "+N" marks.
void CPlannerWidget::PaintMonthView(QPainter& painter, const QRect& exposed) const {
    const Layout& layout = CurrentLayout();
    const QFontMetrics metrics(font());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QFont normalFont = font();
    QFont boldFont = normalFont;
    boldFont.setBold(true);
    const int numberHeight = metrics.height() + 4;

    painter.fillRect(layout.header, kHeaderBackground);
    // The first seven columns are Monday to Sunday, so their dates give the weekday names.
    for (int col = 0; col < 7 && col < static_cast<int>(layout.columns.size()); ++col) {
        const QRect& cell = layout.columns[static_cast<size_t>(col)].rect;
        const QRect box(cell.left() + 2, layout.header.top(), cell.width() - 4,
                        layout.header.height());
        const QDate day = layout.columns[static_cast<size_t>(col)].day;
        // Full, short and one-letter names; FittingText picks the first that fits the box.
        const QStringList names = {english.toString(day, QStringLiteral("dddd")),
                                   english.toString(day, QStringLiteral("ddd")),
                                   english.toString(day, QStringLiteral("ddd")).left(1)};
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                         FittingText(metrics, names, box.width()));
    }

    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const Column& column = layout.columns[i];
        if (!column.rect.intersects(exposed)) continue;
        // Only the month is compared, not the year. The visible range spans at most 42 days, so a
        // cell with the same month in another year cannot appear.
        const bool inMonth = column.day.month() == m_date.month();
        painter.fillRect(column.rect, inMonth ? kBackground : kOtherMonth);
        const bool current = column.day == m_date;
        const QRect numberBox(column.rect.left(), column.rect.top(), column.rect.width(),
                              numberHeight);
        if (current) painter.fillRect(numberBox.adjusted(1, 1, 0, 0), kCurrentDayHeader);
        // The first cell and every 1st of a month also show the month name, for example "Mar 1".
        const QString number = (column.day.day() == 1 || i == 0)
                                   ? english.toString(column.day, QStringLiteral("MMM d"))
                                   : QString::number(column.day.day());
        painter.setFont(current ? boldFont : normalFont);
        painter.setPen(inMonth ? QColor(Qt::black) : kMutedText);
        painter.drawText(numberBox.adjusted(4, 0, -4, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, number);
        painter.setFont(normalFont);
    }
    painter.setPen(kFrameLine);
    for (const Column& column : layout.columns) {
        painter.drawLine(column.rect.left(), column.rect.top(), column.rect.right(),
                         column.rect.top());
        painter.drawLine(column.rect.left(), column.rect.top(), column.rect.left(),
                         column.rect.bottom());
    }

    // The start time goes before the text only where it leaves room for the text.
    const bool roomForTime =
        !layout.columns.empty() && layout.columns.front().rect.width() >=
                                       3 * metrics.horizontalAdvance(QStringLiteral("00:00 "));
    // Room for the time is judged from the first cell's width, since all cells are within a pixel
    // of each other; it needs three times the width of "00:00 ".
    for (const DrawnAppointment& drawn : layout.drawn) {
        if (!drawn.rect.intersects(exposed)) continue;
        const Item& item = m_items[static_cast<size_t>(drawn.index)];
        // Only timed appointments get the time prefix, and only in the cell of their start day;
        // firstDay is the cell's own day in this view.
        const bool startsHere = FirstDayOf(item.start) == drawn.firstDay.toJulianDay();
        PaintAppointment(painter, drawn, startsHere && !InBand(item) && roomForTime);
    }
    painter.setPen(kMutedText);
    // The "+N" is right-aligned in the day-number row, opposite the number on the left.
    for (const auto& [area, count] : layout.more) {
        painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("+%1").arg(count));
    }
}
