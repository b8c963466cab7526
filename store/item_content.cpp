// Loading a selected item: its body row into the record, its bodies, recipients and attachments
// into the files and texts the preview is fed with.
#include <memory>
#include <string>

#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_content_files.h"
#include "store/item_record.h"
#include "store/item_walk_columns.h"

namespace {

// The file extension each body slot is written with.
constexpr struct {
    CItemRecord::Slot slot;
    const char* extension;
} kBodySlots[] = {
    {CItemRecord::kTextBody1, ".txt"},  {CItemRecord::kTextBody2, ".txt"},
    {CItemRecord::kTextBody3, ".txt"},  {CItemRecord::kTextBody4, ".txt"},
    {CItemRecord::kTextBody5, ".txt"},  {CItemRecord::kHtmlBody1, ".html"},
    {CItemRecord::kHtmlBody2, ".html"}, {CItemRecord::kRtfBody, ".txt"},
    {CItemRecord::kStmExtents, ".eml"},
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
    files.detailsText = record->detailsText;

    // Recipients: a list held as a long value is read back from its own file.
    files.recipientsText = slot(CItemRecord::kRecipients).DecodeRecipients();
    if (files.recipientsText.empty()) {
        const std::string path =
            SaveColumnToTempFile(&slot(CItemRecord::kRecipients), ".txt", false);
        if (!path.empty()) {
            auto buffer = std::make_unique<uint8_t[]>(kSmallFileMost);
            const size_t length = ReadSmallFile(path, buffer.get());
            const CColumnValue whole(buffer.get(), static_cast<uint32_t>(length));
            files.recipientsText = whole.DecodeRecipients();
        }
    }
    recipients = files.recipientsText;

    std::string bodyPaths[std::size(kBodySlots)];
    for (size_t i = 0; i < std::size(kBodySlots); ++i)
        bodyPaths[i] =
            SaveColumnToTempFile(&slot(kBodySlots[i].slot), kBodySlots[i].extension, false);
    for (size_t i = 0; i < files.textPaths.size(); ++i) files.textPaths[i] = bodyPaths[i];
    files.htmlPaths[0] = bodyPaths[5];
    files.htmlPaths[1] = bodyPaths[6];
    files.rtfPath = DecompressRtfToFile(bodyPaths[7]);
    files.mimePath = bodyPaths[8];
    if (!files.mimePath.empty())
        files.mimePath = BuildMhtFromStmExtents(files.mimePath, streamingFile);

    files.attachmentNames = attachments.fileNames;
    if (!files.mimePath.empty() && attachments.Count() == 0)
        ListMimeAttachmentNames(files.mimePath, &files.attachmentNames);
    files.dateText = record->dateText;

    ShowItemInPanes(files, itemType, attachments);
}
