// Loading a selected item: its body row into the record, its bodies, recipients and attachments
// into the files and texts the preview is fed with.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_content_files.h"
#include "store/item_record.h"
#include "store/item_walk_columns.h"
#include "store/long_value_ref.h"

namespace {

// The file extension each body slot is written with, and its name in the note of what was left
// out.
constexpr struct {
    CItemRecord::Slot slot;
    const char* extension;
    const char16_t* what;
} kBodySlots[] = {
    {CItemRecord::kTextBody1, ".txt", u"text body"},
    {CItemRecord::kTextBody2, ".txt", u"text body"},
    {CItemRecord::kTextBody3, ".txt", u"text body"},
    {CItemRecord::kTextBody4, ".txt", u"text body"},
    {CItemRecord::kTextBody5, ".txt", u"text body"},
    {CItemRecord::kHtmlBody1, ".html", u"HTML body"},
    {CItemRecord::kHtmlBody2, ".html", u"HTML body"},
    {CItemRecord::kRtfBody, ".txt", u"RTF body"},
    {CItemRecord::kStmExtents, ".eml", u"MIME content"},
};

}  // namespace

void CEdbReader::LoadItemContent(int itemType, const int64_t* key, std::u16string& recipients,
                                 std::u16string& from, CItemRecord* record, bool rowOnly) {
    CItemRecord scratch;
    if (record == nullptr) record = &scratch;

    // A fresh record of the given kind.
    record->ResetWithEmptyValues();
    record->itemType = itemType;

    // Every item load starts with an empty work folder.
    DeleteFolderTree(decoder.GetWorkFolder());

    // The body row with this key, through the row dispatch of "Msg" rows; values it keeps apart
    // are read from the long-value tree of the table walked.
    const int64_t searchKey = key ? *key : 0;
    if (searchKey != 0) {
        if (!HasNewerLayout(formatRevision)) {
            const uint32_t root = OpenTableForWalk(u"Msg", TableColumns::kGivenByScan, &msgTable);
            if (root != 0) {
                ItemBodyWalk walk(msgTable, record);
                VisitedPages visited;
                WalkPageTree(root, visited, &msgTable, searchKey, std::string(), &walk);
            }
        } else {
            CTableDef body(u"Msg");
            const uint32_t root = OpenTableForWalk(SelectedBodyTable(), TableColumns::kOwn, &body);
            if (root != 0) {
                ItemBodyWalk walk(body, record);
                VisitedPages visited;
                WalkPageTree(root, visited, &body, searchKey, std::string(), &walk);
            }
        }
    }

    // The sender of the body row stands in for an empty From text.
    if (from.empty()) from = record->sender;
    if (rowOnly) return;

    auto slot = [record](CItemRecord::Slot s) -> const CColumnValue& {
        return *record->values[static_cast<size_t>(s)];
    };
    CAttachmentList attachments;
    LoadAttachmentRows(slot(CItemRecord::kAttachments), &attachments);

    CItemContentFiles files;
    files.budget = CItemFileBudget(itemFilesBytesMost);
    CItemFileBudget& budget = files.budget;
    files.detailsText = record->detailsText;

    // Recipients: a list held as a long value is read from the body table's long-value tree,
    // when it is no longer than a small file (kSmallFileMost); a longer one is not read.
    files.recipientsText = slot(CItemRecord::kRecipients).DecodeRecipients();
    uint32_t recipientsId = 0;
    if (files.recipientsText.empty() &&
        HoldsLongValueReference(slot(CItemRecord::kRecipients), formatRevision, &recipientsId)) {
        const std::vector<uint8_t> list =
            ReadLongValueBytes(LongValueRootOfRowSet(u"Msg"), recipientsId, kSmallFileMost + 1);
        if (list.size() <= kSmallFileMost) {
            const CColumnValue whole(list.data(), static_cast<uint32_t>(list.size()));
            files.recipientsText = whole.DecodeRecipients();
        }
    }
    recipients = files.recipientsText;

    // The bodies, each long value read and written once, within the item's budget.
    std::string bodyPaths[std::size(kBodySlots)];
    for (size_t i = 0; i < std::size(kBodySlots); ++i)
        bodyPaths[i] = WriteBodyFile(&slot(kBodySlots[i].slot), kBodySlots[i].extension,
                                     kBodySlots[i].what, &budget);
    for (size_t i = 0; i < files.textPaths.size(); ++i) files.textPaths[i] = bodyPaths[i];
    files.htmlPaths[0] = bodyPaths[5];
    files.htmlPaths[1] = bodyPaths[6];
    // The decompressed RTF text and the copy of the MIME content count against the budget too.
    const auto countFile = [&budget](const std::string& path, const std::string& source) {
        struct stat info {};
        if (path != source && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            budget.Count(static_cast<uint64_t>(info.st_size));
    };
    // Room for the closing "}}" and one byte of text, at the least.
    constexpr uint64_t kRtfFileLeast = 3;
    files.rtfPath = bodyPaths[7];
    if (!bodyPaths[7].empty()) {
        if (budget.Left() < kRtfFileLeast) {
            // The stored value is no text to show.
            files.rtfPath.clear();
            budget.AddLeftOut(u"the decompressed RTF body");
            decoder.PassOverDamaged(DamageKind::kValue);
        } else {
            bool cut = false;
            files.rtfPath = DecompressRtfToFile(bodyPaths[7], budget.Left(), &cut);
            countFile(files.rtfPath, bodyPaths[7]);
            if (cut) {
                budget.AddLeftOut(u"part of the decompressed RTF body");
                decoder.PassOverDamaged(DamageKind::kValue);
            }
        }
    }
    files.mimePath = bodyPaths[8];
    if (!files.mimePath.empty()) {
        bool cut = false;
        const uint64_t left = budget.Left();
        files.mimePath = BuildMhtFromStmExtents(files.mimePath, streamingFile, left, &cut);
        countFile(files.mimePath, bodyPaths[8]);
        if (left == 0 || cut) {
            budget.AddLeftOut(left == 0 ? u"the MIME content" : u"part of the MIME content");
            decoder.PassOverDamaged(DamageKind::kValue);
        }
    }

    files.attachmentNames = attachments.fileNames;
    if (!files.mimePath.empty() && attachments.Count() == 0)
        ListMimeAttachmentNames(files.mimePath, &files.attachmentNames);
    files.dateText = record->dateText;

    ShowItemInPanes(files, itemType, attachments);
}
