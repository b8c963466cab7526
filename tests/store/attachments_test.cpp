// Attachments on written databases of every layout: the rows of an item's key list, their
// columns, and the files written for them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "item_content_fixture.h"
#include "platform/disk_folders.h"
#include "platform/text_codec.h"
#include "store/app_temp_folder.h"
#include "store/attachment_list.h"
#include "tests/store/row_builder.h"

namespace {

using itemfixture::ItemContentTest;
using itemfixture::LongText;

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

TEST(AttachmentKeys, EntriesOfTwelveBytesMostSignificantFirst) {
    std::vector<uint8_t> list(25, 0);
    for (int i = 0; i < 8; ++i) list[static_cast<size_t>(i)] = static_cast<uint8_t>(0x10 + i);
    list[12] = 0x80;
    list[24] = 0xFF;  // a remainder shorter than an entry
    const std::vector<int64_t> keys = ReadAttachmentKeys(list.data(), list.size());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(static_cast<uint64_t>(keys[0]), 0x1011121314151617ULL);
    EXPECT_EQ(static_cast<uint64_t>(keys[1]), 0x8000000000000000ULL);
    EXPECT_TRUE(ReadAttachmentKeys(list.data(), 11).empty());
    EXPECT_TRUE(ReadAttachmentKeys(nullptr, 24).empty());

    const std::vector<uint8_t> huge((kMaxAttachmentKeys + 10) * kAttachmentKeyEntrySize, 1);
    EXPECT_EQ(ReadAttachmentKeys(huge.data(), huge.size()).size(), kMaxAttachmentKeys);
}

TEST(AttachmentNames, LastComponentRefusalsAndNumbers) {
    const std::u16string longName(256, u'n');
    struct Case {
        const char* what;
        std::u16string stored;
        std::u16string written;
    };
    const Case cases[] = {
        {"plain name", u"report.pdf", u"report.pdf"},
        {"empty: no file", u"", u""},
        {"Windows folders", u"C:\\Users\\x\\report.pdf", u"report.pdf"},
        {"POSIX folders", u"../../etc/passwd", u"passwd"},
        {"drive only", u"C:evil.txt", u"evil.txt"},
        {"ends in a separator", u"folder/", u"attachment"},
        {"dot", u".", u"attachment"},
        {"dot dot", u"a\\..", u"attachment"},
        {"line feed", u"a\nb.txt", u"attachment"},
        {"delete character", u"a\x7f.txt", u"attachment"},
        {"over 255 bytes", longName, u"attachment"},
        {"255 bytes", longName.substr(1), longName.substr(1)},
        {"hidden file", u".profile", u".profile"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentFileName(c.stored, u"attachment"), c.written) << c.what;

    EXPECT_EQ(NumberedFileName(u"x.pdf", 1), u"x.pdf");
    EXPECT_EQ(NumberedFileName(u"x.pdf", 2), u"x (2).pdf");
    EXPECT_EQ(NumberedFileName(u"archive.tar.gz", 3), u"archive.tar (3).gz");
    EXPECT_EQ(NumberedFileName(u".profile", 2), u".profile (2)");
    EXPECT_EQ(NumberedFileName(u"noext", 12), u"noext (12)");
    // The number never makes a name too long: the stem gives way.
    const std::u16string numbered = NumberedFileName(longName.substr(4) + u".pdf", 2);
    EXPECT_EQ(Utf16ToUtf8(numbered).size(), 255u);
    EXPECT_TRUE(numbered.ends_with(u"n (2).pdf"));
}

// The names of the regular files in a folder (links left out).
std::set<std::string> FileNamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            names.insert(entry.path().filename().string());
    return names;
}

TEST(AttachmentRows, AnItemListsAtMostItsBound) {
    CAttachmentList list;
    for (size_t i = 0; i < kMaxItemAttachments + 3; ++i) {
        RowBuilder rows(u"1-23");
        rows.Text(u"S3704", "f" + std::to_string(i) + ".txt").Text(u"N3701", "data");
        AddAttachmentRow(&rows.table, &rows.row, &list);
    }
    // The first rows are kept, the rest left out; the lists stay parallel.
    ASSERT_EQ(list.Count(), kMaxItemAttachments);
    EXPECT_EQ(list.fileNames.back(),
              Utf8ToUtf16("f" + std::to_string(kMaxItemAttachments - 1) + ".txt"));
    for (const size_t size : {list.mimeTypes.size(), list.contentIds.size(), list.data.size(),
                              list.secondNames.size(), list.keys.size(), list.sourceTables.size()})
        EXPECT_EQ(size, kMaxItemAttachments);
}

// A folder into which files are made under numbered names, with what was there before: a file,
// a link to a file outside and a link to nothing outside.
class NumberedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
        { std::ofstream(folder + "x.pdf") << "mine"; }
        { std::ofstream(outside + "kept.pdf") << "outside"; }
        std::filesystem::create_symlink(outside + "kept.pdf", folder + "x (2).pdf");
        std::filesystem::create_symlink(outside + "created", folder + "y");
        folderFd = OpenFolder(folder);
        ASSERT_GE(folderFd, 0);
    }
    void TearDown() override { ::close(folderFd); }

    // The name made for `name`, with `text` written into it; "<none>" when none was made.
    std::string Make(CNumberedFileMaker& maker, const std::u16string& name,
                     const std::string& text = "new") {
        std::string created;
        const int fd = maker.Create(name, &created);
        if (fd < 0) return "<none>";
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        return created;
    }

    FreshTmpdir tmp;
    const std::string folder = tmp.Path() + "/target/";
    const std::string outside = tmp.Path() + "/outside/";
    int folderFd = -1;
};

