#include "app/grid/list_command_rules.h"

#include "app/command_ids.h"

namespace {

enum class EnabledWhen { kAlways, kItemsListed, kFolderLoading, kCalendarShown };

struct CommandRule {
    int id;
    EnabledWhen byListView;
    EnabledWhen byFrame;
};

// Stop is the one command whose two rules differ: the list view offers it only while a folder
// load runs, the frame always (a stop with nothing running is ignored by the frame's handler).
constexpr CommandRule kCommandRules[] = {
    {ID_SAVE_LIST_HTML, EnabledWhen::kItemsListed, EnabledWhen::kItemsListed},
    {ID_STOP_PROCESS, EnabledWhen::kFolderLoading, EnabledWhen::kAlways},
    {ID_TOGGLE_CALENDAR, EnabledWhen::kAlways, EnabledWhen::kAlways},
    {ID_CALENDAR_DAY, EnabledWhen::kCalendarShown, EnabledWhen::kCalendarShown},
    {ID_CALENDAR_WORKWEEK, EnabledWhen::kCalendarShown, EnabledWhen::kCalendarShown},
    {ID_CALENDAR_WEEK, EnabledWhen::kCalendarShown, EnabledWhen::kCalendarShown},
    {ID_CALENDAR_MONTH, EnabledWhen::kCalendarShown, EnabledWhen::kCalendarShown},
};

bool Holds(EnabledWhen condition, const ListCommandState& state) {
    switch (condition) {
        case EnabledWhen::kAlways:
            return true;
        case EnabledWhen::kItemsListed:
            return state.itemCount != 0;
        case EnabledWhen::kFolderLoading:
            return state.folderLoading;
        case EnabledWhen::kCalendarShown:
            return state.calendarShown;
    }
    return true;
}

}  // namespace

bool IsListCommandEnabled(int id, ListCommandRules rules, const ListCommandState& state) {
    for (const CommandRule& rule : kCommandRules)
        if (rule.id == id)
            return Holds(rules == ListCommandRules::kListView ? rule.byListView : rule.byFrame,
                         state);
    return true;
}
