// The edbtree and esewalk tools on written Exchange databases: their work folders, a refused
// private temporary folder, edbtree's printing of hostile folder names and deep trees, and its
// printing of a loaded item.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/file_bytes.h"
#include "tests/support/inbox_json.h"
#include "tests/support/tool_run.h"
#include "tools/support/exchange_fixture.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

namespace fs = std::filesystem;

namespace {

using exfixture::IdBytes;

// The mailbox number is also the parent of the "Top" folder, which makes "Top" the mailbox's top
// folder.
constexpr uint64_t kMailboxNumber = 0x0100000000000065;

// One mailbox whose top folder holds the named folders, each inside the one before when
// `nested`, side by side otherwise.
std::string WriteMailbox(const FreshTmpdir& tmp, const std::vector<std::string>& names,
                         bool nested) {
    esewriter::ExchangeDescription description;
    // An older-layout database with 4096-byte pages.
    description.formatRevision = 9;
    description.pageSize = 4096;
    esewriter::ExchangeMailbox mailbox;
    mailbox.name = "Alice";
    mailbox.number = IdBytes(kMailboxNumber);
    mailbox.folders.push_back(
        {IdBytes(0x0100000000000100), IdBytes(kMailboxNumber), "Top", "IPF.Note", "/", {}, {}});
    // Child folders start under "Top". When nested, each later folder goes under the one before
    // it.
    uint64_t parent = 0x0100000000000100;
    for (size_t i = 0; i < names.size(); ++i) {
        // Folder ids count up from 0x0100000000001000, one for each name in order.
        const uint64_t id = 0x0100000000001000 + i;
        mailbox.folders.push_back(
            {IdBytes(id), IdBytes(parent), names[i], "IPF.Note", "/f" + std::to_string(i), {}, {}});
        if (nested) parent = id;
    }
    description.mailboxes.push_back(std::move(mailbox));
    const std::string path = tmp.Path() + "/mailbox.edb";
    // The empty path writes no streaming file.
    esewriter::WriteExchangeDatabase(description, path, "");
    return path;
}

TEST(ToolWorkFolders, ARunLeavesNothingInThePrivateFolder) {
    FreshTmpdir tmp;
    const std::string edb = WriteMailbox(tmp, {"Inbox"}, false);
    // Both tools are run on the same database, with the arguments each one takes.
    for (const auto& [tool, arguments] :
         {std::pair<std::string, std::string>{"edbtree", Quoted(edb) + " --list Alice/Inbox"},
          {"esewalk", "--counts " + Quoted(edb)}}) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(RunTool(tool, arguments).status, 0);
        // The private folder remains after a run, but nothing the run made is left inside it.
        EXPECT_TRUE(fs::is_directory(tmp.ExpectedPrivateFolder()));
        EXPECT_TRUE(fs::is_empty(tmp.ExpectedPrivateFolder()));  // no folder of the run stays
    }
}

