// The folder tree: mailboxes (or the public store's first-level folders) and their folders as
// tree items, and the bookkeeping that maps a tree item back to its folder.
#include "store/folder_tree.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "store/folder_id_text.h"
#include "store/folder_images.h"

namespace {

// Constant item texts: static, so the index may keep views of them.
const std::u16string kPublicFolder = u"Public Folder";
const std::u16string kOtherFolders = u"Other Folders";
constexpr char16_t kIpmSubtree[] = u"IPM_SUBTREE";

// Entries that every list of a folder record holds.
int FolderCount(const CMailboxFolders& lists) {
    return static_cast<int>(std::min({lists.names.size(), lists.ids.size(), lists.parentIds.size(),
                                      lists.mailboxNumbers.size(), lists.containerClasses.size(),
                                      lists.urlNames.size()}));
}

// Folders in every list of the reader: a bound for the bookkeeping of one build.
size_t AllFolderCount(const CEdbReader& reader) {
    size_t count = static_cast<size_t>(FolderCount(reader.folders));
    for (const auto& record : reader.folderRecords)
        if (record) count += static_cast<size_t>(FolderCount(*record));
    return count;
}

// The tree build working on one reader: its bookkeeping lists and their lookup tables. Texts
// handed to it must stay unchanged while the index lives (see FolderTreeIndex).
class TreeBuilder {
  public:
    using ListNumbers = FolderTreeIndex::ListNumbers;

    explicit TreeBuilder(CEdbReader& reader) : r_(reader), index_(EnsureIndex(reader)) {}

    // The numbers of the folders of `lists`, made when first asked.
    const ListNumbers& NumbersOf(const CMailboxFolders& lists) {
        auto [it, added] = index_.lists.try_emplace(&lists);
        if (added) NumberList(lists, &it->second);
        return it->second;
    }

    // The number of a text; -1 for a text never numbered (no folder list holds it).
    int FindNumber(std::u16string_view text) const { return index_.textNumbers.Find(text); }

    // The positions of the folders of a list whose parent id has this number, in list order.
    static std::span<const int> ChildrenOf(const ListNumbers& numbers, int parent) {
        if (parent < 0) return {};
        const auto [from, to] = std::equal_range(numbers.parentOfByParent.begin(),
                                                 numbers.parentOfByParent.end(), parent);
        return std::span<const int>(numbers.byParent)
            .subspan(static_cast<size_t>(from - numbers.parentOfByParent.begin()),
                     static_cast<size_t>(to - from));
    }

    bool IsVisited(int mailbox, int id) const {
        return mailbox >= 0 && id >= 0 && index_.visitedPairs.count(PairKey(mailbox, id)) != 0;
    }

    // Folder `at` of `lists` (numbered as `numbers`) is visited.
    void AddVisited(const CMailboxFolders& lists, const ListNumbers& numbers, size_t at) {
        r_.visitedMailboxNumbers.push_back(lists.mailboxNumbers[at]);
        r_.visitedFolderIds.push_back(lists.ids[at]);
        index_.visitedPairs.insert(PairKey(numbers.mailboxes[at], numbers.ids[at]));
    }

    bool IsInserted(int id) const { return HasFlag(id, FolderTreeIndex::kInserted); }

    void AddInserted(TreeItem item, const std::u16string& idText, int id) {
        r_.insertedItems.push_back(item);
        r_.insertedIds.push_back(idText);
        index_.textFlags[static_cast<size_t>(id)] |= FolderTreeIndex::kInserted;
    }

    bool IsDescending(int id) const { return HasFlag(id, FolderTreeIndex::kDescending); }
    void BeginDescent(int id) {
        index_.textFlags[static_cast<size_t>(id)] |= FolderTreeIndex::kDescending;
    }
    void EndDescent(int id) {
        index_.textFlags[static_cast<size_t>(id)] &=
            static_cast<uint8_t>(~FolderTreeIndex::kDescending);
    }

    // The number of a text that stays unchanged while the index lives, numbered if new.
    int Number(const std::u16string& stableText) { return NumberText(index_, stableText); }

    // FindTreeChildByText, answered from the child texts seen so far.
    bool HasChildText(std::u16string_view name, TreeItem parent) {
        if (r_.settingShowDuplicateFolders) return false;
        if (index_.textsRead.insert(parent).second) {
            for (TreeItem child = r_.treeControl->GetChildItem(parent); child != 0;
                 child = r_.treeControl->GetNextSiblingItem(child)) {
                const std::u16string& text =
                    index_.ownedTexts.emplace_back(r_.treeControl->GetItemText(child));
                index_.childTexts.emplace(parent, text);
            }
        }
        return index_.childTexts.count({parent, name}) != 0;
    }

