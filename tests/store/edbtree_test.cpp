// The edbtree and esewalk tools on written Exchange databases: their work folders, a refused
// private temporary folder, and edbtree's printing of hostile folder names and deep trees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/store/exchange_fixture.h"
#include "tests/support/fresh_tmpdir.h"
#include "tests/support/tool_run.h"
#include "tests/writer/exchange_database.h"

namespace fs = std::filesystem;

namespace {

using exfixture::IdBytes;

constexpr uint64_t kMailboxNumber = 0x0100000000000065;

// One mailbox whose top folder holds the named folders, each inside the one before when
// `nested`, side by side otherwise.
std::string WriteMailbox(const FreshTmpdir& tmp, const std::vector<std::string>& names,
                         bool nested) {
    esewriter::ExchangeDescription description;
    description.formatRevision = 9;
    description.pageSize = 4096;
    esewriter::ExchangeMailbox mailbox;
    mailbox.name = "Alice";
    mailbox.number = IdBytes(kMailboxNumber);
    mailbox.folders.push_back(
        {IdBytes(0x0100000000000100), IdBytes(kMailboxNumber), "Top", "IPF.Note", "/", {}, {}});
    uint64_t parent = 0x0100000000000100;
    for (size_t i = 0; i < names.size(); ++i) {
        const uint64_t id = 0x0100000000001000 + i;
        mailbox.folders.push_back(
            {IdBytes(id), IdBytes(parent), names[i], "IPF.Note", "/f" + std::to_string(i), {}, {}});
        if (nested) parent = id;
    }
    description.mailboxes.push_back(std::move(mailbox));
    const std::string path = tmp.Path() + "/mailbox.edb";
    esewriter::WriteExchangeDatabase(description, path, "");
    return path;
}

TEST(ToolWorkFolders, ARunLeavesNothingInThePrivateFolder) {
    FreshTmpdir tmp;
    const std::string edb = WriteMailbox(tmp, {"Inbox"}, false);
    for (const auto& [tool, arguments] :
         {std::pair<std::string, std::string>{"edbtree", Quoted(edb) + " --list Alice/Top/Inbox"},
          {"esewalk", "--counts " + Quoted(edb)}}) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(RunTool(tool, arguments).status, 0);
        EXPECT_TRUE(fs::is_directory(tmp.ExpectedPrivateFolder()));
        EXPECT_TRUE(fs::is_empty(tmp.ExpectedPrivateFolder()));  // no folder of the run stays
    }
}

TEST(ToolWorkFolders, ARefusedPrivateFolderStopsTheToolAndNamesIt) {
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
        folder.pop_back();
        c.plant(folder, elsewhere);
        for (const std::string tool : {"edbtree", "esewalk"}) {
            const ToolRun run = RunTool(tool, Quoted(edb), true);
            EXPECT_EQ(run.status, 2) << tool;
            EXPECT_NE(run.out.find("refused: " + folder + "/"), std::string::npos)
                << tool << ": " << run.out;
        }
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

TEST(EdbtreePrinting, ControlCharactersInNamesArePrintedEscaped) {
    FreshTmpdir tmp;
    const std::string edb = WriteMailbox(
        tmp, {"Red\x1b[31m", "Two\nLines", "Tab\there", "Back\\slash", "Caf\xc3\xa9"}, false);
    const ToolRun run = RunTool("edbtree", Quoted(edb));
    ASSERT_EQ(run.status, 0);
    for (const char* line : {"    Red\\x1b[31m [", "    Two\\x0aLines [", "    Tab\\x09here [",
                             "    Back\\\\slash [", "    Caf\xc3\xa9 ["}) {
        EXPECT_NE(run.out.find(std::string("\n") + line), std::string::npos) << line;
    }
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find('\t'), std::string::npos);
}

TEST(EdbtreePrinting, ADeepChainIsPrintedWithBoundedIndent) {
    FreshTmpdir tmp;
    constexpr int kDepth = 3000;
    std::vector<std::string> names;
    for (int i = 0; i < kDepth; ++i) names.push_back("L" + std::to_string(i));
    const std::string edb = WriteMailbox(tmp, names, true);
    const ToolRun run = RunTool("edbtree", Quoted(edb));
    ASSERT_EQ(run.status, 0);
    // Database, mailbox (its top folder), then the chain: one line each, none longer than the
    // bound.
    size_t lines = 0;
    size_t longest = 0;
    for (size_t start = 0; start < run.out.size();) {
        const size_t end = run.out.find('\n', start);
        longest = std::max(longest, end - start);
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, kDepth + 2u);
    EXPECT_LT(longest, 200u);
    EXPECT_NE(run.out.find("(level 3001) L2999 ["), std::string::npos);
}

}  // namespace
