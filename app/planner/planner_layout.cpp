/*
 * Computes a planner layout from the model alone. Time views first place whole-day and longer
 * appointments into band lanes, then size the header, band, ruler and scrolled hour grid from how
 * many lanes fit. After that they draw the band bars and lay each day's shorter appointments side
 * by side through PlaceSideBySide. Month views cut the grid into week rows of seven cells and
 * stack each day's appointments as bars. Every helper appends to the PlannerLayout it is given,
 * and later steps read the day columns, grid and offset that earlier steps stored.
 */
#include "app/planner/planner_layout.h"

#include <QPoint>
#include <algorithm>

#include "app/planner/planner_lanes.h"

namespace {

// A whole-day or longer appointment in the band of a time view.
struct BandBar {
    int index;
    int firstColumn;  // the days it covers among those shown
    int lastColumn;
    // Lane 0 is the band's top row; lanes at or beyond the shown count are counted, not drawn.
    int lane;
};

// A shorter appointment's part of one day, in seconds of that day.
struct DaySegment {
    int index;
    // Clipped to the day and widened to at least one bar's worth of seconds, so a segment is never
    // empty.
    int64_t start;
    int64_t end;
};

int BarHeight(const PlannerMetrics& metrics) {
    return metrics.lineHeight + 2;
}

int ShownDayCount(const CPlannerModel& model) {
    return static_cast<int>(model.FirstVisibleDate().daysTo(model.LastVisibleDate())) + 1;
}

// The band appointments of the days shown, in lanes: by start, the longer first, each in the
// lowest lane that is free on its first day. Returns the number of lanes used.
int PlaceBandBars(const CPlannerModel& model, std::vector<BandBar>* bars) {
    const int64_t firstJulian = model.FirstVisibleDate().toJulianDay();
    const int dayCount = ShownDayCount(model);
    std::vector<int> inBand;
    for (int column = 0; column < dayCount; ++column) {
        std::vector<int> onDay;
        model.CollectOnDay(firstJulian + column, &onDay);
        for (int index : onDay) {
            if (model.At(index).InBand()) inBand.push_back(index);
        }
    }
    // Removes the copies of a multi-day appointment collected once from each shown day it touches;
    // the index order also fixes the tie order the stable sort keeps.
    std::sort(inBand.begin(), inBand.end());
    inBand.erase(std::unique(inBand.begin(), inBand.end()), inBand.end());
    // By start, with the later end first at equal starts, so a longer bar takes the lower lane.
    std::stable_sort(inBand.begin(), inBand.end(), [&model](int a, int b) {
        const PlannerAppointment& x = model.At(a);
        const PlannerAppointment& y = model.At(b);
        if (x.start != y.start) return x.start < y.start;
        return x.end > y.end;
    });
    std::vector<int> laneEnds;  // last column taken in each lane
    for (int index : inBand) {
        const PlannerAppointment& appointment = model.At(index);
        // Clamped to the shown columns: a bar that began before the first shown day starts in
        // column 0, and one running past the last ends in the last column.
        const int firstColumn =
            static_cast<int>(std::max<int64_t>(0, appointment.FirstDay() - firstJulian));
        const int lastColumn =
            static_cast<int>(std::min<int64_t>(dayCount - 1, appointment.LastDay() - firstJulian));
        // Takes the first lane whose last bar ended before this column: with A in columns 0-2 on
        // lane 0, B in 2-3 goes to lane 1 and C in 3-4 back to lane 0.
        size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] >= firstColumn) ++lane;
        // No lane is free, so a new one opens; the lane count grows only here.
        if (lane == laneEnds.size()) laneEnds.push_back(lastColumn);
        laneEnds[lane] = lastColumn;
        bars->push_back({index, firstColumn, lastColumn, static_cast<int>(lane)});
    }
    return static_cast<int>(laneEnds.size());
}

int TimeHeaderHeight(const PlannerMetrics& metrics) {
    return metrics.lineHeight + 8;
}

// The band takes at most a third of what lies under the header.
int MaxBandLanes(QSize size, const PlannerMetrics& metrics) {
    const int height = std::max(0, size.height());
    // Example: height 600 and line height 16 give a header of 24 and bars of 18, so (600 - 24) / 3
    // / 19 = 10 lanes; at least one lane is always allowed.
    return std::max(1, (height - TimeHeaderHeight(metrics)) / 3 / (BarHeight(metrics) + 1));
}

