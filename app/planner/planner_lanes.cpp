/*
 * Assigns lanes in one pass: a min-heap keyed by end frees each lane whose interval ended by the
 * current start, the lowest freed lane is reused before a new one opens, and a group closes
 * whenever no lane is busy.
 */
#include "app/planner/planner_lanes.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <set>
#include <utility>

std::vector<PlannerLane> PlaceSideBySide(const std::vector<PlannerInterval>& intervals) {
    std::vector<PlannerLane> result(intervals.size());
    // Lanes in use, ordered by the end of the interval that holds them.
    using Busy = std::pair<int64_t, int>;
    std::priority_queue<Busy, std::vector<Busy>, std::greater<Busy>> busy;
    std::set<int> freeLanes;
    int lanesOpened = 0;
    size_t groupBegin = 0;

    auto closeGroup = [&](size_t groupEnd) {
        for (size_t k = groupBegin; k < groupEnd; ++k) result[k].laneCount = lanesOpened;
        groupBegin = groupEnd;
        lanesOpened = 0;
        freeLanes.clear();
    };

    for (size_t i = 0; i < intervals.size(); ++i) {
        const int64_t start = intervals[i].start;
        const int64_t end = std::max(intervals[i].end, start + 1);
        while (!busy.empty() && busy.top().first <= start) {
            freeLanes.insert(busy.top().second);
            busy.pop();
        }
        // With nothing still running, no later interval can overlap the earlier ones; for [0,10),
        // [5,15), [20,30) the first two get laneCount 2 and the third restarts at lane 0 with
        // laneCount 1.
        if (busy.empty() && i > groupBegin) closeGroup(i);
        int lane;
        if (!freeLanes.empty()) {
            lane = *freeLanes.begin();
            freeLanes.erase(freeLanes.begin());
        } else {
            lane = lanesOpened++;
        }
        result[i].lane = lane;
        busy.emplace(end, lane);
    }
    closeGroup(intervals.size());
    return result;
}