    TreeItem Insert(const std::u16string& text, int image, TreeItem parent) {
        const TreeItem item = r_.treeControl->InsertItem(text, image, parent);
        if (index_.textsRead.count(parent) != 0) index_.childTexts.emplace(parent, text);
        return item;
    }

  private:
    static uint64_t PairKey(int mailbox, int id) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(mailbox)) << 32) |
               static_cast<uint32_t>(id);
    }

    bool HasFlag(int number, uint8_t flag) const {
        return number >= 0 && (index_.textFlags[static_cast<size_t>(number)] & flag) != 0;
    }

    static int NumberText(FolderTreeIndex& index, std::u16string_view text) {
        const int number = index.textNumbers.Number(text);
        if (static_cast<size_t>(number) == index.textFlags.size()) index.textFlags.push_back(0);
        return number;
    }

    void NumberList(const CMailboxFolders& lists, ListNumbers* numbers) {
        const auto count = static_cast<size_t>(FolderCount(lists));
        numbers->ids.resize(count);
        numbers->mailboxes.resize(count);
        std::vector<int> parents(count);
        for (size_t i = 0; i < count; ++i) {
            numbers->ids[i] = NumberText(index_, lists.ids[i]);
            numbers->mailboxes[i] = NumberText(index_, lists.mailboxNumbers[i]);
            parents[i] = NumberText(index_, lists.parentIds[i]);
        }
        numbers->byParent.resize(count);
        for (size_t i = 0; i < count; ++i) numbers->byParent[i] = static_cast<int>(i);
        std::stable_sort(numbers->byParent.begin(), numbers->byParent.end(), [&](int a, int b) {
            return parents[static_cast<size_t>(a)] < parents[static_cast<size_t>(b)];
        });
        numbers->parentOfByParent.resize(count);
        for (size_t k = 0; k < count; ++k)
            numbers->parentOfByParent[k] = parents[static_cast<size_t>(numbers->byParent[k])];
    }

    static FolderTreeIndex& EnsureIndex(CEdbReader& reader) {
        if (!reader.treeIndex) {
            auto index = std::make_shared<FolderTreeIndex>();
            const size_t folders = AllFolderCount(reader) + reader.mailboxNumbers.size();
            const size_t visited =
                std::min(reader.visitedMailboxNumbers.size(), reader.visitedFolderIds.size());
            index->textNumbers.Reserve(folders);
            index->textFlags.reserve(folders);
            index->visitedPairs.reserve(visited + folders);
            // The reader's lists grow during the build: their texts are copied.
            for (size_t i = 0; i < visited; ++i) {
                const int mailbox = NumberText(
                    *index, index->ownedTexts.emplace_back(reader.visitedMailboxNumbers[i]));
                const int id =
                    NumberText(*index, index->ownedTexts.emplace_back(reader.visitedFolderIds[i]));
                index->visitedPairs.insert(PairKey(mailbox, id));
            }
            for (const std::u16string& id : reader.insertedIds) {
                const int number = NumberText(*index, index->ownedTexts.emplace_back(id));
                index->textFlags[static_cast<size_t>(number)] |= FolderTreeIndex::kInserted;
            }
            reader.treeIndex = std::move(index);
        }
        return *reader.treeIndex;
    }

    CEdbReader& r_;
    FolderTreeIndex& index_;
};

// Drops the reader's tree index when a build (or a call that made the index) ends, also by an
// exception: the index holds views of texts that may change after it.
class IndexScope {
  public:
    IndexScope(CEdbReader& reader, bool owner) : reader_(reader), owner_(owner) {}
    ~IndexScope() {
        if (owner_) reader_.treeIndex.reset();
    }
    IndexScope(const IndexScope&) = delete;
    IndexScope& operator=(const IndexScope&) = delete;

  private:
    CEdbReader& reader_;
    bool owner_;
};

}  // namespace