// Header, band, ruler, grid and the day columns of a time view whose band shows the given number
// of lanes; the hour height, the scrolled offset and the scroll range.
void LayOutTimeAreas(const CPlannerModel& model, QSize size, const PlannerMetrics& metrics,
                     int shownLanes, int topSeconds, PlannerLayout* layout) {
    const int barHeight = BarHeight(metrics);
    const int width = std::max(0, size.width());
    const int height = std::max(0, size.height());
    const int dayCount = ShownDayCount(model);

    const int headerHeight = TimeHeaderHeight(metrics);
    // Each lane takes a bar and a pixel of gap, plus 4 pixels of margin, so a band with no lanes
    // is still 4 pixels high.
    const int bandHeight = shownLanes * (barHeight + 1) + 4;
    const int rulerWidth = metrics.rulerTextWidth + 10;
    const int gridTop = headerHeight + bandHeight;
    const int gridHeight = std::max(0, height - gridTop);

    // Hours at least two bars high (one per half hour); larger when the whole day fits.
    const int hourHeight = std::max(2 * barHeight, gridHeight / 24);
    const int dayHeight = 24 * hourHeight;
    // Example: a grid 500 high with bars of 18 gives hours of max(36, 20) = 36, a day of 864
    // pixels and so a scroll bar with a maximum of 364.
    const bool scrolls = dayHeight > gridHeight;
    const int scrollWidth = scrolls ? metrics.scrollBarWidth : 0;
    const int maxOffset = std::max(0, dayHeight - gridHeight);
    // The wanted top time becomes pixels: topSeconds 28800 (eight o'clock) at 36 pixels an hour is
    // offset 288; the 64-bit product keeps the multiplication from overflowing, and the clamp
    // stops scrolling past the day's end.
    const int offset = std::clamp(
        static_cast<int>(static_cast<int64_t>(topSeconds) * hourHeight / kSecondsPerHour), 0,
        maxOffset);
    // When the whole day fits, scroll keeps its defaults with shown false, and no width is taken
    // for a bar.
    if (scrolls) {
        PlannerScrollRange& scroll = layout->scroll;
        scroll.shown = true;
        scroll.geometry = QRect(width - scrollWidth, gridTop, scrollWidth, gridHeight);
        scroll.maximum = maxOffset;
        scroll.pageStep = std::max(1, gridHeight);
        scroll.singleStep = std::max(1, hourHeight / 2);
        scroll.value = offset;
    }

    const int contentWidth = std::max(0, width - rulerWidth - scrollWidth);
    layout->header = QRect(0, 0, width, headerHeight);
    layout->band = QRect(0, headerHeight, width - scrollWidth, bandHeight);
    layout->grid = QRect(rulerWidth, gridTop, contentWidth, gridHeight);
    layout->ruler = QRect(0, gridTop, rulerWidth, gridHeight);
    layout->hourHeight = hourHeight;
    layout->offset = offset;
    const QDate firstDay = model.FirstVisibleDate();
    // Column edges come from whole-width products divided per column, so the rounding remainder is
    // spread and neighbouring columns meet without gaps; each column spans the view's full height,
    // header included.
    for (int column = 0; column < dayCount; ++column) {
        const int left = rulerWidth + column * contentWidth / dayCount;
        const int right = rulerWidth + (column + 1) * contentWidth / dayCount;
        layout->days.push_back({firstDay.addDays(column), QRect(left, 0, right - left, height)});
    }
}

