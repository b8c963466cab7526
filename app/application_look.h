// The application looks: each look id selects a style and palette of our own. The four Office
// 2007 ids select the same blue look, whose main toolbar carries the banner.
#pragma once

#include <QColor>
#include <QString>

inline constexpr int ID_VIEW_APPLOOK_2000 = 32833;
inline constexpr int ID_VIEW_APPLOOK_XP = 32834;
inline constexpr int ID_VIEW_APPLOOK_2003 = 32835;
inline constexpr int ID_VIEW_APPLOOK_WIN_XP = 32836;
inline constexpr int ID_VIEW_APPLOOK_VS2005 = 32837;
inline constexpr int ID_VIEW_APPLOOK_2007_1 = 32838;
inline constexpr int ID_VIEW_APPLOOK_2007_2 = 32839;
inline constexpr int ID_VIEW_APPLOOK_2007_3 = 32840;
inline constexpr int ID_VIEW_APPLOOK_2007_4 = 32841;
inline constexpr int ID_VIEW_APPLOOK_VS2008 = 32842;

// The name of the look (its manager) for an id; empty for an id that selects none.
QString LookName(int look);
// True for the ids of the look that paints the banner.
bool IsBannerLook(int look);
// Applies the style and palette of a look to the application; an unknown id changes nothing.
// Returns false when it changed nothing.
bool ApplyLookStyle(int look);
// The name of the look in force ("" before any was applied).
QString CurrentLookName();

// The main toolbar's banner background: fill colour RGB(221, 233, 248).
inline const QColor kBannerFillColor(221, 233, 248);
