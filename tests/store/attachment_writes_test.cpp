// What an item load writes for its attachments when the rows are damaged or crafted: rows that
// share one long value, names with no free numbered form left, data past the item's bound. Each
// attachment stays listed; the work folder and the archive of the HTML body stay bounded, and an
// attachment without a file is embedded nowhere.
#include <gmime/gmime.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "item_content_fixture.h"
#include "mime_test_support.h"
#include "platform/text_codec.h"
#include "store/attachment_list.h"
#include "store/mail/mime_archive.h"
#include "tests/support/folder_bytes.h"

namespace {

using itemfixture::ItemContentTest;
using itemfixture::ListedNames;

constexpr uint64_t kItem = 0x0001000100000001;
const char kHtmlBody[] = R"("bodyColumns": {"N1013": {"text": "<html><body>Files</body></html>",
                                                       "charset": "8bit"}})";

// One item with an HTML body and these attachments (a JSON array's members).
std::string ItemWithAttachments(const std::string& attachments) {
    return R"([{"key": "0001000100000001", "subject": "Files", "from": "Bob", )" +
           std::string(kHtmlBody) + R"(, "attachments": [)" + attachments + "]}]";
}

// The archive the item load built in the work folder (the one ".mht" file there).
std::string ArchiveIn(const std::string& folder) {
    std::string archive;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".mht") {
            EXPECT_TRUE(archive.empty()) << "two archives";
            archive = entry.path().string();
        }
    return archive;
}

// The attachment parts of an archive: their file names and decoded contents, in order.
std::vector<std::pair<std::string, std::string>> ArchiveParts(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> parts;
    MimeMessagePtr message = LoadEmlMessage(path);
    if (!message) return parts;
    GMimeObject* container = Child(g_mime_message_get_mime_part(message.get()), 0);
    for (int i = 1; i < ChildCount(container); ++i) {
        GMimeObject* part = Child(container, i);
        const char* name = g_mime_part_get_filename(GMIME_PART(part));
        parts.emplace_back(name ? name : "", DecodedContent(part));
    }
    return parts;
}

class AttachmentWritesTest : public ItemContentTest {};

// Rows of distinct keys whose data all name one long value: the value is written once, the other
// attachments are links to its file, and the archive embeds it once. On the older layout the
// rows all lie in "1-23" and share its long values.
TEST_P(AttachmentWritesTest, RowsSharingOneLongValueWriteItOnce) {
    constexpr int kRows = 64;
    constexpr uint64_t kValueSize = 256 * 1024;
    std::string attachments;
    std::vector<std::string> names;
    for (int i = 0; i < kRows; ++i) {
        names.push_back("part" + std::to_string(i) + ".bin");
        attachments += std::string(i ? "," : "") + R"({"name": ")" + names.back() +
                       R"(", "data": {"repeat": "Shared value ", "size": )" +
                       std::to_string(kValueSize) + R"(, "share": "one"}})";
    }
    Open(ItemWithAttachments(attachments));
    Load(kItem);

    // The value, its base64 form in the archive and the body; not one copy per row.
    EXPECT_LE(BytesOfFiles(WorkFolder()), 3 * kValueSize);
    EXPECT_EQ(ListedNames(preview.calls), names);
    // Each attachment still opens, with the whole value.
    for (const std::string& name : names) {
        struct stat info {};
        ASSERT_EQ(::stat((WorkFolder() + name).c_str(), &info), 0) << name;
        EXPECT_EQ(static_cast<uint64_t>(info.st_size), kValueSize) << name;
    }
    const auto parts = ArchiveParts(ArchiveIn(WorkFolder()));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, names[0]);
    EXPECT_EQ(parts[0].second.size(), kValueSize);
}

// 1,002 attachments of one name: the last two find no free numbered form. They stay listed, get
// no file, and the archive carries no part for them (never the data of the first "same.txt").
TEST_P(AttachmentWritesTest, AttachmentsWithoutAFileAreEmbeddedNowhere) {
    constexpr int kRows = kMaxNameNumbers + 2;
    std::string attachments;
    for (int i = 0; i < kRows; ++i)
        attachments += std::string(i ? "," : "") +
                       R"({"name": "same.txt", "data": {"text": "data of )" + std::to_string(i) +
                       R"(", "charset": "8bit"}})";
    Open(ItemWithAttachments(attachments));
    Load(kItem);

    EXPECT_EQ(ListedNames(preview.calls), std::vector<std::string>(kRows, "same.txt"));
    const auto parts = ArchiveParts(ArchiveIn(WorkFolder()));
    ASSERT_EQ(parts.size(), static_cast<size_t>(kMaxNameNumbers));
    for (int i = 0; i < kMaxNameNumbers; ++i)
        ASSERT_EQ(parts[static_cast<size_t>(i)].second, "data of " + std::to_string(i));
}

// The item's bound on attachment data: a value that would pass it is not written, nor is any data
// after it; links to a value already written cost nothing. Each left out counts as damage.
TEST_P(AttachmentWritesTest, DataPastTheItemsBoundIsNotWritten) {
    Open(ItemWithAttachments(R"(
      {"name": "a.bin", "data": {"repeat": "A", "size": 3000, "share": "a"}},
      {"name": "b.bin", "data": {"repeat": "B", "size": 3000, "storage": "separated"}},
      {"name": "c.bin", "data": {"repeat": "C", "size": 3000, "storage": "separated"}},
      {"name": "d.txt", "data": {"text": "d", "charset": "8bit"}},
      {"name": "a2.bin", "data": {"repeat": "A", "size": 3000, "share": "a"}})"));
    reader->itemFilesBytesMost = 7000;
    Load(kItem);
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    ASSERT_EQ(list.Count(), 5u);

    const std::string folder = tmp.Path() + "/target/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const uint64_t damageBefore = reader->decoder.Damage().Of(DamageKind::kValue);
    std::vector<std::string> paths;
    reader->SaveAttachmentFiles(folder, &paths, list);
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "a.bin", folder + "b.bin", "", "",
                                               folder + "a2.bin"}));
    EXPECT_EQ(ReadFileText(folder + "a2.bin"), std::string(3000, 'A'));
    EXPECT_EQ(BytesOfFiles(folder), 6000u);
    EXPECT_EQ(reader->decoder.Damage().Of(DamageKind::kValue) - damageBefore, 2u);

    // The archive takes the files there are, each once.
    const std::string archive =
        BuildMhtFile(folder, folder + "a.bin", MhtAttachmentsOf(list, paths), u"", u"", u"", u"");
    const auto parts = ArchiveParts(archive);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].first, "a.bin");
    EXPECT_EQ(parts[1].first, "b.bin");
}

INSTANTIATE_TEST_SUITE_P(Layouts, AttachmentWritesTest,
                         ::testing::ValuesIn(itemfixture::AllLayouts()));

}  // namespace