// The band's bars in their lanes; bars of lanes beyond the band's height are counted instead,
// on every day they cover.
void LayOutBandBars(const std::vector<BandBar>& bars, int shownLanes, const PlannerMetrics& metrics,
                    PlannerLayout* layout) {
    const int barHeight = BarHeight(metrics);
    const int top = layout->band.top();
    // The columns laid out before this step begin at the first shown day, the day that bar columns
    // count from.
    const QDate firstDay = layout->days.front().day;
    std::vector<int> hiddenOnDay(layout->days.size(), 0);
    for (const BandBar& bar : bars) {
        // A hidden bar adds one to layout->hidden but one to the +N count of every column it
        // covers.
        if (bar.lane >= shownLanes) {
            for (int column = bar.firstColumn; column <= bar.lastColumn; ++column) {
                ++hiddenOnDay[static_cast<size_t>(column)];
            }
            ++layout->hidden;
            continue;
        }
        const QRect& first = layout->days[static_cast<size_t>(bar.firstColumn)].rect;
        const QRect& last = layout->days[static_cast<size_t>(bar.lastColumn)].rect;
        // Lanes stack downward from 2 pixels below the band's top, each a bar and one pixel of gap
        // apart.
        const int barTop = top + 2 + bar.lane * (barHeight + 1);
        // The corner form of QRect is inclusive, so the bar is barHeight tall and inset 2 pixels
        // from the outer edges of its first and last day.
        const QRect rect(QPoint(first.left() + 2, barTop),
                         QPoint(last.right() - 2, barTop + barHeight - 1));
        layout->drawn.push_back(
            {bar.index, firstDay.addDays(bar.firstColumn), firstDay.addDays(bar.lastColumn), rect});
    }
    for (size_t column = 0; column < layout->days.size(); ++column) {
        if (hiddenOnDay[column] == 0) continue;
        const QRect& area = layout->days[column].rect;
        layout->more.push_back(
            {QRect(area.left(), top, area.width(), layout->band.height()), hiddenOnDay[column]});
    }
}

// Shorter appointments: in the time grid of each day they touch, side by side where they
// overlap. An appointment is drawn at least one bar high.
void LayOutDayAppointments(const CPlannerModel& model, const PlannerMetrics& metrics,
                           PlannerLayout* layout) {
    const int barHeight = BarHeight(metrics);
    const int hourHeight = layout->hourHeight;
    const int gridTop = layout->grid.top();
    const int offset = layout->offset;
    // Seconds that take one bar's height, rounded up: bars of 18 at 36 pixels an hour give 1800,
    // so an appointment of a few minutes is still drawn half an hour tall.
    const int64_t minimumSeconds = (barHeight * kSecondsPerHour + hourHeight - 1) / hourHeight;
    auto yOf = [&](int64_t secondsOfDay) {
        // Maps seconds of the day to a widget y with the scrolled offset removed, so times
        // scrolled away above land above the grid's top.
        return gridTop - offset + static_cast<int>(secondsOfDay * hourHeight / kSecondsPerHour);
    };
    for (const PlannerDayArea& column : layout->days) {
        // On the same scale as ToClockSeconds, so appointment times minus dayStart give seconds of
        // this day.
        const int64_t dayStart = column.day.toJulianDay() * kSecondsPerDay;
        std::vector<int> onDay;
        model.CollectOnDay(column.day.toJulianDay(), &onDay);
        std::vector<DaySegment> segments;
        for (int index : onDay) {
            const PlannerAppointment& appointment = model.At(index);
            if (appointment.InBand()) continue;
            // Clips to this day: an appointment from 22:00 to 02:00 becomes 79200 to 86400 on its
            // first day and 0 to 7200 on the next.
            const int64_t start = std::max(appointment.start, dayStart) - dayStart;
            const int64_t end = std::min(appointment.end, dayStart + kSecondsPerDay) - dayStart;
            segments.push_back({index, start, std::max(end, start + minimumSeconds)});
        }
        // PlaceSideBySide needs starts in order; the later end first and then the index break
        // ties, so the result does not depend on the order CollectOnDay returns.
        std::sort(segments.begin(), segments.end(), [](const DaySegment& a, const DaySegment& b) {
            if (a.start != b.start) return a.start < b.start;
            if (a.end != b.end) return a.end > b.end;
            return a.index < b.index;
        });
        std::vector<PlannerInterval> intervals;
        intervals.reserve(segments.size());
        for (const DaySegment& segment : segments) {
            intervals.push_back({segment.start, segment.end});
        }
        const std::vector<PlannerLane> lanes = PlaceSideBySide(intervals);

        const QRect& area = column.rect;
        const int usable = std::max(1, area.width() - 6);
        for (size_t k = 0; k < segments.size(); ++k) {
            // Example: a usable width of 94 split into 2 lanes puts lane 1 from 48 to 94 pixels
            // right of the column's left edge, next to lane 0 without overlapping it.
            const int left = area.left() + 1 + lanes[k].lane * usable / lanes[k].laneCount;
            const int right =
                area.left() + 1 + (lanes[k].lane + 1) * usable / lanes[k].laneCount - 1;
            const int top = yOf(segments[k].start);
            // At least one bar high even when the segment's pixels round to less.
            const int bottom = std::max(yOf(segments[k].end), top + barHeight) - 1;
            const QRect rect(QPoint(left, top), QPoint(std::max(left, right), bottom));
            // Rectangles wholly scrolled out of the grid are left out; partly visible ones are
            // kept whole.
            if (!rect.intersects(layout->grid)) continue;
            layout->drawn.push_back({segments[k].index, column.day, column.day, rect});
        }
    }
}