TEST_F(NumberedFiles, TakenNamesGetTheNextNumberNothingIsReplacedOrFollowed) {
    CNumberedFileMaker maker(folderFd);
    EXPECT_EQ(Make(maker, u"x.pdf"), "x (3).pdf");
    EXPECT_EQ(Make(maker, u"x.pdf"), "x (4).pdf");
    EXPECT_EQ(Make(maker, u"y"), "y (2)");
    EXPECT_EQ(Make(maker, u"z"), "z");
    EXPECT_EQ(ReadFileText(folder + "x.pdf"), "mine");
    EXPECT_EQ(ReadFileText(outside + "kept.pdf"), "outside");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside + "created")));
    EXPECT_EQ(FileNamesIn(outside), (std::set<std::string>{"kept.pdf"}));
    struct stat info {};
    ASSERT_EQ(::lstat((folder + "x (3).pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NumberedFiles, ANamesNumberingGoesOnWhereItStopped) {
    CNumberedFileMaker maker(folderFd);
    // Across the widths of the number.
    std::vector<std::string> made;
    for (int i = 0; i < 12; ++i) made.push_back(Make(maker, u"z.txt"));
    EXPECT_EQ(made.front(), "z.txt");
    EXPECT_EQ(made[8], "z (9).txt");
    EXPECT_EQ(made[9], "z (10).txt");
    EXPECT_EQ(made.back(), "z (12).txt");
    // A form freed since is not searched for again: the count goes on.
    ASSERT_EQ(::unlink((folder + "z (3).txt").c_str()), 0);
    EXPECT_EQ(Make(maker, u"z.txt"), "z (13).txt");
    // Long names whose numbered forms are alike (their stems give way to the number) share them.
    const std::u16string stem(247, u'n');
    EXPECT_EQ(Make(maker, stem + u"A.pdf"), Utf16ToUtf8(stem + u"A.pdf"));
    EXPECT_EQ(Make(maker, stem + u"B.pdf"), Utf16ToUtf8(stem + u"B.pdf"));
    EXPECT_EQ(Make(maker, stem + u"A.pdf"), Utf16ToUtf8(NumberedFileName(stem + u"A.pdf", 2)));
    EXPECT_EQ(Make(maker, stem + u"B.pdf"), Utf16ToUtf8(NumberedFileName(stem + u"B.pdf", 3)));
    // A separate maker (another folder load) starts again from the folder's content.
    CNumberedFileMaker again(folderFd);
    EXPECT_EQ(Make(again, u"z.txt"), "z (3).txt");
}

TEST_F(NumberedFiles, GivesUpAfterTheLastNumber) {
    CNumberedFileMaker maker(folderFd);
    for (int n = 1; n <= kMaxNameNumbers; ++n)
        ASSERT_EQ(Make(maker, u"w"), Utf16ToUtf8(NumberedFileName(u"w", n)));
    EXPECT_EQ(Make(maker, u"w"), "<none>");
    EXPECT_EQ(FileNamesIn(folder).size(), kMaxNameNumbers + 1u);  // and x.pdf
}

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

    EXPECT_EQ(ReadFileText(folder + "report.txt"), "inline data");
    // Each long value comes from the tree of the table its row came from.
    EXPECT_EQ(ReadFileText(folder + "big.bin"), std::string(5000, 'B'));
    EXPECT_EQ(ReadFileText(folder + "a.txt"), std::string(3000, 'Z'));
    EXPECT_EQ(ReadFileText(folder + "first.txt"), std::string(2000, 'F'));
    EXPECT_EQ(ReadFileText(folder + "x.pdf"), "first x.pdf");
    EXPECT_EQ(ReadFileText(folder + "x (2).pdf"), "second x.pdf");
    EXPECT_EQ(ReadFileText(folder + "evil.txt"), "evil data");
    EXPECT_EQ(ReadFileText(folder + "attachment"), "dots data");
    EXPECT_EQ(ReadFileText(folder + "rrrtf.rtf"), "{\\rtf1 body}");
    EXPECT_EQ(ReadFileText(folder + "rrrtf (2).rtf"), "not the body");
    for (const std::string& path : paths) {
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }

    // The auxiliary list names every file written, one line each.
    std::string expected;
    for (const std::string& path : paths) expected += path + "\r\n";
    EXPECT_EQ(ReadFileText(GetAppTempFolder() + "11comtextjjAttach.t"), expected);
}

TEST_P(AttachmentsTest, AKeyListHeldAsALongValue) {
    // A hundred attachments make a key list of 1200 bytes, stored apart from the record.
    std::string attachments;
    for (int i = 0; i < 100; ++i) {
        if (i) attachments += ",";
        attachments += R"({"name": "f)" + std::to_string(i) +
                       R"(.txt", "data": {"text": "data of )" + std::to_string(i) +
                       R"(", "charset": "8bit"}})";
    }
    Open(R"([{"key": "0001000100000001", "subject": "Many", "from": "Bob",
              "keyListStorage": "separated", "attachments": [)" +
         attachments + "]}]");
    Load(kItem);
    ASSERT_LE(record.values[CItemRecord::kAttachments]->Length(), 6);
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    ASSERT_EQ(list.Count(), 100u);
    EXPECT_EQ(list.fileNames[0], u"f0.txt");
    EXPECT_EQ(list.fileNames[99], u"f99.txt");
}

