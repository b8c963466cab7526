// The recording panes: the tree's sorted insert, deletion and walks, and the text lines.
#include "tools/support/recording_panes.h"

#include <algorithm>
#include <utility>

namespace recording_panes {

// Builds UTF-8 in which every unit below 0x20 or in 0x7F–0x9F becomes "\x" and two lowercase hex
// digits, and a backslash is doubled, so an escape never reads like literal text; a tab gives
// "\x09". Plain units are gathered and converted together, so a surrogate pair reaches Utf16ToUtf8
// in one piece.
std::string Printable(const std::u16string& text) {
    std::u16string plain;
    std::string out;
    // Must run before each escape and once at the end, or text would come out of order or be lost.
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

// Returns 0 and inserts nothing when the parent is unknown; ids come from counting next_ up.
TreeItem RecordingTree::InsertItem(const std::u16string& text, int image, TreeItem parent) {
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
    // The slot is right only at insert time, since later inserts and deletes among the siblings
    // shift positions; GetNextSiblingItem renumbers stale slots. Among equal texts the newcomer
    // goes last: "B" lands after an existing "b".
    node.slot = static_cast<size_t>(at - siblings.begin());
    siblings.insert(at, item);
    ++insertCount;
    return item;
}

// The root and unknown ids are ignored; the subtree is walked with its own stack, so depth cannot
// overflow the call stack.
void RecordingTree::DeleteItem(TreeItem item) {
    Node* node = Find(item);
    if (node == nullptr || item == kTreeRoot) return;
    auto& siblings = Find(node->parent)->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    // The item and everything below it, without recursion.
    std::vector<TreeItem> pending{item};
    while (!pending.empty()) {
        Node* gone = Find(pending.back());
        pending.pop_back();
        // The children are queued before the node is reset, since the reset empties them.
        pending.insert(pending.end(), gone->children.begin(), gone->children.end());
        *gone = Node{};
        gone->alive = false;
    }
}

TreeItem RecordingTree::GetNextSiblingItem(TreeItem item) const {
    const Node* node = Find(item);
    if (node == nullptr || item == kTreeRoot) return 0;
    const auto& siblings = Find(node->parent)->children;
    // A stale slot makes the whole sibling list renumbered, after which the item's slot is right
    // again.
    if (node->slot >= siblings.size() || siblings[node->slot] != item) {
        for (size_t k = 0; k < siblings.size(); ++k) Find(siblings[k])->slot = k;
    }
    // 0 when the item is its parent's last child, the root or unknown.
    return node->slot + 1 < siblings.size() ? siblings[node->slot + 1] : 0;
}

// Exact, case-sensitive match, the first in sibling order; 0 when none.
TreeItem RecordingTree::FindChild(TreeItem parent, const std::u16string& text) const {
    const Node* node = Find(parent);
    if (node == nullptr) return 0;
    for (TreeItem child : node->children)
        if (Find(child)->text == text) return child;
    return 0;
}

// Steps split at '/', empty steps are skipped, so "a//b/" walks like "a/b", and an empty path
// returns `from`; for "a/b", step "a" ends at slash 1, then "b" runs to the end. A missing step
// gives 0.
TreeItem RecordingTree::FindPath(TreeItem from, const std::u16string& path) const {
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

// `from` itself is not printed; an unknown `from` gives "". Children are pushed in reverse, so the
// first child is popped first, giving preorder.
std::string RecordingTree::Dump(TreeItem from) const {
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
        // Past the cap the indent stops growing, so the level is written out.
        if (level > kDumpIndentLevels) out += "(level " + std::to_string(level) + ") ";
        out += Printable(node.text) + " [" + std::to_string(node.image) + "]\n";
        pushChildren(node, level + 1);
    }
    return out;
}

// Only ASCII a–z fold, so "_x" (0x5F) sorts after "zeta" (folded 'Z' is 0x5A).
bool RecordingTree::CaseBlindLess(const std::u16string& a, const std::u16string& b) {
    const auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    };
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

// Cells are tab-separated; image 3, value 7, text "ok" in red gives "#37ok!".
std::string RowLine(const GridRow& row) {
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

}  // namespace recording_panes