TEST(ToolWorkFolders, ARefusedPrivateFolderStopsTheToolAndNamesIt) {
    // Each case plants something at the private folder's path before any tool runs.
    const struct {
        const char* what;
        void (*plant)(const std::string& folder, const std::string& elsewhere);
    } cases[] = {
        {"symbolic link",
         [](const std::string& folder, const std::string& elsewhere) {
             fs::create_directory_symlink(elsewhere, folder);
         }},
        {"open to others",
         [](const std::string& folder, const std::string&) {
             // A folder that everyone may write to counts as refused, just like a link.
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0777);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshTmpdir tmp;
        const std::string edb = WriteMailbox(tmp, {"Inbox"}, false);
        const std::string elsewhere = tmp.Path() + "/elsewhere";
        fs::create_directory(elsewhere);
        std::string folder = tmp.ExpectedPrivateFolder();
        // The expected path ends in a slash; the link or folder is made at the path without it.
        folder.pop_back();
        c.plant(folder, elsewhere);
        for (const std::string tool : {"edbtree", "esewalk"}) {
            // The third argument adds standard error to run.out, which is where the refusal is
            // printed.
            const ToolRun run = RunTool(tool, Quoted(edb), true);
            // Status 2 means the tool stopped at the refused folder; the message names the folder
            // with its slash.
            EXPECT_EQ(run.status, 2) << tool;
            EXPECT_NE(run.out.find("refused: " + folder + "/"), std::string::npos)
                << tool << ": " << run.out;
        }
        // Nothing was written through the link into the folder it points to.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

TEST(EdbtreePrinting, ControlCharactersInNamesArePrintedEscaped) {
    FreshTmpdir tmp;
    const std::string edb = WriteMailbox(
        tmp, {"Red\x1b[31m", "Two\nLines", "Tab\there", "Back\\slash", "Caf\xc3\xa9"}, false);
    const ToolRun run = RunTool("edbtree", Quoted(edb));
    ASSERT_EQ(run.status, 0);
    // Control bytes are printed as \x with two hex digits, a backslash is doubled, and UTF-8
    // passes unchanged. Each name line has a four-space indent and ends with " [".
    for (const char* line : {"    Red\\x1b[31m [", "    Two\\x0aLines [", "    Tab\\x09here [",
                             "    Back\\\\slash [", "    Caf\xc3\xa9 ["}) {
        EXPECT_NE(run.out.find(std::string("\n") + line), std::string::npos) << line;
    }
    // No raw escape byte or tab reaches the output.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find('\t'), std::string::npos);
}

TEST(EdbtreePrinting, ADeepChainIsPrintedWithBoundedIndent) {
    FreshTmpdir tmp;
    constexpr int kDepth = 3000;
    std::vector<std::string> names;
    for (int i = 0; i < kDepth; ++i) names.push_back("L" + std::to_string(i));
    // Nested, so each of the 3000 folders is the only child of the one before it.
    const std::string edb = WriteMailbox(tmp, names, true);
    const ToolRun run = RunTool("edbtree", Quoted(edb));
    ASSERT_EQ(run.status, 0);
    // Database, mailbox (its top folder), then the chain: one line each, none longer than the
    // bound.
    size_t lines = 0;
    size_t longest = 0;
    // Counts the lines and the length of the longest one, splitting at each newline.
    for (size_t start = 0; start < run.out.size();) {
        const size_t end = run.out.find('\n', start);
        longest = std::max(longest, end - start);
        ++lines;
        start = end + 1;
    }
    // One line for the database and one for the mailbox, then 3000 for the chain.
    EXPECT_EQ(lines, kDepth + 2u);
    EXPECT_LT(longest, 200u);
    // L2999 is printed at level 3001, so L0 is at level 2, just under the top folder at level 1.
    EXPECT_NE(run.out.find("(level 3001) L2999 ["), std::string::npos);
}

// A database of the older layout with its streaming file: an Inbox with a mail (text and HTML
// bodies, two recipients, two attachments, one of them a long value), a contact (details) and a
// mail whose MIME content is kept in the streaming file in three pieces.
struct ItemDatabase {
    std::string edb;
    std::string stm;
};

constexpr char kMimeContent[] =
    "From: Carol <carol@example.com>\r\nSubject: Kept apart\r\nContent-Type: text/plain\r\n\r\n"
    "Plain text kept in the streaming file.\r\n";

// Text as the inside of a JSON string (line breaks escaped).
std::string JsonText(const std::string& text) {
    std::string out;
    // Only CR and LF are escaped; kMimeContent holds no quote or backslash that would need
    // escaping.
    for (const char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
}

ItemDatabase WriteItems(const FreshTmpdir& tmp) {
    // The third item's MIME content is written in three pieces, in reverse order, so reading it
    // back has to put the pieces in order.
    const std::string json =
        InboxDatabaseJson("exchange2003", "Alice",
                          R"([
          {"key": "0001000100000001", "subject": "Report", "from": "Bob",
           "date": "2011-05-14T15:30:00Z",
           "bodyColumns": {"N8223": {"text": "Hi", "charset": "utf16"},
                           "N1013": {"text": "<html><body>Report</body></html>",
                                     "charset": "8bit"}},
           "recipients": [{"name": "Carol Example", "address": "carol@example.com"},
                          {"name": "Dave Example", "address": "dave@example.com"}],
           "attachments": [
             {"name": "logo.png", "mimeType": "image/png", "data": {"hex": "89504e470d0a1a0a0000"}},
             {"name": "report.pdf", "data": {"repeat": "%PDF", "size": 4000,
                                             "storage": "separated"}}]},
          {"key": "0001000100000002", "class": "IPM.Contact", "subject": "Ann Example",
           "from": "Ann", "date": "2011-05-15T10:00:00Z",
           "bodyColumns": {"S3a06": "Ann", "S3a11": "Example"}},
          {"key": "0001000100000003", "subject": "Kept apart", "from": "Carol",
           "date": "2011-05-16T10:00:00Z",
           "mime": {"text": ")" +
                              JsonText(kMimeContent) +
                              R"(", "charset": "8bit", "extents": 3, "order": "reverse"}}])");
    const esewriter::ExchangeDescription description =
        esewriter::ExchangeDescriptionFromJson(esewriter::JsonValue::Parse(json), tmp.Path());
    ItemDatabase out{tmp.Path() + "/items.edb", tmp.Path() + "/items.stm"};
    esewriter::WriteExchangeDatabase(description, out.edb, out.stm);
    return out;
}

// The lines after the item's heading.
std::vector<std::string> ItemLines(const std::string& out, const std::string& heading) {
    std::vector<std::string> lines;
    // The heading must take up a whole line; without it the result is empty, and ExpectLines then
    // fails on the count.
    const size_t at = out.find(heading + "\n");
    if (at == std::string::npos) return lines;
    // Every line to the end of the output, not just the item's own lines.
    std::istringstream rest(out.substr(at + heading.size() + 1));
    for (std::string line; std::getline(rest, line);) lines.push_back(line);
    return lines;
}

// Each line matched against its pattern, in order.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    // The counts are compared first, so a missing or extra line fails before any pattern is tried.
    ASSERT_EQ(lines.size(), patterns.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i])))
            << lines[i] << " !~ " << patterns[i];
}