TEST_P(AttachmentsTest, AZeroKeyWalksNothing) {
    Open(kAttachmentItem);
    int walkedPages = 0;
    reader->cancelCheck = [](void* context) {
        ++*static_cast<int*>(context);
        return false;
    };
    reader->cancelContext = &walkedPages;
    CAttachmentList list;
    const std::vector<uint8_t> zeroKeys(36, 0);
    reader->LoadAttachmentRows(CColumnValue(zeroKeys.data(), 36), &list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(walkedPages, 0);
}

// A key list that repeats its keys: each row of a key is listed and written once. On the older
// layout a second item has one key in all five attachment tables.
TEST_P(AttachmentsTest, ARepeatedKeyGivesItsRowsOnce) {
    const bool older = GetParam() == "exchange2003" || GetParam() == "exchange2007";
    const std::string a = "4000000100000001 00000000 ";
    const std::string b = "4001000100000001 00000000 ";
    std::string items = R"([{"key": "0001000100000001", "subject": "Repeats", "from": "Bob",
      "bodyColumns": {"N67b3": {"hex": ")" +
                        a + b + a + a + b + a + R"("}},
      "attachments": [
        {"key": "4000000100000001", "name": "a.bin",
         "data": {"repeat": "A", "size": 3000, "storage": "separated"}},
        {"key": "4001000100000001", "name": "b.txt", "data": {"text": "b data", "charset": "8bit"}}]})";
    if (older) {
        const std::string five = "4000000100000002 00000000 ";
        std::string rows;
        for (const std::string table : {"1-23", "1-24", "1-25", "1-26", "1-A"})
            rows += std::string(rows.empty() ? "" : ",") +
                    R"({"key": "4000000100000002", "table": ")" + table + R"(", "name": "t)" +
                    table + R"(.txt", "data": {"text": "data of )" + table +
                    R"(", "charset": "8bit"}})";
        items += R"(, {"key": "0001000100000002", "subject": "Five", "from": "Bob",
          "bodyColumns": {"N67b3": {"hex": ")" +
                 five + five + five + R"("}}, "attachments": [)" + rows + "]}";
    }
    Open(items + "]");

    Load(0x0001000100000001);
    EXPECT_EQ(FileNamesIn(WorkFolder()), (std::set<std::string>{"a.bin", "b.txt"}));
    EXPECT_EQ(ReadFileText(WorkFolder() + "a.bin"), std::string(3000, 'A'));
    EXPECT_NE(std::find(preview.calls.begin(), preview.calls.end(), u"attachments:a.bin;b.txt;"),
              preview.calls.end())
        << ::testing::PrintToString(preview.calls);
    if (!older) return;

    // A row of each table, in the order the tables are walked.
    Load(0x0001000100000002);
    EXPECT_EQ(
        FileNamesIn(WorkFolder()),
        (std::set<std::string>{"t1-23.txt", "t1-24.txt", "t1-25.txt", "t1-26.txt", "t1-A.txt"}));
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    EXPECT_EQ(list.fileNames, (std::vector<std::u16string>{u"t1-23.txt", u"t1-24.txt", u"t1-A.txt",
                                                           u"t1-25.txt", u"t1-26.txt"}));
}

