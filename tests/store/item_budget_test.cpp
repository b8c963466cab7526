// What one item load writes when its values are large or named again and again: each long value
// once, bodies and attachments together; all its files within the item's budget; and a note, in
// plain words, of what the budget left out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "item_content_fixture.h"
#include "platform/text_codec.h"
#include "store/item_content_files.h"
#include "tests/support/folder_bytes.h"

namespace {

using itemfixture::ItemContentTest;
using itemfixture::ListedNames;
using itemfixture::LongText;

constexpr uint64_t kItem = 0x0001000100000001;

// One item with these body columns and attachments (the members of a JSON object and array).
std::string Item(const std::string& bodyColumns, const std::string& attachments = "") {
    return R"([{"key": "0001000100000001", "subject": "Large", "from": "Bob", "bodyColumns": {)" +
           bodyColumns + R"(}, "attachments": [)" + attachments + "]}]";
}

// A separated value of `size` bytes; values of one share name are one long value of their table.
std::string Separated(size_t size, const std::string& unit, const std::string& share = "") {
    return R"({"repeat": ")" + unit + R"(", "size": )" + std::to_string(size) +
           R"(, "storage": "separated")" + (share.empty() ? "" : R"(, "share": ")" + share + "\"") +
           "}";
}

std::string Attachment(const std::string& name, const std::string& data) {
    return R"({"name": ")" + name + R"(", "data": )" + data + "}";
}

// The notes the preview received.
std::vector<std::string> Notes(const std::vector<std::u16string>& calls) {
    std::vector<std::string> notes;
    for (const std::u16string& call : calls)
        if (call.starts_with(u"leftout:")) notes.push_back(Utf16ToUtf8(call.substr(8)));
    return notes;
}

struct FileId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileId&) const = default;
};

FileId FileIdOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino};
}

uint64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// The files of the work folder with one of these extensions.
std::vector<std::string> FilesWith(const std::string& folder, std::set<std::string> extensions) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (extensions.count(entry.path().extension().string()) &&
            entry.path().filename() != "rrrtf.rtf")
            paths.push_back(entry.path().string());
    return paths;
}

// `count` characters of `unit` over and over.
std::string Repeated(const std::string& unit, size_t count) {
    std::string text;
    while (text.size() < count) text += unit;
    text.resize(count);
    return text;
}

class ItemBudgetTest : public ItemContentTest {};

// Seven body columns (four text, two HTML, the RTF) and one attachment name one long value: it is
// read and written once, every body slot a link to that file; from revision 17 on the attachment,
// a row of the same body table, links to it too. The decompressed RTF and the archive of the HTML
// body are the only other files.
TEST_P(ItemBudgetTest, BodyColumnsSharingOneValueWriteItOnce) {
    constexpr size_t kValueSize = 192 * 1024;
    const std::string shared = Separated(kValueSize, "Shared body ", "body");
    std::string columns;
    for (const char* column : {"N8223", "N8212", "N826f", "N81e9", "N1013", "N683c", "N1009"})
        columns += std::string(columns.empty() ? "" : ", ") + "\"" + column + "\": " + shared;
    Open(Item(columns, Attachment("shared.bin", shared)));
    Load(kItem);

    const std::vector<std::string> bodies = FilesWith(WorkFolder(), {".txt", ".html"});
    ASSERT_EQ(bodies.size(), 7u);
    std::set<FileId> files;
    for (const std::string& path : bodies) {
        files.insert(FileIdOf(path));
        EXPECT_EQ(FileSize(path), kValueSize) << path;
    }
    EXPECT_EQ(files.size(), 1u) << "one file for the one value";
    if (Revision17()) {
        EXPECT_EQ(FileIdOf(WorkFolder() + "shared.bin"), *files.begin());
    }
    EXPECT_EQ(ListedNames(preview.calls), std::vector<std::string>{"shared.bin"});
    // The value, its RTF copy and the archive (the HTML quoted-printable, the attachment in
    // base64), and on the older layout the attachment's own value of its own table; never a copy
    // per slot.
    EXPECT_LE(BytesOfFiles(WorkFolder()), (Revision17() ? 5 : 6) * kValueSize);
    EXPECT_TRUE(Notes(preview.calls).empty());
}

