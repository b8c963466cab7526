// Placement of overlapping intervals side by side: each interval gets a lane, and every group of
// intervals that overlap one another (directly or through others) shares one lane count, so that
// they split the width of their day between them.
#pragma once

#include <cstdint>
#include <vector>

struct PlannerInterval {
    int64_t start = 0;  // any unit; the end is exclusive
    int64_t end = 0;
};

struct PlannerLane {
    int lane = 0;       // 0-based column inside the group
    int laneCount = 1;  // columns of the group the interval belongs to
};

// Intervals must be sorted by start. Each interval takes the lowest lane that is free at its start.
// An interval with end <= start is taken as ending at start + 1.
std::vector<PlannerLane> PlaceSideBySide(const std::vector<PlannerInterval>& intervals);