// Names, MIME types and content ids that the attachment row keeps apart from the record (longer
// than a record keeps, or marked so): each is read from the long values of the table its row lies
// in. On the older layout the rows of "1-23" and "1-A" both keep their first value apart, under
// the same id in their own trees; their columns come from the template, which has no long values.
const std::string kLongName = LongText("Minutes of the meeting ", 1500) + ".doc";
const std::string kKeptApartItem = R"([{"key": "0001000100000001", "subject": "Apart",
  "from": "Bob", "attachments": [
    {"longName": {"text": "report.pdf", "storage": "separated"},
     "mimeType": {"text": "application/pdf", "storage": "separated"},
     "contentId": {"text": "part1@example", "storage": "separated"},
     "secondName": {"text": "second apart", "storage": "separated"},
     "data": {"text": "pdf data", "charset": "8bit"}},
    {"displayName": {"text": "minutes.txt", "storage": "separated"}, "table": "1-A",
     "data": {"text": "minutes data", "charset": "8bit"}},
    {"displayName": ")" + kLongName +
                                   R"(", "table": "1-24",
     "data": {"text": "long data", "charset": "8bit"}},
    {"displayName": {"repeat": "Name ", "size": 80000},
     "data": {"text": "huge data", "charset": "8bit"}},
    {"longName": {"text": "C:\\temp\\..\\evil.txt", "storage": "separated"},
     "data": {"text": "evil data", "charset": "8bit"}},
    {"displayName": {"text": "apart.txt", "storage": "separated"}, "name": "fallback.txt",
     "data": {"text": "fallback data", "charset": "8bit"}},
    {"name": "inline.txt", "mimeType": "text/plain", "contentId": "in@x",
     "data": {"text": "inline data", "charset": "8bit"}}
  ]}])";

