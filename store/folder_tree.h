// The bookkeeping the folder tree build keeps while it runs.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/mailbox_folders.h"
#include "store/text_numbering.h"
#include "store/tree_control.h"

// Lookup tables that stand beside the reader's tree bookkeeping lists while a tree is built, so
// that large folder tables are placed in time proportional to their size. They answer exactly
// what a search of those lists (and of the tree control's children) would answer.
//
// Each id or mailbox-number text is hashed once, when its folder list is first used, and gets a
// number; the lookups of the build work on those numbers. Texts are kept as views: of the
// folder lists, the mailbox lists and constant texts, none of which changes while a build runs,
// or of the index's own copies (`ownedTexts`) for texts that may change: those read back from
// the tree control and those of the reader's bookkeeping lists, which grow during the build. An
// index never outlives the build (or the call) it serves.
struct FolderTreeIndex {
    using Text = std::u16string_view;

    TextNumbering textNumbers;
    // Per text number: kInserted (an inserted folder or mailbox has this id), kDescending (the
    // subtree of a folder with this id is being placed: a folder that reappears among its own
    // descendants is treated as visited, so a parent-id loop ends).
    static constexpr uint8_t kInserted = 1;
    static constexpr uint8_t kDescending = 2;
    std::vector<uint8_t> textFlags;

    // The numbers of one folder list: each folder's id and mailbox number, and the positions
    // ordered by parent number (list order within a parent) beside their parents' numbers.
    struct ListNumbers {
        std::vector<int> ids;
        std::vector<int> mailboxes;
        std::vector<int> byParent;
        std::vector<int> parentOfByParent;
    };
    std::unordered_map<const CMailboxFolders*, ListNumbers> lists;

    // Visited (mailbox number, folder id) pairs, as their two numbers.
    std::unordered_set<uint64_t> visitedPairs;

    // (tree item, text) for the children of the items in `textsRead`, whose texts were read from
    // the control when first asked and follow every insert since.
    template <typename First>
    struct PairHash {
        size_t operator()(const std::pair<First, Text>& pair) const {
            const size_t first = std::hash<First>()(pair.first);
            return first ^ (std::hash<Text>()(pair.second) + 0x9e3779b97f4a7c15ULL + (first << 6) +
                            (first >> 2));
        }
    };
    std::unordered_set<TreeItem> textsRead;
    struct ItemTextEqual {
        bool operator()(const std::pair<TreeItem, Text>& a,
                        const std::pair<TreeItem, Text>& b) const {
            return a.first == b.first && TextNumbering::Same(a.second, b.second);
        }
    };
    std::unordered_set<std::pair<TreeItem, Text>, PairHash<TreeItem>, ItemTextEqual> childTexts;
    // Copies behind the views of texts that may change; a deque keeps them in place as it grows.
    std::deque<std::u16string> ownedTexts;
};
