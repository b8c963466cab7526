// Command numbers of the menus, toolbars and keys.
#pragma once

// This program's own commands use numbers in the 32800s, while file new/open and about/exit use
// numbers in the 57600s.
inline constexpr int ID_SELECT_FILE = 32863;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_SAVE_TO_PST = 32860;
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;

// The list view's toolbar.
inline constexpr int ID_SAVE_LIST_HTML = 32870;
// The list view's toolbar commands take consecutive numbers from 32870 to 32876.
inline constexpr int ID_STOP_PROCESS = 32871;
inline constexpr int ID_TOGGLE_CALENDAR = 32872;
inline constexpr int ID_CALENDAR_DAY = 32873;
inline constexpr int ID_CALENDAR_WORKWEEK = 32874;
inline constexpr int ID_CALENDAR_WEEK = 32875;
inline constexpr int ID_CALENDAR_MONTH = 32876;
