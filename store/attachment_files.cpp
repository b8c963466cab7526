// An item's attachments: the rows of its attachment keys, and their data written as files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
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
    if (formatRevision >= 17) return LongValueRootOf(SelectedBodyTable());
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
    if (formatRevision >= 17)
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
    if (formatRevision <= 16)
        for (CTableDef* table :
             {&attach23Table, &attach24Table, &attachATable, &attach25Table, &attach26Table}) {
            table->longValueRoot = LongValueRootOf(table->name);
            older.push_back({table, catalog.GetTableFdpPage(table->name),
                             AttachmentRowWalk(*table, formatRevision, list)});
        }

    // A key is walked once, however often the list repeats it: its rows are the same rows.
    std::unordered_set<int64_t> walked;
    for (const int64_t key : keys) {
        if (list->Count() >= kMaxItemAttachments) break;
        // A zero key matches no row: nothing is walked for it.
        if (key == 0 || !walked.insert(key).second) continue;
        if (formatRevision >= 17) {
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

bool CEdbReader::WriteAttachmentData(const CAttachmentList& list, size_t index, int fd) {
    const CColumnValue& data = list.data[index];
    uint32_t longValueId = 0;
    if (!HoldsLongValueReference(data, formatRevision, &longValueId)) {
        const bool ok = WriteAllBytes(fd, data.Data(), data.Empty() ? 0 : data.Length());
        return ::close(fd) == 0 && ok;
    }
    // The long value goes straight into the new file; nothing written counts as failure.
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
        ::close(fd);
        return false;
    }
    StreamLongValue(LongValueRootOfRowSet(list.sourceTables[index]), longValueId, out,
                    kLongValueMost);
    const bool written = std::ftell(out) > 0 && std::ferror(out) == 0;
    return std::fclose(out) == 0 && written;
}

void CEdbReader::SaveAttachmentFiles(const std::string& folder, std::vector<std::string>* paths,
                                     const CAttachmentList& list) {
    const std::string appTemp = GetAppTempFolder();
    const std::string listPath =
        appTemp.empty() ? std::string() : appTemp + kAttachmentListFileName;
    if (!listPath.empty()) RemoveFile(listPath);
    if (list.Count() == 0) return;

    // The list file is a by-product: the attachments are written without it as well.
    const int listFd = listPath.empty() ? -1 : CreateNewFile(listPath);
    // Every file is made relative to the folder, opened once.
    const int folderFd = OpenFolder(folder);
    CNumberedFileMaker files(folderFd);

    for (size_t i = 0; i < list.Count(); ++i) {
        const std::u16string name = AttachmentFileName(list.fileNames[i], kReplacementFileName);
        if (name.empty()) continue;
        // The plain name's path when no file could be made.
        std::string created;
        const int fd = folderFd < 0 ? -1 : files.Create(name, &created);
        const std::string path = folder + (fd >= 0 ? created : Utf16ToUtf8(name));
        if (fd >= 0) {
            if (WriteAttachmentData(list, i, fd)) {
                const std::string line = path + "\r\n";
                if (listFd >= 0)
                    WriteAllBytes(listFd, reinterpret_cast<const uint8_t*>(line.data()),
                                  line.size());
            } else {
                RemoveFile(path);
            }
        }
        if (paths != nullptr) paths->push_back(path);
    }
    if (listFd >= 0) ::close(listFd);
    if (folderFd >= 0) ::close(folderFd);
}
