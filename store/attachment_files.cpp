// An item's attachments: the rows of its attachment keys, and their data written as files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "platform/text_codec.h"
#include "store/app_temp_folder.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_walk_columns.h"
#include "store/long_value_ref.h"

namespace {

// The auxiliary list of the attachment files written for the item shown last.
constexpr char kAttachmentListFileName[] = "11comtextjjAttach.t";

// The name of a file whose stored name is unusable.
constexpr char16_t kReplacementFileName[] = u"attachment";

}  // namespace

uint32_t CEdbReader::LongValueRootOfRowSet(const std::u16string& rowSetName) const {
    if (HasNewerLayout(formatRevision)) return LongValueRootOf(SelectedBodyTable());
    return LongValueRootOf(rowSetName);
}

void CEdbReader::LoadAttachmentRows(const CColumnValue& keyList, CAttachmentList* list) {
    if (list == nullptr) return;
    list->Clear();

    // A long key list is kept as a long value of the item's body table.
    std::vector<uint8_t> resolved;
    const uint8_t* bytes = keyList.Data();
    size_t length = keyList.Empty() ? 0 : static_cast<size_t>(keyList.Length());
    uint32_t longValueId = 0;
    if (HoldsLongValueReference(keyList, formatRevision, &longValueId)) {
        resolved = ReadLongValueBytes(LongValueRootOfRowSet(u"Msg"), longValueId,
                                      kMaxAttachmentKeyListBytes);
        bytes = resolved.data();
        length = resolved.size();
    }
    const std::vector<int64_t> keys = ReadAttachmentKeys(bytes, length);
    if (keys.empty()) return;

    // From revision 17 on the attachment rows are rows of the selected folder's body table.
    CTableDef bodyRows(u"1-23");
    uint32_t bodyRoot = 0;
    if (HasNewerLayout(formatRevision))
        bodyRoot = OpenTableForWalk(SelectedBodyTable(), TableColumns::kOwn, &bodyRows);

    // The walk of each table, with its key columns found once. The texts a row keeps apart are in
    // the long-value tree of the table walked (older layout: "1-23" and the others themselves,
    // never the template their columns come from).
    AttachmentRowWalk bodyWalk(bodyRows, formatRevision, list);
    struct OlderTable {
        CTableDef* table;
        uint32_t root;
        AttachmentRowWalk walk;
    };
    std::vector<OlderTable> older;
    if (!HasNewerLayout(formatRevision))
        for (CTableDef* table :
             {&attach23Table, &attach24Table, &attachATable, &attach25Table, &attach26Table}) {
            const uint32_t root = OpenTableForWalk(table->name, TableColumns::kGivenByScan, table);
            older.push_back({table, root, AttachmentRowWalk(*table, formatRevision, list)});
        }

    // A key is walked once, however often the list repeats it: its rows are the same rows.
    std::unordered_set<int64_t> walked;
    for (const int64_t key : keys) {
        if (list->Count() >= kMaxItemAttachments) break;
        // A zero key matches no row: nothing is walked for it.
        if (key == 0 || !walked.insert(key).second) continue;
        if (HasNewerLayout(formatRevision)) {
            if (bodyRoot == 0) continue;
            VisitedPages visited;
            WalkPageTree(bodyRoot, visited, &bodyRows, key, std::string(), &bodyWalk);
            DestroyRowList(bodyRows.keptRows);
        } else {
            for (OlderTable& table : older) {
                if (table.root == 0) continue;
                VisitedPages visited;
                WalkPageTree(table.root, visited, table.table, key, std::string(), &table.walk);
            }
        }
    }
}

bool CEdbReader::WriteAttachmentData(const CAttachmentList& list, size_t index, int fd,
                                     uint64_t most, uint64_t* written) {
    *written = 0;
    const CColumnValue& data = list.data[index];
    uint32_t longValueId = 0;
    if (!HoldsLongValueReference(data, formatRevision, &longValueId)) {
        const size_t length = data.Empty() ? 0 : static_cast<size_t>(data.Length());
        // Data longer than `most` is not written, and reported as its length.
        const bool ok = length <= most && WriteAllBytes(fd, data.Data(), length);
        *written = length;
        return ::close(fd) == 0 && ok;
    }
    // The long value goes straight into the new file; nothing written counts as failure. One byte
    // past `most` tells a value cut by it.
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
        ::close(fd);
        return false;
    }
    StreamLongValue(LongValueRootOfRowSet(list.sourceTables[index]), longValueId, out,
                    static_cast<int64_t>(std::min<uint64_t>(kLongValueMost, most + 1)));
    const long end = std::ftell(out);
    *written = end > 0 ? static_cast<uint64_t>(end) : 0;
    const bool ok = *written > 0 && *written <= most && std::ferror(out) == 0;
    return std::fclose(out) == 0 && ok;
}

