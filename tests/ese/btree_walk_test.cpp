// The B-tree walk over hand-built trees: order, keys, cycles, depth, progress and cancel.
#include "ese/btree_walk.h"

#include <gtest/gtest.h>

#include "tests/ese/page_builder.h"

namespace {

// Size of every page built here and of the page file.
constexpr uint32_t kSize = 4096;

// The Id column's value follows a fixed four-byte start and is followed by a zero null-bitmap
// byte, so Walk reads each kept row back as this id.
Bytes IdRecord(uint32_t id) {
    Bytes record = {1, 127, 9, 0};
    AppendU32(record, id);
    record.push_back(0);  // null bitmap
    return record;
}

// Keys are the big-endian id, so node order and id order agree; objid lets a test build a page
// that belongs to another object.
PageBuilder Leaf(const std::vector<uint32_t>& ids, uint8_t nodeFlags = 0, uint32_t objid = 7) {
    PageBuilder page(kSize, 0x0802, objid);
    page.AddNode({});  // tag 0: no common prefix
    for (uint32_t id : ids) page.AddNode(LeafNode(BigEndian32(id), IdRecord(id)), nodeFlags);
    return page;
}

// Child i takes keys[i], or an empty key when fewer keys than children are given.
PageBuilder Branch(uint32_t flags, const std::vector<uint32_t>& children,
                   const std::vector<Bytes>& keys = {}) {
    PageBuilder page(kSize, flags);
    page.AddNode({});
    for (size_t i = 0; i < children.size(); ++i)
        page.AddNode(BranchNode(i < keys.size() ? keys[i] : Bytes{}, children[i]));
    return page;
}

// Observer is both the progress bar and the cancel context: positions records each SetPosition,
// pages counts cancel checks, and stopAfter of -1 never stops.
struct Observer : IProgressBar {
    void SetPosition(int position) override { positions.push_back(position); }
    std::vector<int> positions;
    int pages = 0;
    int stopAfter = -1;
};

// Passed to the walk as its cancel check; it returns true once more than stopAfter checks were
// made, so a stopAfter of 0 stops on the first.
bool CountPages(void* context) {
    auto* observer = static_cast<Observer*>(context);
    ++observer->pages;
    return observer->stopAfter >= 0 && observer->pages > observer->stopAfter;
}

class TreeWalk : public ::testing::Test {
  protected:
    TreeWalk() : file(kSize, 16) { table.AddColumn(u"Id", 4, 4, 1, 1, CColumnValue(), false); }

    // The file is opened on the first call and its decoder reused afterwards; kept rows are
    // cleared, so each call returns only its own ids.
    std::vector<uint32_t> Walk(int64_t root, int64_t key = 0) {
        CEsePageDecoder& decoder = opened ? file.decoder : file.Open();
        opened = true;
        table.keptRows.clear();
        CBTreeWalk walk(decoder);
        walk.cancelCheck = &CountPages;
        walk.cancelContext = &observer;
        walk.progressBar = &observer;
        VisitedPages visited;
        walk.Walk(root, visited, &table, key, std::string(), nullptr);
        std::vector<uint32_t> ids;
        for (const auto& row : table.keptRows) ids.push_back(ReadU32(row->GetValue(0)->Data()));
        return ids;
    }

