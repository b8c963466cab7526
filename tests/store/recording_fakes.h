// Recording implementations of the store's window interfaces, for tests and the text tools.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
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
// an equal text after the ones already there), with expand state and deletion.
class RecordingTree : public ITreeControl {
  public:
    struct Node {
        std::u16string text;
        int image = 0;
        TreeItem parent = kTreeRoot;
        std::vector<TreeItem> children;
        bool expanded = false;
        std::u16string upperText;  // the text upper-cased, for the sibling order
    };

    RecordingTree() { nodes_[kTreeRoot] = Node{}; }

    TreeItem InsertItem(const std::u16string& text, int image, TreeItem parent) override {
        if (!nodes_.count(parent)) return 0;
        const TreeItem item = next_++;
        nodes_[item] = Node{text, image, parent, {}, false, ToUpperAscii(text)};
        auto& siblings = nodes_[parent].children;
        // The siblings stand in order: after the last one whose text is not greater.
        const std::u16string& key = nodes_[item].upperText;
        auto at = std::upper_bound(
            siblings.begin(), siblings.end(), key,
            [&](const std::u16string& k, TreeItem other) { return k < nodes_[other].upperText; });
        siblings.insert(at, item);
        ++insertCount;
        return item;
    }
    void Expand(TreeItem item) override {
        if (nodes_.count(item)) nodes_[item].expanded = true;
    }
    void DeleteItem(TreeItem item) override {
        auto it = nodes_.find(item);
        if (it == nodes_.end() || item == kTreeRoot) return;
        for (TreeItem child : std::vector<TreeItem>(it->second.children)) DeleteItem(child);
        auto& siblings = nodes_[it->second.parent].children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
        nodes_.erase(item);
    }
    void DeleteAllItems() override {
        nodes_.clear();
        nodes_[kTreeRoot] = Node{};
    }
    TreeItem GetChildItem(TreeItem item) const override {
        auto it = nodes_.find(item);
        return it == nodes_.end() || it->second.children.empty() ? 0 : it->second.children[0];
    }
    TreeItem GetNextSiblingItem(TreeItem item) const override {
        auto it = nodes_.find(item);
        if (it == nodes_.end() || item == kTreeRoot) return 0;
        const auto& siblings = nodes_.at(it->second.parent).children;
        auto at = std::find(siblings.begin(), siblings.end(), item);
        return at == siblings.end() || at + 1 == siblings.end() ? 0 : *(at + 1);
    }
    std::u16string GetItemText(TreeItem item) const override {
        auto it = nodes_.find(item);
        return it == nodes_.end() ? std::u16string() : it->second.text;
    }
    int GetItemImage(TreeItem item) const override {
        auto it = nodes_.find(item);
        return it == nodes_.end() ? -1 : it->second.image;
    }

    bool Exists(TreeItem item) const { return nodes_.count(item) != 0; }
    bool IsExpanded(TreeItem item) const {
        auto it = nodes_.find(item);
        return it != nodes_.end() && it->second.expanded;
    }
    TreeItem GetParent(TreeItem item) const {
        auto it = nodes_.find(item);
        return it == nodes_.end() ? 0 : it->second.parent;
    }
    std::vector<TreeItem> Children(TreeItem item) const {
        auto it = nodes_.find(item);
        return it == nodes_.end() ? std::vector<TreeItem>() : it->second.children;
    }
    // The child with this text (the first one), 0 when none.
    TreeItem FindChild(TreeItem parent, const std::u16string& text) const {
        for (TreeItem child : Children(parent))
            if (nodes_.at(child).text == text) return child;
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
        const auto pushChildren = [&](TreeItem parent, size_t level) {
            const auto& children = nodes_.at(parent).children;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.emplace_back(*it, level);
        };
        if (nodes_.count(from)) pushChildren(from, 0);
        while (!pending.empty()) {
            const auto [item, level] = pending.back();
            pending.pop_back();
            const Node& node = nodes_.at(item);
            out.append(std::min(level, kDumpIndentLevels) * 2, ' ');
            if (level > kDumpIndentLevels) out += "(level " + std::to_string(level) + ") ";
            out += Printable(node.text) + " [" + std::to_string(node.image) + "]\n";
            pushChildren(item, level + 1);
        }
        return out;
    }

    int insertCount = 0;

  private:
    std::map<TreeItem, Node> nodes_;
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