// What the budget leaves out, case by case: no file of the load passes it, an attachment without a
// file keeps its name in the list, a body is written in part, and the note names each.
TEST_P(ItemBudgetTest, FilesStayWithinTheBudget) {
    constexpr uint64_t kBudget = 256 * 1024;
    const std::string html = R"("N1013": {"text": "<html><body>Files</body></html>",
                                           "charset": "8bit"})";
    const struct {
        const char* what;
        std::string item;
        std::vector<std::string> listed;
        std::vector<std::string> withFile;
        std::vector<std::string> phrases;  // in the note
    } cases[] = {
        {"three distinct attachments of 100 KiB and an HTML body",
         Item(html, Attachment("a.bin", Separated(100 * 1024, "A")) + "," +
                        Attachment("b.bin", Separated(100 * 1024, "B")) + "," +
                        Attachment("c.bin", Separated(100 * 1024, "C")) + "," +
                        Attachment("d.txt", R"({"text": "small", "charset": "8bit"})")),
         {"a.bin", "b.bin", "c.bin", "d.txt"},
         {"a.bin", "b.bin"},
         {"the attachment \"c.bin\" (100 KiB)", "the attachment \"d.txt\" (5 bytes)",
          "the copy of \"a.bin\" in the HTML view", "the copy of \"b.bin\" in the HTML view"}},
        {"a text body longer than the budget",
         Item(R"("N8223": )" + Separated(300 * 1024, "Text ")),
         {},
         {},
         {"44 KiB of the text body"}},
        {"an HTML body longer than the budget, and an attachment",
         Item(R"("N1013": )" + Separated(300 * 1024, "<p>Html</p>"),
              Attachment("x.bin", Separated(1024, "X"))),
         {"x.bin"},
         {},
         {"44 KiB of the HTML body", "the attachment \"x.bin\" (1 KiB)"}},
        {"an RTF body that decompresses past the budget",
         Item(R"("N1009": {"rtf": "{\\rtf1 )" + Repeated("Rtf text ", 400 * 1024) +
              R"(}", "rtfForm": "lzfu"})"),
         {},
         {},
         {"part of the decompressed RTF body"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.item);
        reader->itemFilesBytesMost = kBudget;
        Load(kItem);

        EXPECT_LE(BytesOfFiles(WorkFolder()), kBudget);
        EXPECT_EQ(ListedNames(preview.calls), c.listed);
        for (const std::string& name : c.listed) {
            const bool expected =
                std::find(c.withFile.begin(), c.withFile.end(), name) != c.withFile.end();
            EXPECT_EQ(std::filesystem::exists(WorkFolder() + name), expected) << name;
        }
        const std::vector<std::string> notes = Notes(preview.calls);
        ASSERT_EQ(notes.size(), 1u);
        for (const std::string& phrase : c.phrases)
            EXPECT_NE(notes[0].find(phrase), std::string::npos) << notes[0] << "\nlacks " << phrase;
        EXPECT_NE(notes[0].find("kept within 256 KiB"), std::string::npos) << notes[0];
    }
}

// A body cut by the budget is shown in part: its file holds the value's start, and the note says
// how much was left out.
TEST_P(ItemBudgetTest, BodyCutByTheBudgetHoldsItsStart) {
    const std::string text = LongText("Body ", 300 * 1024);
    Open(
        Item(R"("N8223": {"text": ")" + text + R"(", "charset": "8bit", "storage": "separated"})"));
    reader->itemFilesBytesMost = 100 * 1024;
    Load(kItem);
    const std::vector<std::string> bodies = FilesWith(WorkFolder(), {".txt"});
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ReadFileText(bodies[0]), text.substr(0, 100 * 1024));
    EXPECT_EQ(Notes(preview.calls),
              std::vector<std::string>{"Not written: 200 KiB of the text body. The files of one "
                                       "item are kept within 100 KiB, far above the message size "
                                       "limits of mail systems."});
}

INSTANTIATE_TEST_SUITE_P(Layouts, ItemBudgetTest, ::testing::ValuesIn(itemfixture::AllLayouts()));

// Byte counts in the note's words.
TEST(ItemBudgetNoteTest, ByteCountsAndLists) {
    const struct {
        uint64_t bytes;
        const char16_t* text;
    } counts[] = {
        {0, u"0 bytes"},
        {1, u"1 byte"},
        {1023, u"1023 bytes"},
        {1024, u"1 KiB"},
        {1536, u"1.5 KiB"},
        {300u << 20, u"300 MiB"},
        {uint64_t{1} << 30, u"1 GiB"},
        {uint64_t{5} << 39, u"2.5 TiB"},
    };
    for (const auto& c : counts) EXPECT_EQ(ByteCountText(c.bytes), c.text) << c.bytes;

    CItemFileBudget budget(1024);
    EXPECT_EQ(budget.Note(), u"");
    for (int i = 0; i < 9; ++i) budget.AddLeftOut(u"p" + Utf8ToUtf16(std::to_string(i)));
    budget.AddLeftOut(u"p0");
    EXPECT_EQ(budget.Note(),
              u"Not written: p0, p1, p2, p3, p4, p5 and 3 more. The files of one item are kept "
              u"within 1 KiB, far above the message size limits of mail systems.");
    EXPECT_EQ(QuotedNameForNote(std::u16string(70, u'n')),
              u"\"" + std::u16string(64, u'n') + u"...\"");
}

}  // namespace
