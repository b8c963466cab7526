// The walk of one B-tree from its root page: depth first, page by page, every page entered at
// most once; over the whole tree, or down the one path a 64-bit search key selects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ese/page_decoder.h"
#include "ese/progress.h"

// The pages entered by one walk.
using VisitedPages = std::unordered_set<uint32_t>;

// Branch levels deeper than this are not entered (real trees have a handful of levels; a damaged
// file can chain branch pages without end).
constexpr size_t kMaxTreeDepth = 64;

class CBTreeWalk {
  public:
    explicit CBTreeWalk(CEsePageDecoder& decoder);
    ~CBTreeWalk();
    CBTreeWalk(const CBTreeWalk&) = delete;
    CBTreeWalk& operator=(const CBTreeWalk&) = delete;

    // Called before every page entered; true stops the walk.
    CancelCheckProc cancelCheck = nullptr;
    void* cancelContext = nullptr;
    // Moved before every child of a root page (positions 0 to 100).
    IProgressBar* progressBar = nullptr;
    // Passed to the record decoder by walks without a search key; 0 means none.
    int64_t folderFilter = 0;
    // When set, a long-value leaf reached writes into this stream, at most `longValueMost`
    // bytes, instead of into the output file.
    std::FILE* longValueStream = nullptr;
    int64_t longValueMost = kLongValueMost;
    // When set, gets the size the root of the long value read into `longValueStream` declares
    // (-1 when none was read).
    int64_t* longValueDeclared = nullptr;

    // Walks the tree from `page`. Every page of a tree carries the tree's object id: a child page
    // of another object is not entered, and when the table descriptor has an object id, a root
    // page of another object yields nothing. `table` receives the rows of data leaves (null:
    // nothing is decoded); a long-value leaf reached writes the long value of `searchKey` to
    // `outputPath`.
    void Walk(int64_t page, VisitedPages& visited, CTableDef* table, int64_t searchKey,
              const std::string& outputPath, void* extra);

  private:
    struct Frame {
        std::vector<uint32_t> children;
        std::vector<int64_t> separators;
        size_t next = 0;
        int position = 100;
        bool root = false;
    };

    // Enters one page; a branch page pushes a frame.
    void EnterPage(int64_t page, CTableDef* table, int64_t searchKey, const std::string& outputPath,
                   void* extra, bool root);
    bool BelongsToTree(const uint8_t* page, CTableDef* table, bool root);
    int64_t SeparatorOf(PageKind kind, size_t entry, CTableDef* table) const;

    CEsePageDecoder& decoder_;
    std::unique_ptr<uint8_t[]> page_;
    PageTagLists tags_;
    BranchEntries branch_;
    std::vector<Frame> frames_;
    size_t depth_ = 0;
    uint32_t treeObjid_ = 0;
};
