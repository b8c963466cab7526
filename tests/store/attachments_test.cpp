// Attachments on written databases of every layout: the rows of an item's key list, their
// columns, and the files written for them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "item_content_fixture.h"
#include "platform/text_codec.h"
#include "store/app_temp_folder.h"
#include "store/attachment_list.h"

namespace {

using itemfixture::ItemContentTest;
using itemfixture::ReadFile;

constexpr uint64_t kItem = 0x0001000100000001;

// One item whose attachments cover the naming rules and both kinds of data. On the older layout
// two of them lie in other tables, with long values whose ids repeat those of "1-23".
const char kAttachmentItem[] = R"([{"key": "0001000100000001", "subject": "Files", "from": "Bob",
  "date": "2011-05-14T15:30:00Z", "attachments": [
    {"name": "report.txt", "mimeType": "text/plain", "contentId": "r1@x",
     "data": {"text": "inline data", "charset": "8bit"}},
    {"displayName": "big.bin", "table": "1-A", "secondName": "second",
     "data": {"repeat": "B", "size": 5000, "storage": "separated"}},
    {"name": "a.txt", "table": "1-24", "data": {"repeat": "Z", "size": 3000, "storage": "separated"}},
    {"name": "first.txt", "data": {"repeat": "F", "size": 2000, "storage": "separated"}},
    {"name": "x.pdf", "data": {"text": "first x.pdf", "charset": "8bit"}},
    {"name": "x.pdf", "data": {"text": "second x.pdf", "charset": "8bit"}},
    {"longName": "C:\\temp\\..\\evil.txt", "data": {"text": "evil data", "charset": "8bit"}},
    {"longName": "long.doc", "name": "short.doc", "data": {"text": "short doc", "charset": "8bit"}},
    {"name": "..", "data": {"text": "dots data", "charset": "8bit"}},
    {"name": "rrrtf.rtf", "data": {"text": "not the body", "charset": "8bit"}},
    {"mimeType": "image/png", "contentId": "nameless", "data": {"hex": "89504e47"}}
  ]}])";

class AttachmentsTest : public ItemContentTest {};

TEST_P(AttachmentsTest, RowsOfTheKeyListInOrder) {
    Open(kAttachmentItem);
    Load(kItem);
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    EXPECT_EQ(list.fileNames,
              (std::vector<std::u16string>{u"report.txt", u"big.bin", u"a.txt", u"first.txt",
                                           u"x.pdf", u"x.pdf", u"C:\\temp\\..\\evil.txt",
                                           u"short.doc", u"..", u"rrrtf.rtf", u""}));
    ASSERT_EQ(list.Count(), 11u);
    EXPECT_EQ(list.mimeTypes[0], u"text/plain");
    EXPECT_EQ(list.contentIds[0], u"r1@x");
    EXPECT_EQ(list.secondNames[1], u"second");
    EXPECT_EQ(list.mimeTypes[10], u"image/png");
    EXPECT_EQ(list.data[10].Length(), 4);
    // The key as stored, read little-endian: the builder's default key of the first attachment.
    EXPECT_EQ(static_cast<uint64_t>(list.keys[0]), 0x0100000001000040ULL);
    if (!Revision17()) {
        EXPECT_EQ(list.sourceTables[1], u"1-A");
        EXPECT_EQ(list.sourceTables[2], u"1-24");
    }

    // A list reloaded starts empty.
    reader->LoadAttachmentRows(CColumnValue(), &list);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_P(AttachmentsTest, FilesAreNewUniqueAndHoldTheirOwnData) {
    Open(kAttachmentItem);
    Load(kItem);
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    const std::string folder = tmp.Path() + "/target/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A body file already in the folder is never replaced.
    { std::ofstream(folder + "rrrtf.rtf") << "{\\rtf1 body}"; }

    std::vector<std::string> paths;
    reader->SaveAttachmentFiles(folder, &paths, list);
    const std::vector<std::string> names = {"report.txt", "big.bin",      "a.txt",    "first.txt",
                                            "x.pdf",      "x (2).pdf",    "evil.txt", "short.doc",
                                            "attachment", "rrrtf (2).rtf"};
    ASSERT_EQ(paths.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(paths[i], folder + names[i]);

    EXPECT_EQ(ReadFile(folder + "report.txt"), "inline data");
    // Each long value comes from the tree of the table its row came from.
    EXPECT_EQ(ReadFile(folder + "big.bin"), std::string(5000, 'B'));
    EXPECT_EQ(ReadFile(folder + "a.txt"), std::string(3000, 'Z'));
    EXPECT_EQ(ReadFile(folder + "first.txt"), std::string(2000, 'F'));
    EXPECT_EQ(ReadFile(folder + "x.pdf"), "first x.pdf");
    EXPECT_EQ(ReadFile(folder + "x (2).pdf"), "second x.pdf");
    EXPECT_EQ(ReadFile(folder + "evil.txt"), "evil data");
    EXPECT_EQ(ReadFile(folder + "attachment"), "dots data");
    EXPECT_EQ(ReadFile(folder + "rrrtf.rtf"), "{\\rtf1 body}");
    EXPECT_EQ(ReadFile(folder + "rrrtf (2).rtf"), "not the body");
    for (const std::string& path : paths) {
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }

    // The auxiliary list names every file written, one line each.
    std::string expected;
    for (const std::string& path : paths) expected += path + "\r\n";
    EXPECT_EQ(ReadFile(GetAppTempFolder() + "11comtextjjAttach.t"), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AttachmentsTest, ::testing::ValuesIn(itemfixture::AllLayouts()));

}  // namespace
