// Folder images of the folder tree and the bookkeeping the tree build keeps while it runs.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/mailbox_folders.h"
#include "store/tree_control.h"

// Image indices of the folder view's image list.
inline constexpr int kImageCalendar = 1;
inline constexpr int kImageDrafts = 2;
inline constexpr int kImageInbox = 3;
inline constexpr int kImageJournal = 4;
inline constexpr int kImageNotes = 5;
inline constexpr int kImageOutbox = 6;
inline constexpr int kImageSentItems = 7;
inline constexpr int kImageTasks = 8;
inline constexpr int kImageMailFolder = 10;
inline constexpr int kImageContacts = 11;
inline constexpr int kImageMailbox = 12;

// The image of a folder by its container class (upper-cased before the tests).
int GetFolderImage(const std::u16string& containerClass);

// Lookup tables that stand beside the reader's tree bookkeeping lists while a tree is built, so
// that large folder tables are placed in time proportional to their size. They answer exactly
// what a search of those lists (and of the tree control's children) would answer.
struct FolderTreeIndex {
    // Per folder list: parent id text -> positions of its folders, in list order.
    std::unordered_map<const CMailboxFolders*, std::unordered_map<std::u16string, std::vector<int>>>
        children;
    // (mailbox number, folder id) pairs, looked up without copying either text.
    struct PairHash {
        using is_transparent = void;
        size_t operator()(std::pair<std::u16string_view, std::u16string_view> pair) const {
            const size_t first = std::hash<std::u16string_view>()(pair.first);
            return first ^ (std::hash<std::u16string_view>()(pair.second) + 0x9e3779b97f4a7c15ULL +
                            (first << 6) + (first >> 2));
        }
    };
    struct PairEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return a.first == b.first && a.second == b.second;
        }
    };
    std::unordered_set<std::pair<std::u16string, std::u16string>, PairHash, PairEqual> visitedPairs;
    std::unordered_set<std::u16string> insertedIds;
    // Ids of the folders whose subtrees are being placed: a folder that reappears among its own
    // descendants is treated as visited, so a parent-id loop ends.
    std::unordered_set<std::u16string> descending;
    // Texts of the children of tree items, filled from the control when first asked.
    std::unordered_map<TreeItem, std::unordered_set<std::u16string>> childTexts;
};
