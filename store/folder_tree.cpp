// The folder tree: mailboxes (or the public store's first-level folders) and their folders as
// tree items, and the bookkeeping that maps a tree item back to its folder.
#include "store/folder_tree.h"

#include <algorithm>
#include <span>

#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "store/folder_id_text.h"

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
    explicit TreeBuilder(CEdbReader& reader) : r_(reader), index_(EnsureIndex(reader)) {}

    // The positions of the folders of `lists` whose parent id is `id`, in list order.
    std::span<const int> ChildrenOf(const CMailboxFolders& lists, std::u16string_view id) {
        auto [it, added] = index_.children.try_emplace(&lists);
        FolderTreeIndex::ChildGroups& groups = it->second;
        if (added) Group(lists, &groups);
        const auto found = groups.groupOfParent.find(id);
        if (found == groups.groupOfParent.end()) return {};
        const auto group = static_cast<size_t>(found->second);
        const auto from = static_cast<size_t>(groups.starts[group]);
        return std::span<const int>(groups.positions)
            .subspan(from, static_cast<size_t>(groups.starts[group + 1]) - from);
    }

    bool IsVisited(std::u16string_view mailboxNumber, std::u16string_view folderId) const {
        return index_.visitedPairs.count({mailboxNumber, folderId}) != 0;
    }

    void AddVisited(const std::u16string& mailboxNumber, const std::u16string& folderId) {
        r_.visitedMailboxNumbers.push_back(mailboxNumber);
        r_.visitedFolderIds.push_back(folderId);
        index_.visitedPairs.emplace(mailboxNumber, folderId);
    }

    bool IsInserted(std::u16string_view id) const { return index_.insertedIds.count(id) != 0; }

    void AddInserted(TreeItem item, const std::u16string& id) {
        r_.insertedItems.push_back(item);
        r_.insertedIds.push_back(id);
        index_.insertedIds.insert(id);
    }

    bool IsDescending(std::u16string_view id) const { return index_.descending.count(id) != 0; }
    void BeginDescent(const std::u16string& id) { index_.descending.insert(id); }
    void EndDescent(const std::u16string& id) { index_.descending.erase(id); }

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
    // Groups the positions of `lists` by parent id (a counting sort: the groups in order of
    // their first folder, each in list order).
    static void Group(const CMailboxFolders& lists, FolderTreeIndex::ChildGroups* groups) {
        const auto count = static_cast<size_t>(FolderCount(lists));
        std::vector<int> groupOfFolder(count);
        std::vector<int> sizes;
        groups->groupOfParent.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const auto [it, added] = groups->groupOfParent.try_emplace(
                lists.parentIds[i], static_cast<int>(sizes.size()));
            if (added) sizes.push_back(0);
            groupOfFolder[i] = it->second;
            ++sizes[static_cast<size_t>(it->second)];
        }
        groups->starts.assign(sizes.size() + 1, 0);
        for (size_t g = 0; g < sizes.size(); ++g)
            groups->starts[g + 1] = groups->starts[g] + sizes[g];
        std::vector<int> next(groups->starts.begin(), groups->starts.end() - 1);
        groups->positions.resize(count);
        for (size_t i = 0; i < count; ++i)
            groups->positions[static_cast<size_t>(next[static_cast<size_t>(groupOfFolder[i])]++)] =
                static_cast<int>(i);
    }

    static FolderTreeIndex& EnsureIndex(CEdbReader& reader) {
        if (!reader.treeIndex) {
            auto index = std::make_shared<FolderTreeIndex>();
            const size_t folders = AllFolderCount(reader) + reader.mailboxNumbers.size();
            const size_t visited =
                std::min(reader.visitedMailboxNumbers.size(), reader.visitedFolderIds.size());
            index->visitedPairs.reserve(visited + folders);
            index->insertedIds.reserve(reader.insertedIds.size() + folders);
            // The reader's lists grow during the build: their texts are copied.
            for (size_t i = 0; i < visited; ++i) {
                const std::u16string& number =
                    index->ownedTexts.emplace_back(reader.visitedMailboxNumbers[i]);
                const std::u16string& id =
                    index->ownedTexts.emplace_back(reader.visitedFolderIds[i]);
                index->visitedPairs.emplace(number, id);
            }
            for (const std::u16string& id : reader.insertedIds)
                index->insertedIds.insert(index->ownedTexts.emplace_back(id));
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

int FolderImageWithUrl(const std::u16string& containerClass, const std::u16string& url) {
    if (url == u"/Inbox") return kImageInbox;
    if (url == u"/Outbox") return kImageOutbox;
    if (url == u"/Drafts") return kImageDrafts;
    if (url == u"/Sent Items") return kImageSentItems;
    if (url == u"/Deleted Items") return kImageMailFolder;
    return GetFolderImage(containerClass);
}

}  // namespace

int GetFolderImage(const std::u16string& containerClass) {
    static constexpr struct {
        std::u16string_view word;  // upper-case
        int image;
    } kClasses[] = {{u"IPF.NOTE", kImageMailFolder},  {u"IPF.TASK", kImageTasks},
                    {u"IPF.CONTACT", kImageContacts}, {u"IPF.APPOINT", kImageCalendar},
                    {u"IPF.STICKY", kImageNotes},     {u"IPF.JOURNA", kImageJournal}};
    // Each word is looked for in the class with ASCII letters upper-cased, without a copy.
    const auto sameUpper = [](char16_t classLetter, char16_t wordLetter) {
        const char16_t upper = classLetter >= u'a' && classLetter <= u'z'
                                   ? static_cast<char16_t>(classLetter - 32)
                                   : classLetter;
        return upper == wordLetter;
    };
    for (const auto& entry : kClasses)
        if (std::search(containerClass.begin(), containerClass.end(), entry.word.begin(),
                        entry.word.end(), sameUpper) != containerClass.end())
            return entry.image;
    return kImageMailFolder;
}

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
    if (formatRevision < 17) {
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
            if (builder.IsInserted(number)) continue;
            const TreeItem item = builder.Insert(name, kImageMailbox, rootItem);
            treeControl->Expand(rootItem);
            if (formatRevision >= 17)
                currentRecord = FindMailboxFoldersByName(u"FOLDERS-" + FormatFolderIdShort(number));
            else
                builder.AddInserted(item, number);
            AddFolderChildren(item, number);
        }
    } else {
        // A public store: every folder not yet placed at the first level.
        publicStore = 1;
        const TreeItem databaseItem = rootItem;
        const TreeItem publicItem = builder.Insert(kPublicFolder, kImageMailbox, rootItem);
        rootItem = publicItem;
        CMailboxFolders* lists = &folders;
        if (formatRevision >= 17) {
            currentRecord = FindMailboxFoldersByName(u"FOLDERS");
            lists = currentRecord;
        }
        TreeItem otherItem = 0;
        TreeItem subtreeItem = 0;
        const int count = lists ? FolderCount(*lists) : 0;
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<size_t>(i);
            const std::u16string& name = lists->names[at];
            const std::u16string& id = lists->ids[at];
            const std::u16string& number = lists->mailboxNumbers[at];
            if (builder.IsVisited(number, id)) continue;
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
            if (formatRevision >= 17) {
                if (lists->treeItems.size() <= at) lists->treeItems.resize(at + 1, 0);
                lists->treeItems[at] = item;
            }
            treeControl->Expand(publicItem);
            builder.AddInserted(item, id);
            builder.BeginDescent(id);
            AddFolderChildren(item, id);
            builder.EndDescent(id);
            builder.AddVisited(number, id);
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

    // Depth first without recursion: each frame places the children of one folder; when it ends,
    // the folder whose subtree it placed is marked visited.
    struct Frame {
        TreeItem target;
        std::span<const int> children;
        size_t next;
        int owner;  // the folder whose children these are; -1 for the call's own parent
    };
    std::vector<Frame> stack;
    stack.push_back({parent, builder.ChildrenOf(lists, parentId), 0, -1});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.children.size()) {
            const int owner = frame.owner;
            stack.pop_back();
            if (owner >= 0) {
                const auto at = static_cast<size_t>(owner);
                builder.EndDescent(lists.ids[at]);
                builder.AddVisited(lists.mailboxNumbers[at], lists.ids[at]);
            }
            continue;
        }
        const int i = frame.children[frame.next++];
        const TreeItem parentItem = frame.target;
        const auto at = static_cast<size_t>(i);
        const std::u16string& url = lists.urlNames[at];
        const std::u16string& id = lists.ids[at];
        const std::u16string& number = lists.mailboxNumbers[at];
        if (url.find(u"NON_IPM_SUB") != std::u16string::npos) continue;

        // A folder with the URL name "/" is not shown: its children go to the parent item.
        const bool passThrough = url == u"/";
        TreeItem target = parentItem;
        bool inserted = false;
        if (!passThrough) {
            const bool placed = builder.IsInserted(id) || builder.IsVisited(number, id) ||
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
                    builder.AddInserted(target, id);
                }
            }
        }
        if ((inserted || passThrough) && !builder.IsVisited(number, id) &&
            !builder.IsDescending(id)) {
            const std::span<const int> children = builder.ChildrenOf(lists, id);
            if (!children.empty()) {
                builder.BeginDescent(id);
                stack.push_back({target, children, 0, i});
                continue;
            }
        }
        builder.AddVisited(number, id);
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