bool CEdbReader::BuildFolderTree() {
    visitedMailboxNumbers.clear();
    visitedFolderIds.clear();
    insertedItems.clear();
    insertedIds.clear();
    treeIndex.reset();
    if (treeControl == nullptr) return true;
    // Each folder is visited about once; up to revision 16 every placed folder and mailbox is
    // also bookkept as inserted.
    const size_t folderCount = AllFolderCount(*this);
    visitedMailboxNumbers.reserve(folderCount);
    visitedFolderIds.reserve(folderCount);
    if (!HasNewerLayout(formatRevision)) {
        insertedItems.reserve(folderCount + mailboxNumbers.size());
        insertedIds.reserve(folderCount + mailboxNumbers.size());
    }
    const IndexScope scope(*this, true);
    TreeBuilder builder(*this);

    if (!mailboxNames.empty()) {
        // A private store: one item per mailbox, its folders below.
        publicStore = 0;
        const size_t count = std::min(mailboxNames.size(), mailboxNumbers.size());
        for (size_t k = 0; k < count; ++k) {
            if (cancelCheck && cancelCheck(cancelContext)) break;
            const std::u16string& name = mailboxNames[k];
            const std::u16string& number = mailboxNumbers[k];
            const std::u16string upper = ToUpperAscii(name);
            if (upper.find(u"CN=") != std::u16string::npos &&
                upper.find(u"O=") != std::u16string::npos)
                continue;
            if (builder.IsInserted(builder.FindNumber(number))) continue;
            const TreeItem item = builder.Insert(name, kImageMailbox, rootItem);
            treeControl->Expand(rootItem);
            if (HasNewerLayout(formatRevision))
                currentRecord = FindMailboxFoldersByName(u"FOLDERS-" + FormatFolderIdShort(number));
            else
                builder.AddInserted(item, number, builder.Number(number));
            AddFolderChildren(item, number);
        }
    } else {
        // A public store: every folder not yet placed at the first level.
        publicStore = 1;
        const TreeItem databaseItem = rootItem;
        const TreeItem publicItem = builder.Insert(kPublicFolder, kImageMailbox, rootItem);
        rootItem = publicItem;
        CMailboxFolders* lists = &folders;
        if (HasNewerLayout(formatRevision)) {
            currentRecord = FindMailboxFoldersByName(u"FOLDERS");
            lists = currentRecord;
        }
        TreeItem otherItem = 0;
        TreeItem subtreeItem = 0;
        const int count = lists ? FolderCount(*lists) : 0;
        const TreeBuilder::ListNumbers* numbers = lists ? &builder.NumbersOf(*lists) : nullptr;
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<size_t>(i);
            const std::u16string& name = lists->names[at];
            const std::u16string& id = lists->ids[at];
            const int idNumber = numbers->ids[at];
            if (builder.IsVisited(numbers->mailboxes[at], idNumber)) continue;
            if (builder.HasChildText(name, publicItem)) continue;
            TreeItem parent = publicItem;
            if (name != kIpmSubtree) {
                if (otherItem == 0)
                    otherItem = builder.Insert(kOtherFolders, kImageMailbox, publicItem);
                parent = otherItem;
            }
            const TreeItem item =
                builder.Insert(name, GetFolderImage(lists->containerClasses[at]), parent);
            if (name == kIpmSubtree) subtreeItem = item;
            if (HasNewerLayout(formatRevision)) {
                if (lists->treeItems.size() <= at) lists->treeItems.resize(at + 1, 0);
                lists->treeItems[at] = item;
            }
            treeControl->Expand(publicItem);
            builder.AddInserted(item, id, idNumber);
            builder.BeginDescent(idNumber);
            AddFolderChildren(item, id);
            builder.EndDescent(idNumber);
            builder.AddVisited(*lists, *numbers, at);
        }
        if (treeControl->GetChildItem(publicItem) == 0) {
            treeControl->DeleteItem(publicItem);
        } else {
            treeControl->Expand(databaseItem);
            if (subtreeItem != 0) treeControl->Expand(subtreeItem);
        }
    }
    return true;
}

