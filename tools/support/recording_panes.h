// Recording implementations of the store's window interfaces: the tree, the item grid, the
// calendar and the preview kept as data, and printed as text lines. edbtree draws with them;
// the benchmarks and the tests use them in place of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "store/item_grid.h"
#include "store/planner.h"
#include "store/preview_panes.h"
#include "store/tree_control.h"

namespace recording_panes {

// Text for one line of a terminal: control characters (C0, DEL and C1) as "\xNN" and the
// backslash doubled, everything else as UTF-8.
std::string Printable(const std::u16string& text);

// A tree control: items in sorted position among their siblings (case-insensitive text order,
// an equal text after the ones already there), with expand state and deletion. Items are numbered
// in insertion order and kept in a vector by number, so every operation but the sorted insert
// (a search and a move of the later siblings) takes constant time.
class RecordingTree : public ITreeControl {
  public:
    struct Node {
        std::u16string text;
        int image = 0;
        TreeItem parent = kTreeRoot;
        std::vector<TreeItem> children;
        bool expanded = false;
        bool alive = true;
        // Where the item last stood among its siblings; checked before use, renumbered when stale.
        mutable size_t slot = 0;
    };

    RecordingTree() { nodes_.emplace_back(); }

    TreeItem InsertItem(const std::u16string& text, int image, TreeItem parent) override;
    void Expand(TreeItem item) override {
        if (Node* node = Find(item)) node->expanded = true;
    }
    void DeleteItem(TreeItem item) override;
    void DeleteAllItems() override {
        nodes_.clear();
        nodes_.emplace_back();
        first_ = next_;
    }
    TreeItem GetChildItem(TreeItem item) const override {
        const Node* node = Find(item);
        return node == nullptr || node->children.empty() ? 0 : node->children[0];
    }
    TreeItem GetNextSiblingItem(TreeItem item) const override;
    std::u16string GetItemText(TreeItem item) const override {
        const Node* node = Find(item);
        return node == nullptr ? std::u16string() : node->text;
    }
    int GetItemImage(TreeItem item) const override {
        const Node* node = Find(item);
        return node == nullptr ? -1 : node->image;
    }

    bool Exists(TreeItem item) const { return Find(item) != nullptr; }
    bool IsExpanded(TreeItem item) const {
        const Node* node = Find(item);
        return node != nullptr && node->expanded;
    }
    TreeItem GetParent(TreeItem item) const {
        const Node* node = Find(item);
        return node == nullptr ? 0 : node->parent;
    }
    std::vector<TreeItem> Children(TreeItem item) const {
        const Node* node = Find(item);
        return node == nullptr ? std::vector<TreeItem>() : node->children;
    }
    // The child with this text (the first one), 0 when none.
    TreeItem FindChild(TreeItem parent, const std::u16string& text) const;
    // Follows "a/b/c" from `from`; 0 when a step is missing.
    TreeItem FindPath(TreeItem from, const std::u16string& path) const;
    // One line per item, "text [image]" with control characters escaped (Printable), two blanks
    // of indent per level; deeper than kDumpIndentLevels the indent stops growing and the line
    // says its level, "(level N) ", so that the output grows with the number of items alone.
    // Iterative: any depth.
    static constexpr size_t kDumpIndentLevels = 32;
    std::string Dump(TreeItem from = kTreeRoot) const;

    int insertCount = 0;

  private:
    // ASCII letters compared without case, as upper-case letters.
    static bool CaseBlindLess(const std::u16string& a, const std::u16string& b);

    // The node of an item: the root at 0, the items numbered from first_ after it; null for an
    // item that is not there (never made, deleted, or gone with DeleteAllItems).
    const Node* Find(TreeItem item) const {
        if (item == kTreeRoot) return &nodes_[0];
        if (item < first_ || item - first_ + 1 >= nodes_.size()) return nullptr;
        const Node& node = nodes_[static_cast<size_t>(item - first_ + 1)];
        return node.alive ? &node : nullptr;
    }
    Node* Find(TreeItem item) {
        return const_cast<Node*>(static_cast<const RecordingTree*>(this)->Find(item));
    }

    std::vector<Node> nodes_;
    TreeItem first_ = 1;  // the number of the first item after the root in nodes_
    TreeItem next_ = 1;
};

class RecordingGrid : public IItemGrid {
  public:
    void RemoveAll() override {
        rows.clear();
        selected = -1;
        ++removeAllCount;
    }
    void Invalidate() override {}
    int GetColumnCount() const override { return kGridColumnCount; }
    void AddRow(const GridRow& row, bool) override { rows.push_back(row); }
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    bool GetSelectedRow(GridRow* out) const override {
        if (selected < 0 || selected >= GetRowCount()) return false;
        if (out) *out = rows[static_cast<size_t>(selected)];
        return true;
    }

    std::vector<GridRow> rows;
    int selected = -1;
    int removeAllCount = 0;
};

class RecordingPlanner : public IPlanner {
  public:
    void AddAppointment(const Appointment& appointment, bool) override {
        appointments.push_back(appointment);
    }
    void RemoveAllAppointments(bool) override { appointments.clear(); }
    void SetDate(const CivilTime& date, bool) override { dates.push_back(date); }

    std::vector<Appointment> appointments;
    std::vector<CivilTime> dates;
};

class RecordingPreview : public IMailPreviewView, public IPreviewHost {
  public:
    void SetDateText(const std::u16string& text) override { calls.push_back(u"date:" + text); }
    void SetToText(const std::u16string& text) override { calls.push_back(u"to:" + text); }
    void SetHeader(const std::u16string& from, const std::u16string& subject, int type) override {
        calls.push_back(u"header:" + from + u"|" + subject + u"|" +
                        Utf8ToUtf16(std::to_string(type)));
    }
    void FillAttachmentList(const std::vector<std::u16string>& names) override {
        std::u16string joined;
        for (const auto& name : names) joined += name + u";";
        calls.push_back(u"attachments:" + joined);
    }
    void SetItemDetailsText(const std::u16string& text) override {
        calls.push_back(u"details:" + text);
    }
    void SetLeftOutNote(const std::u16string& text) override {
        calls.push_back(u"leftout:" + text);
    }
    void NavigateContentBrowser(const std::string& path) override {
        calls.push_back(u"navigate:" + Utf8ToUtf16(path));
    }
    void ShowRtfFile(const std::string& path) override {
        calls.push_back(u"rtf:" + Utf8ToUtf16(path));
    }
    void ShowPlainText(const std::u16string& text) override { calls.push_back(u"plain:" + text); }

    std::vector<std::u16string> calls;
};

// A grid row as one text line: the eleven cells separated by tabs (an image as "#n", the key
// cell as its number, a red cell marked "!").
std::string RowLine(const GridRow& row);

}  // namespace recording_panes