void CEdbReader::SaveAttachmentFiles(const std::string& folder, std::vector<std::string>* paths,
                                     const CAttachmentList& list, CItemFileBudget* budget) {
    const std::string appTemp = GetAppTempFolder();
    const std::string listPath =
        appTemp.empty() ? std::string() : appTemp + kAttachmentListFileName;
    if (!listPath.empty()) RemoveFile(listPath);
    if (list.Count() == 0) return;
    CItemFileBudget ownBudget(itemFilesBytesMost);
    if (budget == nullptr) budget = &ownBudget;

    // The list file is a by-product: the attachments are written without it as well.
    const FileDescriptor listFile(listPath.empty() ? -1 : CreateNewFile(listPath));
    const int listFd = listFile.Get();
    // Every file is made relative to the folder, opened once.
    const FileDescriptor folderFile(OpenFolder(folder));
    const int folderFd = folderFile.Get();
    CNumberedFileMaker files(folderFd);

    // An attachment left out for the budget: named in the note, passed over as a damaged value.
    // Once one is, the data of those after it is passed over as well (links to files written
    // cost nothing and are still made).
    bool budgetReached = false;
    const auto leftOut = [&](const std::u16string& name, int64_t size) {
        budgetReached = true;
        decoder.PassOverDamaged(DamageKind::kValue);
        budget->AddLeftOut(
            u"the attachment " + QuotedNameForNote(name) +
            (size > 0 ? u" (" + ByteCountText(static_cast<uint64_t>(size)) + u")" : u""));
    };

    for (size_t i = 0; i < list.Count(); ++i) {
        const std::u16string name = AttachmentFileName(list.fileNames[i], kReplacementFileName);
        if (name.empty()) continue;
        // The name of the file made for this attachment; "" when it has none.
        std::string created;
        uint32_t longValueId = 0;
        const bool longValue = HoldsLongValueReference(list.data[i], formatRevision, &longValueId);
        const uint32_t root = longValue ? LongValueRootOfRowSet(list.sourceTables[i]) : 0;
        // Each long value is read and written once per item (by its tree root and id, with the
        // bodies): a later name of it gets a hard link to the first file.
        const CItemFileBudget::ValueFile* seen =
            longValue ? budget->FileOf(root, longValueId) : nullptr;
        if (folderFd < 0) {
            // No folder: no file for any attachment.
        } else if (seen != nullptr) {
            if (!seen->path.empty() && !seen->whole) {
                // A body that the budget cut: the attachment would be the cut part only.
                leftOut(name, LongValueDeclaredSize(root, longValueId));
            } else if (!seen->path.empty() && !files.Link(seen->path, name, &created)) {
                // A value that could not be written is not read again.
                created.clear();
                decoder.PassOverDamaged(DamageKind::kValue);
            }
        } else if (!longValue && list.data[i].Empty()) {
            // No data: an empty file, which costs nothing.
            const int fd = files.Create(name, &created);
            if (fd < 0) {
                created.clear();
            } else {
                ::close(fd);
            }
        } else {
            // The data's size when it is known beforehand: a value that cannot fit is not read.
            const int64_t size = longValue ? LongValueDeclaredSize(root, longValueId)
                                           : static_cast<int64_t>(list.data[i].Length());
            const uint64_t left = budget->Left();
            if (budgetReached || left == 0 || (size >= 0 && static_cast<uint64_t>(size) > left)) {
                leftOut(name, size);
            } else {
                const int fd = files.Create(name, &created);
                uint64_t bytes = 0;
                if (fd < 0) {
                    created.clear();
                } else if (!WriteAttachmentData(list, i, fd, left, &bytes)) {
                    ::unlinkat(folderFd, created.c_str(), 0);
                    created.clear();
                    // Data longer than was left: the budget would have cut it.
                    if (bytes > left) leftOut(name, size);
                    bytes = 0;
                }
                budget->Count(bytes);
            }
            if (longValue)
                budget->Remember(root, longValueId,
                                 {created.empty() ? std::string() : folder + created, true});
        }
        const std::string path = created.empty() ? std::string() : folder + created;
        if (!path.empty() && listFd >= 0) {
            const std::string line = path + "\r\n";
            WriteAllBytes(listFd, reinterpret_cast<const uint8_t*>(line.data()), line.size());
        }
        if (paths != nullptr) paths->push_back(path);
    }
}
