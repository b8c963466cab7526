// The images of the folder tree's items: indices into the folder view's image list, and the image
// a folder gets by its container class or its URL name.
#pragma once

#include <string>

// Image indices of the folder view's image list.
inline constexpr int kImageCalendar = 1;
inline constexpr int kImageDrafts = 2;
inline constexpr int kImageInbox = 3;
inline constexpr int kImageJournal = 4;
inline constexpr int kImageNotes = 5;
inline constexpr int kImageOutbox = 6;
inline constexpr int kImageSentItems = 7;
inline constexpr int kImageTasks = 8;
inline constexpr int kImageDatabase = 9;  // the tree's root: the opened database file
inline constexpr int kImageMailFolder = 10;
inline constexpr int kImageContacts = 11;
inline constexpr int kImageMailbox = 12;

// The image of a folder by its container class (upper-cased before the tests).
int GetFolderImage(const std::u16string& containerClass);

// The image of a folder by its URL name (the special mail folders), else by its container class.
int FolderImageWithUrl(const std::u16string& containerClass, const std::u16string& url);
