// Recording implementations of the store's window interfaces, for tests and the text tools.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "store/item_grid.h"
#include "store/planner.h"
#include "store/preview_panes.h"
#include "store/progress_controls.h"
#include "store/tree_control.h"

namespace fakes {

// Text for one line of a terminal: control characters (C0, DEL and C1) as "\xNN" and the
// backslash doubled, everything else as UTF-8.
inline std::string Printable(const std::u16string& text) {
    std::u16string plain;
    std::string out;
    const auto flush = [&] {
        out += Utf16ToUtf8(plain);
        plain.clear();
    };
    for (char16_t ch : text) {
        if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) {
            static const char* digits = "0123456789abcdef";
            flush();
            out += "\\x";
            out += digits[ch >> 4];
            out += digits[ch & 15];
        } else if (ch == u'\\') {
            flush();
            out += "\\\\";
        } else {
            plain += ch;
        }
    }
    flush();
    return out;
}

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

    TreeItem InsertItem(const std::u16string& text, int image, TreeItem parent) override {
        if (Find(parent) == nullptr) return 0;
        const TreeItem item = next_++;
        nodes_.push_back(Node{text, image, parent, {}, false, true, 0});
        Node& node = nodes_.back();
        auto& siblings = Find(parent)->children;
        // The siblings stand in order: after the last one whose text is not greater.
        auto at = std::upper_bound(siblings.begin(), siblings.end(), node.text,
                                   [&](const std::u16string& key, TreeItem other) {
                                       return CaseBlindLess(key, Find(other)->text);
                                   });
        node.slot = static_cast<size_t>(at - siblings.begin());
        siblings.insert(at, item);
        ++insertCount;
        return item;
    }
    void Expand(TreeItem item) override {
        if (Node* node = Find(item)) node->expanded = true;
    }
    void DeleteItem(TreeItem item) override {
        Node* node = Find(item);
        if (node == nullptr || item == kTreeRoot) return;
        auto& siblings = Find(node->parent)->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
        // The item and everything below it, without recursion.
        std::vector<TreeItem> pending{item};
        while (!pending.empty()) {
            Node* gone = Find(pending.back());
            pending.pop_back();
            pending.insert(pending.end(), gone->children.begin(), gone->children.end());
            *gone = Node{};
            gone->alive = false;
        }
    }
    void DeleteAllItems() override {
        nodes_.clear();
        nodes_.emplace_back();
        first_ = next_;
    }
    TreeItem GetChildItem(TreeItem item) const override {
        const Node* node = Find(item);
        return node == nullptr || node->children.empty() ? 0 : node->children[0];
    }
    TreeItem GetNextSiblingItem(TreeItem item) const override {
        const Node* node = Find(item);
        if (node == nullptr || item == kTreeRoot) return 0;
        const auto& siblings = Find(node->parent)->children;
        if (node->slot >= siblings.size() || siblings[node->slot] != item) {
            for (size_t k = 0; k < siblings.size(); ++k) Find(siblings[k])->slot = k;
        }
        return node->slot + 1 < siblings.size() ? siblings[node->slot + 1] : 0;
    }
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
    TreeItem FindChild(TreeItem parent, const std::u16string& text) const {
        const Node* node = Find(parent);
        if (node == nullptr) return 0;
        for (TreeItem child : node->children)
            if (Find(child)->text == text) return child;
        return 0;
    }
    // Follows "a/b/c" from `from`; 0 when a step is missing.
    TreeItem FindPath(TreeItem from, const std::u16string& path) const {
        TreeItem item = from;
        size_t start = 0;
        while (item != 0 && start <= path.size()) {
            const size_t slash = path.find(u'/', start);
            const std::u16string step = path.substr(start, slash - start);
            if (!step.empty()) item = FindChild(item, step);
            if (slash == std::u16string::npos) break;
            start = slash + 1;
        }
        return item;
    }
    // One line per item, "text [image]" with control characters escaped (Printable), two blanks
    // of indent per level; deeper than kDumpIndentLevels the indent stops growing and the line
    // says its level, "(level N) ", so that the output grows with the number of items alone.
    // Iterative: any depth.
    static constexpr size_t kDumpIndentLevels = 32;
    std::string Dump(TreeItem from = kTreeRoot) const {
        std::string out;
        // The items still to print, each with its level, the next one last.
        std::vector<std::pair<TreeItem, size_t>> pending;
        const auto pushChildren = [&](const Node& parent, size_t level) {
            const auto& children = parent.children;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.emplace_back(*it, level);
        };
        if (const Node* node = Find(from)) pushChildren(*node, 0);
        while (!pending.empty()) {
            const auto [item, level] = pending.back();
            pending.pop_back();
            const Node& node = *Find(item);
            out.append(std::min(level, kDumpIndentLevels) * 2, ' ');
            if (level > kDumpIndentLevels) out += "(level " + std::to_string(level) + ") ";
            out += Printable(node.text) + " [" + std::to_string(node.image) + "]\n";
            pushChildren(node, level + 1);
        }
        return out;
    }

    int insertCount = 0;

  private:
    // ASCII letters compared without case, as upper-case letters.
    static bool CaseBlindLess(const std::u16string& a, const std::u16string& b) {
        const auto upper = [](char16_t c) {
            return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        };
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
    }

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
    int GetColumnCount() const override { return 11; }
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

class RecordingText : public ITextControl {
  public:
    void SetText(const std::u16string& text) override { texts.push_back(text); }
    std::u16string Last() const { return texts.empty() ? std::u16string() : texts.back(); }
    std::vector<std::u16string> texts;
};

class RecordingBar : public IProgressBar {
  public:
    void SetPosition(int position) override { positions.push_back(position); }
    std::vector<int> positions;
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
inline std::string RowLine(const GridRow& row) {
    std::string out;
    for (size_t i = 0; i < row.cells.size(); ++i) {
        const GridCell& cell = row.cells[i];
        if (i) out += '\t';
        if (cell.image >= 0) out += "#" + std::to_string(cell.image);
        if (cell.hasValue) out += std::to_string(cell.value);
        out += Printable(cell.text);
        if (cell.textColor == kTextColorRed) out += "!";
    }
    return out;
}

}  // namespace fakes