TEST(EdbtreeItem, PrintsWhatThePreviewReceivesInOrder) {
    FreshTmpdir tmp;
    const ItemDatabase db = WriteItems(tmp);
    const std::string files = Quoted(db.edb) + " " + Quoted(db.stm);
    // A GUID in braces: 36 hex digits and dashes.
    const std::string guid = "\\{[0-9A-F-]{36}\\}";

    // Items are numbered from 1; item 0 is a usage error (see ExitStatusAndMessages).
    ToolRun run = RunTool("edbtree", files + " --item Alice/Inbox 1");
    ASSERT_EQ(run.status, 0);
    // The text body (2 UTF-16 characters), the HTML body as its archive, the attachments by
    // name, the recipients' names then their addresses.
    ExpectLines(ItemLines(run.out, "-- Alice/Inbox item 1"),
                {"date: Sat 05/14/2011 15:30 PM", "navigate: " + guid + "\\.txt \\(4 bytes\\)",
                 "navigate: " + guid + "\\.mht \\([1-9][0-9]* bytes\\)",
                 "attachments: logo\\.png; report\\.pdf",
                 "to: Carol Example;Dave Example;carol@example\\.com;dave@example\\.com"});

    // A contact's fields appear on one "details:" line, where line breaks are printed as the text
    // \r\n.
    run = RunTool("edbtree", files + " --item Alice/Inbox 2");
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> contact = ItemLines(run.out, "-- Alice/Inbox item 2");
    ASSERT_FALSE(contact.empty());
    std::string details;
    for (const std::string& line : contact)
        if (line.rfind("details: ", 0) == 0) details = line;
    EXPECT_NE(details.find("First Name : Ann\\r\\n"), std::string::npos) << details;
    EXPECT_NE(details.find("Last Name : Example\\r\\n"), std::string::npos) << details;

    // The MIME content, gathered from its three pieces, whole.
    run = RunTool("edbtree", files + " --item Alice/Inbox 3");
    ASSERT_EQ(run.status, 0);
    // The size excludes the array's terminating zero, so the whole MIME text is expected with
    // nothing added.
    const std::string size = std::to_string(sizeof kMimeContent - 1);
    ExpectLines(ItemLines(run.out, "-- Alice/Inbox item 3"),
                {"date: Mon 05/16/2011 10:00 AM",
                 "navigate: " + guid + "\\.mht \\(" + size + " bytes\\)", "attachments: ", "to: "});
}