    PageFile file;
    CTableDef table{u"t"};
    Observer observer;
    bool opened = false;
};

TEST_F(TreeWalk, ThreeLevelsInPageAndNodeOrder) {
    file.Put(4, Branch(0x0801, {5, 6}));
    file.Put(5, Branch(0x0800, {7, 8}));
    file.Put(6, Branch(0x0800, {9, 10}));
    file.Put(7, Leaf({1, 2}));
    file.Put(8, Leaf({3, 4}));
    file.Put(9, Leaf({5, 6}));
    file.Put(10, Leaf({7, 8}));
    EXPECT_EQ(Walk(4), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Seven cancel checks: the root, two branches and four leaves. The progress bar moves once per
    // root child, 50 and then 100.
    EXPECT_EQ(observer.pages, 7);
    EXPECT_EQ(observer.positions, (std::vector<int>{50, 100}));
}

TEST_F(TreeWalk, RepeatedChildrenAndCyclesAreEnteredOnce) {
    file.Put(4, Branch(0x0801, {5, 5, 6}));
    file.Put(5, Branch(0x0800, {7, 4, 5}));  // back up to the root and to itself
    file.Put(6, Branch(0x0800, {8, 6, 7}));
    file.Put(7, Leaf({1}));
    file.Put(8, Leaf({2}));
    // Repeated children and links back to the root or to the page itself are entered once, so
    // leaves 7 and 8 give one row each.
    EXPECT_EQ(Walk(4), (std::vector<uint32_t>{1, 2}));
}

TEST_F(TreeWalk, KeyedWalkEntersOneChild) {
    auto key = [](uint8_t v) { return Bytes{0x7F, 0, 0, 0, 0, 0, 0, 0, v}; };
    file.Put(4, Branch(0x0801, {7, 8, 9, 10}, {key(10), key(20), key(30), key(40)}));
    for (uint32_t leaf = 7; leaf <= 10; ++leaf) file.Put(leaf, Leaf({leaf}));
    // Each key goes to the first child whose key is greater: 20 goes past key 20 to leaf 9, 35 to
    // leaf 10, 5 to leaf 7, and 99, above every key, to the last child.
    const std::pair<int64_t, uint32_t> cases[] = {{20, 9}, {35, 10}, {5, 7}, {99, 10}};
    for (const auto& [searchKey, leaf] : cases)
        EXPECT_EQ(Walk(4, searchKey), std::vector<uint32_t>{leaf}) << searchKey;
}

TEST_F(TreeWalk, ProgressMovesBeforeEveryChildOfTheRoot) {
    file.Put(4, Branch(0x0801, {7, 8, 9, 10}));
    for (uint32_t leaf = 7; leaf <= 10; ++leaf) file.Put(leaf, Leaf({leaf}));
    Walk(4);
    // Four root children move the bar in steps of 25.
    EXPECT_EQ(observer.positions, (std::vector<int>{25, 50, 75, 100}));
}

TEST_F(TreeWalk, StopOnTheFirstCallReadsNothing) {
    file.Put(4, Branch(0x0801, {7}));
    file.Put(7, Leaf({1}));
    observer.stopAfter = 0;
    // With stopAfter 0 the first check stops the walk before any row is kept or position set.
    EXPECT_TRUE(Walk(4).empty());
    EXPECT_TRUE(observer.positions.empty());
}

TEST_F(TreeWalk, DeletedNodesAndForeignOrMissingPagesYieldNothing) {
    PageBuilder leaf = Leaf({1});
    leaf.AddNode(LeafNode(BigEndian32(2), IdRecord(2)), kNodeFlagDeleted);
    leaf.AddNode(LeafNode(BigEndian32(3), IdRecord(3)), kNodeFlagVersion);
    file.Put(4, Branch(0x0801, {7, 8, 5000}));
    file.Put(7, leaf);
    file.Put(8, Leaf({9}, 0, 99));  // a page of another object
    // The deleted node is skipped while the version-flagged one is kept; the page of object 99 and
    // the absent page 5000 give nothing.
    EXPECT_EQ(Walk(4), (std::vector<uint32_t>{1, 3}));
    // A table descriptor of another object gets nothing from this root.
    table.objid = 12;
    EXPECT_TRUE(Walk(4).empty());
}

TEST_F(TreeWalk, LongChainsOfBranchPagesEnd) {
    // A chain of distinct branch pages deeper than any real tree: the walk ends; a chain
    // within the bound reaches its leaf.
    const uint32_t deep = 200;
    for (uint32_t p = 10; p < 10 + deep; ++p) file.Put(p, Branch(0x0800, {p + 1}));
    file.Put(10 + deep, Leaf({1}));
    file.Put(5, Branch(0x0800, {6}));
    file.Put(6, Branch(0x0800, {7}));
    file.Put(7, Leaf({2}));
    // The 200-page chain ends without reaching its leaf, while the three-page chain from page 5
    // reaches leaf 7.
    EXPECT_TRUE(Walk(10).empty());
    EXPECT_EQ(Walk(5), std::vector<uint32_t>{2});
}

}  // namespace
