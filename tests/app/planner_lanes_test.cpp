// Overlapping intervals side by side: the lane each takes and the lane count of its group.
#include "app/planner/planner_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// "(lane/count)" for each interval.
std::string Describe(const std::vector<PlannerLane>& lanes) {
    std::string text;
    for (const PlannerLane& lane : lanes) {
        text += "(" + std::to_string(lane.lane) + "/" + std::to_string(lane.laneCount) + ")";
    }
    return text;
}

bool Overlap(const PlannerInterval& a, const PlannerInterval& b) {
    const int64_t aEnd = std::max(a.end, a.start + 1);
    const int64_t bEnd = std::max(b.end, b.start + 1);
    return a.start < bEnd && b.start < aEnd;
}

}  // namespace

TEST(PlannerLanes, PlacesEachIntervalInTheLowestFreeLane) {
    struct Case {
        const char* what;
        std::vector<PlannerInterval> intervals;  // sorted by start
        std::vector<PlannerLane> expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {{10, 20}}, {{0, 1}}},
        {"apart", {{0, 5}, {7, 9}}, {{0, 1}, {0, 1}}},
        {"one ends where the next starts", {{0, 5}, {5, 9}}, {{0, 1}, {0, 1}}},
        {"two overlap", {{0, 5}, {3, 9}}, {{0, 2}, {1, 2}}},
        {"three at once", {{0, 5}, {0, 5}, {0, 5}}, {{0, 3}, {1, 3}, {2, 3}}},
        // The third overlaps the second only: it takes the lane the first has left, and the
        // chain is one group of two lanes.
        {"a chain", {{0, 4}, {2, 8}, {5, 9}}, {{0, 2}, {1, 2}, {0, 2}}},
        {"nested", {{0, 10}, {1, 3}, {4, 6}}, {{0, 2}, {1, 2}, {1, 2}}},
        // Lanes 0 and 1 are held to the end; lane 2 is free again when the fourth starts.
        {"the lowest free lane",
         {{0, 10}, {0, 10}, {0, 2}, {3, 5}},
         {{0, 3}, {1, 3}, {2, 3}, {2, 3}}},
        // Each group counts its own lanes.
        {"two groups", {{0, 4}, {1, 4}, {2, 4}, {6, 8}}, {{0, 3}, {1, 3}, {2, 3}, {0, 1}}},
        // No length is taken as a length of one.
        {"without length, overlapping", {{5, 5}, {5, 7}}, {{0, 2}, {1, 2}}},
        {"without length, apart", {{5, 5}, {6, 8}}, {{0, 1}, {0, 1}}},
        {"ending before the start", {{5, 2}, {6, 8}}, {{0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(PlaceSideBySide(c.intervals)), Describe(c.expected)) << c.what;
    }
}

// On random days of many intervals: no two overlapping intervals share a lane, every interval of
// a group (intervals joined by overlaps) has the group's count, and that count is the most
// intervals of the group that overlap at one moment, so no width is wasted.
TEST(PlannerLanes, RandomDaysUseTheFewestLanesThatKeepOverlapsApart) {
    std::mt19937 random(7);
    for (int day = 0; day < 200; ++day) {
        std::vector<PlannerInterval> intervals(1 + random() % 40);
        for (PlannerInterval& interval : intervals) {
            interval.start = static_cast<int64_t>(random() % 1440);
            interval.end = interval.start + static_cast<int64_t>(random() % 180);
        }
        std::sort(
            intervals.begin(), intervals.end(),
            [](const PlannerInterval& a, const PlannerInterval& b) { return a.start < b.start; });
        const std::vector<PlannerLane> lanes = PlaceSideBySide(intervals);
        ASSERT_EQ(lanes.size(), intervals.size());

        // Groups: an interval starts a new one when it begins after every earlier one ended.
        std::vector<int> group(intervals.size());
        int64_t reach = intervals[0].start;
        int groups = 0;
        for (size_t i = 0; i < intervals.size(); ++i) {
            if (i > 0 && intervals[i].start >= reach) ++groups;
            group[i] = groups;
            reach = std::max(reach, std::max(intervals[i].end, intervals[i].start + 1));
        }
        std::vector<int> deepest(static_cast<size_t>(groups + 1), 0);
        for (size_t i = 0; i < intervals.size(); ++i) {
            ASSERT_GE(lanes[i].lane, 0);
            ASSERT_LT(lanes[i].lane, lanes[i].laneCount);
            int depth = 0;  // intervals that hold the moment this one starts
            for (size_t j = 0; j < intervals.size(); ++j) {
                if (j != i && Overlap(intervals[i], intervals[j])) {
                    ASSERT_NE(lanes[i].lane, lanes[j].lane) << "day " << day;
                    ASSERT_EQ(lanes[i].laneCount, lanes[j].laneCount) << "day " << day;
                }
                const int64_t end = std::max(intervals[j].end, intervals[j].start + 1);
                if (intervals[j].start <= intervals[i].start && end > intervals[i].start) ++depth;
            }
            int& groupDepth = deepest[static_cast<size_t>(group[i])];
            groupDepth = std::max(groupDepth, depth);
        }
        for (size_t i = 0; i < intervals.size(); ++i) {
            ASSERT_EQ(lanes[i].laneCount, deepest[static_cast<size_t>(group[i])]) << "day " << day;
        }
    }
}