TEST(EdbtreeItem, SaveCopiesTheWorkFolder) {
    FreshTmpdir tmp;
    const ItemDatabase db = WriteItems(tmp);
    const std::string save = tmp.Path() + "/saved/item";
    const ToolRun run =
        RunTool("edbtree", Quoted(db.edb) + " --item Alice/Inbox 1 --save " + Quoted(save));
    ASSERT_EQ(run.status, 0);
    // The ten bytes of the hex data give a 10-byte logo.png.
    EXPECT_EQ(fs::file_size(save + "/logo.png"), 10u);
    EXPECT_EQ(fs::file_size(save + "/report.pdf"), 4000u);
    std::ifstream pdf(save + "/report.pdf", std::ios::binary);
    std::string head(8, '\0');
    pdf.read(head.data(), 8);
    // The data repeats "%PDF" to 4000 bytes, so the first 8 bytes are two copies of it.
    EXPECT_EQ(head, "%PDF%PDF");
    // Every file named on a navigate line was copied.
    std::smatch match;
    std::string rest = run.out;
    int copied = 0;
    // Every navigate line names a file and its size, and the saved copy must have that same size.
    while (std::regex_search(rest, match, std::regex("navigate: (\\S+) \\(([0-9]+) bytes\\)"))) {
        EXPECT_EQ(fs::file_size(save + "/" + match[1].str()), std::stoull(match[2].str()));
        ++copied;
        rest = match.suffix();
    }
    // Item 1 has two navigate lines: its text body and its HTML body.
    EXPECT_EQ(copied, 2);
}

// Attachments whose rows share one value are one file of the work folder under many names; the
// saved copy keeps them one file, so a damaged item that repeats its data cannot multiply it.
TEST(EdbtreeItem, SaveKeepsTheNamesOfOneFileAsOneCopy) {
    FreshTmpdir tmp;
    constexpr size_t kRows = 16;
    constexpr uint64_t kValueBytes = 64 * 1024;
    std::string attachments;
    // Sixteen attachments, all named "same.bin", each 64 KiB of "A", with their data shared as one
    // value.
    for (size_t i = 0; i < kRows; ++i)
        attachments += std::string(i == 0 ? "" : ",") + R"({"name": "same.bin", "data": {"repeat":
            "A", "size": )" +
                       std::to_string(kValueBytes) +
                       R"(, "storage": "separated", "share": "one"}})";
    const std::string json = InboxDatabaseJson(
        "exchange2003", "Alice",
        R"([{"key": "0001000100000001", "subject": "Files", "from": "Bob", "attachments": [)" +
            attachments + "]}]");
    const esewriter::ExchangeDescription description =
        esewriter::ExchangeDescriptionFromJson(esewriter::JsonValue::Parse(json), tmp.Path());
    const std::string edb = tmp.Path() + "/items.edb";
    esewriter::WriteExchangeDatabase(description, edb, tmp.Path() + "/items.stm");

    const std::string save = tmp.Path() + "/saved";
    const ToolRun run =
        RunTool("edbtree", Quoted(edb) + " --item Alice/Inbox 1 --save " + Quoted(save));
    ASSERT_EQ(run.status, 0) << run.out;
    std::set<std::pair<dev_t, ino_t>> files;
    size_t names = 0;
    uint64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(save)) {
        struct stat info {};
        // lstat does not follow links, so a link cannot pass for a regular file.
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        // Only regular files whose names begin with "same" are counted; anything else in the
        // folder is skipped.
        if (!S_ISREG(info.st_mode) || entry.path().filename().string().rfind("same", 0) != 0)
            continue;
        ++names;
        // A file's size is added only the first time its device and inode pair is seen, so several
        // names for one file count once.
        if (files.emplace(info.st_dev, info.st_ino).second)
            bytes += static_cast<uint64_t>(info.st_size);
    }
    EXPECT_EQ(names, kRows);
    EXPECT_EQ(files.size(), 1u);
    // One file of 64 KiB under sixteen names: the shared data was not copied sixteen times.
    EXPECT_EQ(bytes, kValueBytes);
}

