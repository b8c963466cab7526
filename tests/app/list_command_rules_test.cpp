// The enable rules of the list view's toolbar: each command under the list view's rules and
// under the frame's, with and without what the rule asks for.
#include "app/grid/list_command_rules.h"

#include <gtest/gtest.h>

#include "app/command_ids.h"

namespace {

// Under the list view's rules, Stop is enabled only while a folder loads; under the frame's it is
// always enabled. The report needs rows under both, the calendar toggle is always enabled, the
// four planner views need the calendar shown, and a command from another bar is enabled.
TEST(ListCommandRules, EachCommandUnderTheListViewsRulesAndTheFrames) {
    // The first field is the row count, the second whether a folder is loading, and the third
    // whether the calendar is shown, as the names of the four states show.
    constexpr ListCommandState kNothing{0, false, false};
    constexpr ListCommandState kListed{3, false, false};
    constexpr ListCommandState kLoading{0, true, false};
    constexpr ListCommandState kCalendar{0, false, true};
    constexpr auto kView = ListCommandRules::kListView;
    constexpr auto kFrame = ListCommandRules::kFrame;
    const struct {
        const char* what;
        int id;
        ListCommandRules rules;
        ListCommandState state;
        bool enabled;
    } cases[] = {
        {"stop, list view active, nothing loading", ID_STOP_PROCESS, kView, kNothing, false},
        {"stop, list view active, a folder loading", ID_STOP_PROCESS, kView, kLoading, true},
        {"stop, another view active, nothing loading", ID_STOP_PROCESS, kFrame, kNothing, true},
        {"stop, another view active, a folder loading", ID_STOP_PROCESS, kFrame, kLoading, true},
        {"report, list view, no rows", ID_SAVE_LIST_HTML, kView, kNothing, false},
        {"report, list view, rows", ID_SAVE_LIST_HTML, kView, kListed, true},
        {"report, frame, no rows", ID_SAVE_LIST_HTML, kFrame, kNothing, false},
        {"report, frame, rows", ID_SAVE_LIST_HTML, kFrame, kListed, true},
        {"calendar toggle, list view", ID_TOGGLE_CALENDAR, kView, kNothing, true},
        {"calendar toggle, frame", ID_TOGGLE_CALENDAR, kFrame, kNothing, true},
        {"one day, list view, no calendar", ID_CALENDAR_DAY, kView, kNothing, false},
        {"working days, list view, calendar", ID_CALENDAR_WORKWEEK, kView, kCalendar, true},
        {"week, frame, no calendar", ID_CALENDAR_WEEK, kFrame, kLoading, false},
        {"month, frame, calendar", ID_CALENDAR_MONTH, kFrame, kCalendar, true},
        {"a command of another bar", ID_SELECT_FILE, kView, kNothing, true},
    };
    // Each case is checked alone, with its description on any failure.
    for (const auto& c : cases)
        EXPECT_EQ(IsListCommandEnabled(c.id, c.rules, c.state), c.enabled) << c.what;
}

}  // namespace
