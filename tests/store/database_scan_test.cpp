// The database scan on real ESE databases that hold no Exchange tables, and on files it cannot
// open. Exchange databases are read end to end in the tests of the built databases.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ese/database_header.h"
#include "recording_fakes.h"
#include "store/edb_reader.h"
#include "tests/support/test_data.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

class ScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scan opens its file exclusively, so each test reads its own copy: tests run in
        // parallel processes.
        VANTOR_TEST_DATA_OR_SKIP(source, "ese/dissect-basic.edb");
        basicPath = tmp.Path() + "/dissect-basic.edb";
        std::filesystem::copy_file(source, basicPath);
        reader = std::make_unique<CEdbReader>(tmp.Path() + "/");
        ASSERT_TRUE(GetDatabaseFileInfo(basicPath, info));
        reader->SetDatabaseFormat(info.pageSize, info.formatRevision);
        reader->stepText = &step;
        reader->nameText = &name;
        reader->counterText = &counter;
        reader->progressBar = &bar;
        root = tree.InsertItem(u"basic.edb", 9, kTreeRoot);
        reader->rootItem = root;
    }

    FreshTmpdir tmp;
    std::string basicPath;
    EseDatabaseInfo info;
    fakes::RecordingTree tree;
    fakes::RecordingText step, name, counter;
    fakes::RecordingBar bar;
    TreeItem root = 0;
    std::unique_ptr<CEdbReader> reader;
};

const std::vector<std::u16string> kNewerSteps = {
    u"", u"Analyzing file please wait...", u"Getting mailbox information please wait...",
    u"Getting folder information please wait...", u"making mailbox tree please wait..."};

TEST_F(ScanTest, FileThatCannotBeOpened) {
    EXPECT_FALSE(reader->ScanDatabase(tmp.Path() + "/missing.edb", "", 4096, &tree));
    EXPECT_EQ(step.texts, std::vector<std::u16string>{u""});
    EXPECT_EQ(name.texts, std::vector<std::u16string>{u""});
    EXPECT_EQ(counter.texts, std::vector<std::u16string>{u""});
    EXPECT_EQ(bar.positions, std::vector<int>{0});
    EXPECT_EQ(reader->catalog.Count(), 0);

    // Held exclusively by another open: refused as well.
    CRawFile holder;
    ASSERT_TRUE(holder.Open(basicPath));
    EXPECT_FALSE(reader->ScanDatabase(basicPath, "", info.pageSize, &tree));
    EXPECT_EQ(reader->catalog.Count(), 0);
}

TEST_F(ScanTest, DatabaseWithoutExchangeTables) {
    EXPECT_TRUE(reader->ScanDatabase(basicPath, tmp.Path() + "/missing.stm", info.pageSize, &tree));
    EXPECT_FALSE(reader->streamingFile.IsOpen());
    EXPECT_EQ(step.texts, kNewerSteps);
    EXPECT_NE(reader->catalog.GetTableObjid(u"basic"), 0u);
    EXPECT_TRUE(reader->mailboxNames.empty());
    EXPECT_TRUE(reader->folderRecords.empty());
    // Without mailboxes it is taken for a public store without folders: nothing is shown.
    EXPECT_EQ(tree.GetChildItem(root), 0u);
    EXPECT_EQ(reader->publicStore, 1);
    EXPECT_EQ(counter.texts, std::vector<std::u16string>{u""});
}

TEST_F(ScanTest, OlderLayoutShowsAllSixStepsAndNamesItsDescriptors) {
    reader->formatRevision = 12;
    EXPECT_TRUE(reader->ScanDatabase(basicPath, "", info.pageSize, &tree));
    std::vector<std::u16string> expected = kNewerSteps;
    expected.push_back(u"Getting message information please wait...");
    expected.push_back(u"Getting attachment information please wait...");
    EXPECT_EQ(step.texts, expected);
    const CTableDef* named[] = {&reader->msgTable,      &reader->attach23Table,
                                &reader->attach24Table, &reader->attach25Table,
                                &reader->attach26Table, &reader->attachATable};
    const char16_t* names[] = {u"Msg", u"1-23", u"1-24", u"1-25", u"1-26", u"1-A"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(named[i]->name, names[i]);
        EXPECT_EQ(named[i]->primary.Count(), 0);  // no such tables here
    }
    EXPECT_TRUE(reader->folderRecords.empty());
}

TEST_F(ScanTest, StopDuringTheCatalogWalk) {
    reader->cancelCheck = [](void*) { return true; };
    EXPECT_TRUE(reader->ScanDatabase(basicPath, "", info.pageSize, &tree));
    EXPECT_EQ(reader->catalog.Count(), 0);
    EXPECT_EQ(step.texts, kNewerSteps);  // the remaining steps still show their texts
    EXPECT_EQ(tree.GetChildItem(root), 0u);
}

}  // namespace