void LayOutTimeView(const CPlannerModel& model, QSize size, const PlannerMetrics& metrics,
                    int topSeconds, PlannerLayout* layout) {
    std::vector<BandBar> bars;
    // The band's lanes are placed first because their shown count sets the band height, which
    // decides where the grid starts and how tall hours are.
    const int bandLanes = PlaceBandBars(model, &bars);
    const int maxLanes = MaxBandLanes(size, metrics);
    const int shownLanes = std::min(bandLanes, maxLanes);
    // Strictly less: with as many lanes as allowed, one more bar would only be hidden and would
    // not change the areas.
    layout->bandHasRoom = bandLanes < maxLanes;
    LayOutTimeAreas(model, size, metrics, shownLanes, topSeconds, layout);
    // Bars need the day columns, and day appointments need the hour height, offset and grid, so
    // this order is required.
    LayOutBandBars(bars, shownLanes, metrics, layout);
    LayOutDayAppointments(model, metrics, layout);
}

// Whole weeks in rows of seven cells under a header of day names. A cell shows its date and as
// many appointments as fit, one bar each: whole-day and longer ones first, then the others by
// start; the rest is counted in the date's line.
void LayOutMonthView(const CPlannerModel& model, QSize size, const PlannerMetrics& metrics,
                     PlannerLayout* layout) {
    const int barHeight = BarHeight(metrics);
    const int width = std::max(0, size.width());
    const int height = std::max(0, size.height());
    const QDate firstDay = model.FirstVisibleDate();
    const int dayCount = ShownDayCount(model);
    // Month ranges run Monday to Sunday, so the day count is a whole number of weeks.
    const int rows = dayCount / 7;
    const int headerHeight = metrics.lineHeight + 6;
    const int numberHeight = metrics.lineHeight + 4;
    layout->header = QRect(0, 0, width, headerHeight);
    layout->grid = QRect(0, headerHeight, width, std::max(0, height - headerHeight));

    const int gridHeight = layout->grid.height();
    for (int i = 0; i < dayCount; ++i) {
        const int row = i / 7;
        const int column = i % 7;
        const int left = column * width / 7;
        const int right = (column + 1) * width / 7;
        // Row edges use the same spread-remainder division as the columns.
        const int top = headerHeight + row * gridHeight / rows;
        const int bottom = headerHeight + (row + 1) * gridHeight / rows;
        const QDate day = firstDay.addDays(i);
        const QRect cell(left, top, right - left, bottom - top);
        layout->days.push_back({day, cell});

        std::vector<int> onDay;
        model.CollectOnDay(day.toJulianDay(), &onDay);
        // Band appointments come first, then by start, the later end first, then by index.
        std::sort(onDay.begin(), onDay.end(), [&model](int a, int b) {
            const PlannerAppointment& x = model.At(a);
            const PlannerAppointment& y = model.At(b);
            if (x.InBand() != y.InBand()) return x.InBand();
            if (x.start != y.start) return x.start < y.start;
            if (x.end != y.end) return x.end > y.end;
            return a < b;
        });
        // Example: a cell 100 high with line height 16 has a date line of 20 and bars of 18, so
        // (100 - 20 - 2) / 19 = 4 bars fit.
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
            layout->more.push_back({QRect(left, top, cell.width(), numberHeight), hidden});
        }
    }
}

}  // namespace

// Resets the layout first, since every step appends to its vectors and adds to hidden, so a reused
// layout would otherwise keep the previous call's parts.
void LayOutPlanner(const CPlannerModel& model, QSize size, const PlannerMetrics& metrics,
                   int topSeconds, PlannerLayout* layout) {
    *layout = PlannerLayout();
    if (model.IsTimeView()) {
        LayOutTimeView(model, size, metrics, topSeconds, layout);
    } else {
        LayOutMonthView(model, size, metrics, layout);
    }
}

// Inverse of the offset computed from topSeconds: offset 288 at 36 pixels an hour gives 28800; an
// hour height of 0 is taken as 1.
int SecondsOfDayAtOffset(int offset, int hourHeight) {
    return static_cast<int>(static_cast<int64_t>(offset) * kSecondsPerHour /
                            std::max(1, hourHeight));
}