// The database names the attachment files: what DIR holds under those names, a file or a link,
// is neither replaced nor followed, and the copies take the next free numbers.
TEST(EdbtreeItem, SaveReplacesNothingAndFollowsNoLink) {
    FreshTmpdir tmp;
    const ItemDatabase db = WriteItems(tmp);
    const std::string save = tmp.Path() + "/saved/";
    const std::string outside = tmp.Path() + "/outside/";
    fs::create_directories(save);
    fs::create_directories(outside);
    { std::ofstream(save + "logo.png") << "my own logo"; }
    { std::ofstream(outside + "report.pdf") << "outside report"; }
    // report.pdf is a link to a file outside the save folder, and "report (2).pdf" is a link to a
    // file that does not exist.
    fs::create_symlink(outside + "report.pdf", save + "report.pdf");
    fs::create_symlink(outside + "created.pdf", save + "report (2).pdf");
    const std::string arguments = Quoted(db.edb) + " --item Alice/Inbox 1 --save " + Quoted(save);

    ASSERT_EQ(RunTool("edbtree", arguments).status, 0);
    EXPECT_EQ(ReadFileText(save + "logo.png"), "my own logo");
    // logo.png is taken, so the copy goes to the next free number, "(2)".
    EXPECT_EQ(fs::file_size(save + "logo (2).png"), 10u);
    // Both report.pdf and "report (2).pdf" are taken by links, so the copy becomes "report
    // (3).pdf".
    EXPECT_EQ(ReadFileText(save + "report (3).pdf").substr(0, 8), "%PDF%PDF");
    EXPECT_EQ(fs::file_size(save + "report (3).pdf"), 4000u);
    EXPECT_TRUE(fs::is_symlink(save + "report.pdf"));
    EXPECT_TRUE(fs::is_symlink(save + "report (2).pdf"));
    // Nothing outside was written or made.
    EXPECT_EQ(ReadFileText(outside + "report.pdf"), "outside report");
    // The outside folder still holds only its own file; created.pdf was never made through the
    // dangling link.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);

    // Saved again into the same folder: the copies go on from the numbers taken.
    ASSERT_EQ(RunTool("edbtree", arguments).status, 0);
    EXPECT_EQ(fs::file_size(save + "logo (3).png"), 10u);
    EXPECT_EQ(fs::file_size(save + "report (4).pdf"), 4000u);
    EXPECT_EQ(ReadFileText(save + "logo.png"), "my own logo");
    EXPECT_EQ(ReadFileText(outside + "report.pdf"), "outside report");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST(EdbtreeItem, ExitStatusAndMessages) {
    FreshTmpdir tmp;
    const ItemDatabase db = WriteItems(tmp);
    const struct {
        const char* what;
        std::string arguments;
        int status;
        // The message is looked for in run.out, since the run asks for standard error as well.
        const char* message;  // on standard error
    } cases[] = {
        {"no such folder", Quoted(db.edb) + " --item Alice/Outbox 1", 0,
         "edbtree: no folder \"Alice/Outbox\""},
        {"beyond the last item", Quoted(db.edb) + " --item Alice/Inbox 4", 0,
         "edbtree: \"Alice/Inbox\" has no item 4"},
        {"item 0", Quoted(db.edb) + " --item Alice/Inbox 0", 2, "usage: edbtree"},
        {"not a number", Quoted(db.edb) + " --item Alice/Inbox one", 2, "usage: edbtree"},
        {"--save without --item", Quoted(db.edb) + " --save " + Quoted(tmp.Path() + "/s"), 2,
         "usage: edbtree"},
        {"not a database", Quoted(tmp.Path()) + "/none.edb --item Alice/Inbox 1", 1,
         "cannot be read as an ESE database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunTool("edbtree", c.arguments, true);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // In no case is an item heading printed.
        EXPECT_EQ(run.out.find("-- Alice/Inbox item"), std::string::npos);
    }
}

}  // namespace
