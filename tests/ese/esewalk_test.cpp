// The esewalk tool: its outputs and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ese/page_header.h"
#include "platform/temp_folders.h"
#include "tests/ese/test_database.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the esewalk tool with the given argument string and returns its exit status and standard
// output.
ToolRun Esewalk(const std::string& arguments) {
    return RunTool("esewalk", arguments);
}

TEST(Esewalk, CountsOneLinePerCatalogTable) {
    VANTOR_TEST_DATA_OR_SKIP(basic, "ese/dissect-basic.edb");
    VANTOR_TEST_DATA_OR_SKIP(ntds, "ese/museum-ntds-temp.edb");
    // With --counts the tool prints one line per catalog table: the name, a tab, then the row
    // count. The second file prints nothing and still exits 0.
    const ToolRun run = Esewalk("--counts " + Quoted(basic));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "MSysObjects\t87\nMSysObjectsShadow\t87\nMSysObjids\t7\nMSysLocales\t7\n"
              "basic\t2\n");
    const ToolRun none = Esewalk("--counts " + Quoted(ntds));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST(Esewalk, SummaryAndRows) {
    VANTOR_TEST_DATA_OR_SKIP(qmgr, "ese/goese-qmgr.db");
    VANTOR_TEST_DATA_OR_SKIP(text, "ese/dissect-text.edb");
    // Without options the tool prints a summary: page size, revision in hexadecimal, indented
    // per-table counts and a timing line.
    const ToolRun summary = Esewalk(Quoted(qmgr));
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.out.find("page size: 16384"), std::string::npos);
    EXPECT_NE(summary.out.find("revision: 0x12c"), std::string::npos);
    EXPECT_NE(summary.out.find("  Jobs\t1\n"), std::string::npos);
    EXPECT_NE(summary.out.find("time:"), std::string::npos);

    // --rows takes a table name and prints each row's columns as indented name: value lines, with
    // binary values as spaced hex bytes.
    const ToolRun rows = Esewalk("--rows text " + Quoted(text));
    EXPECT_EQ(rows.status, 0);
    EXPECT_NE(rows.out.find("  ASCII: Simple ASCII text\n"), std::string::npos);
    EXPECT_NE(rows.out.find("  Id: 01 00 00 00\n"), std::string::npos);
}

// The summary says what was passed over as damaged: nothing in a sound file; in a copy whose
// table "basic" has a tag array that reaches into its root page's header, that one page (and
// none of the table's rows).
TEST(Esewalk, SummarySaysWhatWasPassedOverAsDamaged) {
    VANTOR_TEST_DATA_OR_SKIP(basicFile, "ese/dissect-basic.edb");
    const ToolRun sound = Esewalk(Quoted(basicFile));
    EXPECT_NE(sound.out.find("  basic\t2\n"), std::string::npos);
    EXPECT_NE(sound.out.find("\npassed over as damaged: 0 pages, 0 records, 0 values\n"),
              std::string::npos);

    // Page number n starts at byte (n + 1) * pageSize. For example, root page 4 on 4 KiB pages
    // puts the field at 20480 + kTagStateOffset. The database is closed before the copy is
    // changed.
    size_t tagState = 0;
    {
        TestDatabase db(basicFile);
        ASSERT_TRUE(db.opened);
        const CatalogTable* basic = db.Find(u"basic");
        ASSERT_NE(basic, nullptr);
        tagState = (basic->rootPage + 1) * static_cast<size_t>(db.info.pageSize) + kTagStateOffset;
    }
    std::string image = ReadFileText(basicFile);
    ASSERT_LT(tagState + 1, image.size());
    // These two bytes make the tag array reach into the page header. The whole root page is then
    // passed over as one damaged page, and basic reports zero rows.
    image[tagState] = static_cast<char>(0xFF);
    image[tagState + 1] = 0x0F;
    const std::string path = GetPrivateTempFolder() + "esewalk-tag-array.edb";
    std::ofstream(path, std::ios::binary) << image;
    const ToolRun damaged = Esewalk(Quoted(path));
    std::remove(path.c_str());
    EXPECT_EQ(damaged.status, 0);
    EXPECT_NE(damaged.out.find("  basic\t0\n"), std::string::npos);
    EXPECT_NE(damaged.out.find("\npassed over as damaged: 1 pages, 0 records, 0 values\n"),
              std::string::npos)
        << damaged.out;
}

TEST(Esewalk, ExitCodes) {
    VANTOR_TEST_DATA_OR_SKIP(basicFile, "ese/dissect-basic.edb");
    VANTOR_TEST_DATA_OR_SKIP(readme, "ese/README.md");
    const std::string basic = Quoted(basicFile);
    // A missing file, a missing option argument, an unknown option, a non-database file and an
    // unknown table all exit with 2. Only a readable database given without options exits with 0
    // here.
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"--counts", 2},
        {"--bogus " + basic, 2},
        {"--rows basic", 2},
        {"/nonexistent/file.edb", 2},
        {Quoted(readme), 2},
        {"--rows NoSuchTable " + basic, 2},
        {basic, 0},
    };
    for (const auto& [arguments, status] : cases)
        EXPECT_EQ(Esewalk(arguments).status, status) << arguments;

    // A damaged file: it still runs and prints what it could read.
    std::string image = ReadFileText(basicFile);
    // XORs every 97th byte with 0x5A, starting at 8192 so the first two 4 KiB pages stay intact.
    for (size_t i = 2 * 4096; i < image.size(); i += 97)
        image[i] = static_cast<char>(image[i] ^ 0x5A);
    const std::string path = GetPrivateTempFolder() + "esewalk-damaged.edb";
    std::ofstream(path, std::ios::binary) << image;
    EXPECT_EQ(Esewalk("--counts " + Quoted(path)).status, 0);
    std::remove(path.c_str());
}

}  // namespace
