// Item kinds and the message-class rules of the item list.
#pragma once

#include <cstdint>
#include <string>

// The kind of an item, derived from its message class; also the image index of the list's type
// cell.
using ItemType = int32_t;
inline constexpr ItemType kItemMail = 0;
inline constexpr ItemType kItemJournal = 6;
inline constexpr ItemType kItemTask = 7;
inline constexpr ItemType kItemAppointment = 8;
inline constexpr ItemType kItemContact = 9;
inline constexpr ItemType kItemStickyNote = 10;
inline constexpr ItemType kItemDistributionList = 11;

ItemType GetItemTypeFromClass(const std::u16string& messageClass);

// Classes of items that are never listed (rules, configuration, schedules...).
bool IsSystemMessageClass(const std::u16string& messageClass);

// Whether a class is listed; with `showAll` every class is.
bool IsListedMessageClass(const std::u16string& messageClass, bool showAll);
