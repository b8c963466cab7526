// When the commands of the list view's toolbar are enabled. Their enable state is refreshed
// through the frame's command routing, which asks the active view first: while the list view is
// the active view its rules apply, otherwise the frame's. Both rules of every command stand in
// one table (list_command_rules.cpp).
#pragma once

// What the rules read: the list view's own state, or the frame's copies of it.
struct ListCommandState {
    int itemCount = 0;           // rows listed for the shown folder
    bool folderLoading = false;  // a folder load runs
    bool calendarShown = false;
};

// Whose rules apply.
enum class ListCommandRules { kListView, kFrame };

// Whether command `id` of the toolbar is enabled under `rules`; a command the toolbar does not
// hold is enabled.
bool IsListCommandEnabled(int id, ListCommandRules rules, const ListCommandState& state);