void CEdbReader::AddFolderChildren(TreeItem parent, const std::u16string& parentId) {
    if (treeControl == nullptr) return;
    // Called on its own (not from a tree build), the lookup tables last for this call only.
    const IndexScope scope(*this, treeIndex == nullptr);
    TreeBuilder builder(*this);
    CMailboxFolders& lists = currentRecord ? *currentRecord : folders;
    const TreeBuilder::ListNumbers& numbers = builder.NumbersOf(lists);

    // Depth first without recursion: each frame places the children of one folder; when it ends,
    // the folder whose subtree it placed is marked visited.
    struct Frame {
        TreeItem target;
        std::span<const int> children;
        size_t next;
        int owner;  // the folder whose children these are; -1 for the call's own parent
    };
    std::vector<Frame> stack;
    stack.push_back({parent, builder.ChildrenOf(numbers, builder.FindNumber(parentId)), 0, -1});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.children.size()) {
            const int owner = frame.owner;
            stack.pop_back();
            if (owner >= 0) {
                const auto at = static_cast<size_t>(owner);
                builder.EndDescent(numbers.ids[at]);
                builder.AddVisited(lists, numbers, at);
            }
            continue;
        }
        const int i = frame.children[frame.next++];
        const TreeItem parentItem = frame.target;
        const auto at = static_cast<size_t>(i);
        const std::u16string& url = lists.urlNames[at];
        const int id = numbers.ids[at];
        const int mailbox = numbers.mailboxes[at];
        if (url.find(u"NON_IPM_SUB") != std::u16string::npos) continue;

        // A folder with the URL name "/" is not shown: its children go to the parent item.
        const bool passThrough = url == u"/";
        TreeItem target = parentItem;
        bool inserted = false;
        if (!passThrough) {
            const bool placed = builder.IsInserted(id) || builder.IsVisited(mailbox, id) ||
                                builder.IsDescending(id) ||
                                builder.HasChildText(lists.names[at], parentItem);
            if (!placed) {
                target =
                    builder.Insert(lists.names[at],
                                   FolderImageWithUrl(lists.containerClasses[at], url), parentItem);
                inserted = true;
                if (currentRecord) {
                    if (lists.treeItems.size() <= at) lists.treeItems.resize(at + 1, 0);
                    lists.treeItems[at] = target;
                } else {
                    builder.AddInserted(target, lists.ids[at], id);
                }
            }
        }
        if ((inserted || passThrough) && !builder.IsVisited(mailbox, id) &&
            !builder.IsDescending(id)) {
            const std::span<const int> children = TreeBuilder::ChildrenOf(numbers, id);
            if (!children.empty()) {
                builder.BeginDescent(id);
                stack.push_back({target, children, 0, i});
                continue;
            }
        }
        builder.AddVisited(lists, numbers, at);
    }
}

bool CEdbReader::HasChildFolders(const std::u16string& folderId) const {
    const CMailboxFolders& lists = currentRecord ? *currentRecord : folders;
    return std::find(lists.parentIds.begin(), lists.parentIds.end(), folderId) !=
           lists.parentIds.end();
}

bool CEdbReader::FindTreeChildByText(const std::u16string& name, TreeItem parent) const {
    if (settingShowDuplicateFolders || treeControl == nullptr) return false;
    for (TreeItem child = treeControl->GetChildItem(parent); child != 0;
         child = treeControl->GetNextSiblingItem(child))
        if (treeControl->GetItemText(child) == name) return true;
    return false;
}

bool CEdbReader::HasFolderPair(const std::u16string& mailboxNumber,
                               const std::u16string& folderId) const {
    const size_t count = std::min(visitedMailboxNumbers.size(), visitedFolderIds.size());
    for (size_t i = 0; i < count; ++i)
        if (visitedMailboxNumbers[i] == mailboxNumber && visitedFolderIds[i] == folderId)
            return true;
    return false;
}

std::u16string CEdbReader::GetFolderIdOfTreeItem(TreeItem item) const {
    const size_t count = std::min(insertedItems.size(), insertedIds.size());
    for (size_t i = 0; i < count; ++i)
        if (insertedItems[i] == item) return insertedIds[i];
    return {};
}

CMailboxFolders* CEdbReader::FindMailboxFoldersByName(std::u16string_view name) const {
    // Compared letter by letter, ASCII letters without case: no upper-cased copies per record.
    auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    };
    for (const auto& record : folderRecords) {
        const std::u16string& table = record->tableName;
        if (table.size() == name.size() &&
            std::equal(table.begin(), table.end(), name.begin(),
                       [&](char16_t a, char16_t b) { return upper(a) == upper(b); }))
            return record.get();
    }
    return nullptr;
}

std::u16string CEdbReader::FindFolderRecordByItem(TreeItem item, std::u16string* folderId,
                                                  int64_t* folderId64) const {
    if (item == 0) return {};  // 0 is no item; unplaced folders hold 0 in their slot
    for (const auto& record : folderRecords) {
        const auto& items = record->treeItems;
        const auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end()) continue;
        const auto at = static_cast<size_t>(found - items.begin());
        if (folderId) *folderId = at < record->ids.size() ? record->ids[at] : std::u16string();
        if (folderId64) *folderId64 = at < record->ids64.size() ? record->ids64[at] : 0;
        return record->tableName;
    }
    return {};
}