TEST_P(AttachmentsTest, TextsKeptApartAreReadFromTheirTablesLongValues) {
    Open(kKeptApartItem);
    Load(kItem);
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    // 64 KiB of "Name Name ...", read as 8-bit text.
    std::string huge;
    while (huge.size() < kSeparatedTextMostBytes) huge += "Name ";
    huge.resize(kSeparatedTextMostBytes);
    ASSERT_EQ(list.Count(), 7u);
    const std::vector<std::string> names = {
        "report.pdf", "minutes.txt", kLongName, huge, "C:\\temp\\..\\evil.txt",
        "apart.txt",  "inline.txt"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = Utf16ToUtf8(list.fileNames[i]);
        // Compared whole, shown cut: the long names would flood the output.
        EXPECT_TRUE(name == names[i])
            << "attachment " << i << ": " << name.substr(0, 60) << " (" << name.size() << " bytes)";
    }
    EXPECT_EQ(list.mimeTypes[0], u"application/pdf");
    EXPECT_EQ(list.contentIds[0], u"part1@example");
    EXPECT_EQ(list.secondNames[0], u"second apart");
    EXPECT_EQ(list.mimeTypes[6], u"text/plain");
    EXPECT_EQ(list.contentIds[6], u"in@x");

    // The files: a name too long for a file, or a path, goes through the usual file naming.
    const std::string folder = tmp.Path() + "/target/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::vector<std::string> paths;
    reader->SaveAttachmentFiles(folder, &paths, list);
    const std::vector<std::string> files = {"report.pdf",     "minutes.txt", "attachment",
                                            "attachment (2)", "evil.txt",    "apart.txt",
                                            "inline.txt"};
    const std::vector<std::string> data = {"pdf data",  "minutes data",  "long data",  "huge data",
                                           "evil data", "fallback data", "inline data"};
    ASSERT_EQ(paths.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(paths[i], folder + files[i]);
        EXPECT_EQ(ReadFileText(folder + files[i]), data[i]) << files[i];
    }
}

// A text kept apart whose long value cannot be read is empty, never its id: the name falls to the
// row's next name column, and a row with no other name is listed without one (and writes no
// file), as a row without names is.
TEST_P(AttachmentsTest, TextsKeptApartUnreadable) {
    Open(R"([{"key": "0001000100000001", "subject": "Lost", "from": "Bob", "attachments": [
      {"displayName": {"text": "apart.txt", "storage": "separated"}, "name": "fallback.txt",
       "mimeType": {"text": "text/plain", "storage": "separated"},
       "data": {"text": "fallback data", "charset": "8bit"}},
      {"longName": {"text": "only.txt", "storage": "separated"},
       "contentId": {"text": "only@x", "storage": "separated"},
       "data": {"text": "only data", "charset": "8bit"}},
      {"name": "inline.txt", "data": {"text": "inline data", "charset": "8bit"}}]}])");
    // The attachment table's long-value tree is lost: "1-23" on the older layout, the body table
    // on the newer.
    ASSERT_NO_FATAL_FAILURE(LoseLongValues(u"1-23"));
    Load(kItem);
    CAttachmentList list;
    reader->LoadAttachmentRows(*record.values[CItemRecord::kAttachments], &list);
    EXPECT_EQ(list.fileNames, (std::vector<std::u16string>{u"fallback.txt", u"", u"inline.txt"}));
    EXPECT_EQ(list.mimeTypes, (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_EQ(list.contentIds, (std::vector<std::u16string>{u"", u"", u""}));

    const std::string folder = tmp.Path() + "/target/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::vector<std::string> paths;
    reader->SaveAttachmentFiles(folder, &paths, list);
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "fallback.txt", folder + "inline.txt"}));
    EXPECT_EQ(ReadFileText(folder + "fallback.txt"), "fallback data");
    EXPECT_EQ(ReadFileText(folder + "inline.txt"), "inline data");
}

INSTANTIATE_TEST_SUITE_P(Layouts, AttachmentsTest, ::testing::ValuesIn(itemfixture::AllLayouts()));

}  // namespace
