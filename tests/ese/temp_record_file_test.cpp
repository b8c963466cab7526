/*
 * Checks the temporary record files that a reader and its page scanner keep in the private
 * temporary folder. It covers their names and record sizes, and that each file is made empty with
 * mode 0600 while its owner lives and is gone once the owner is destroyed. It also checks that
 * whatever already stands under a record file's name is replaced rather than opened, and that the
 * scanner removes the work folder with its content without touching what a link inside points to.
 * A refused temporary folder must leave every file unopened and create nothing. ReaderLikeSet
 * makes and destroys the scanner and the record files in the reader's order.
 */
#include "ese/temp_record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/temp_folders.h"
#include "tests/support/file_bytes.h"
#include "tools/support/fresh_tmpdir.h"

namespace fs = std::filesystem;

namespace {

// The record files a reader keeps, by name and record size, in the order they are made.
const std::vector<std::pair<std::string, uint16_t>> kReaderFiles = {
    {"MSG_PG_NO", 4},     {"MSG_MSG_ID", 8},     {"1_23_PG_NO", 4},    {"1_23_MSG_ID", 8},
    {"1_A_PG_NO", 4},     {"1_A_MSG_ID", 8},     {"1_24_PG_NO", 4},    {"1_24_MSG_ID", 8},
    {"1_25_PG_NO", 4},    {"1_25_MSG_ID", 8},    {"1_26_PG_NO", 4},    {"1_26_MSG_ID", 8},
    {"1_23_LV_PG_NO", 4}, {"1_23_LV_MSG_ID", 4}, {"1_A_LV_PG_NO", 4},  {"1_A_LV_MSG_ID", 4},
    {"1_24_LV_PG_NO", 4}, {"1_24_LV_MSG_ID", 4}, {"1_25_LV_PG_NO", 4}, {"1_25_LV_MSG_ID", 4},
    {"1_26_LV_PG_NO", 4}, {"1_26_LV_MSG_ID", 4}, {"MSG_LV_PG_NO", 4},  {"MSG_LV_MSG_ID", 4},
};
// The scanner's four files; with the 24 reader files listed above they make the 28 that the tests
// expect.
const std::vector<std::pair<std::string, uint16_t>> kScannerFiles = {
    {"OFF_PAGE", 8}, {"FDP", 4}, {"OFF_PAGE_LONG", 8}, {"FDP_LONG", 4}};

// What a reader holds: its page scanner, made first, and its own 24 record files. Destruction
// runs the other way round, as in the reader.
struct ReaderLikeSet {
    ReaderLikeSet() : scanner(std::make_unique<CEdbPageScanner>()) {
        for (const auto& [name, size] : ReaderRecordFileSpecs()) {
            files.push_back(std::make_unique<CTempRecordFile>(size, name));
        }
    }
    // The files are released before the scanner, the reverse of the order they were made.
    ~ReaderLikeSet() {
        files.clear();
        scanner.reset();
    }
    std::unique_ptr<CEdbPageScanner> scanner;
    std::vector<std::unique_ptr<CTempRecordFile>> files;
};

// Lists names one level deep only; a set makes the comparison independent of directory order.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> AllHtwNames() {
    std::set<std::string> names;
    for (const auto& files : {kReaderFiles, kScannerFiles}) {
        for (const auto& [name, size] : files) names.insert(name + ".htw");
    }
    return names;
}

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed write is reported but
// the calling test carries on.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

class TempRecordFileTest : public ::testing::Test {
  protected:
    // Test code appends file names directly to folder_, so folder_ ends with a separator; it must
    // lie inside the FreshTmpdir's expected private folder.
    void SetUp() override {
        folder_ = GetPrivateTempFolder();
        ASSERT_TRUE(folder_.starts_with(tmp_.ExpectedPrivateFolder())) << folder_;
    }

    FreshTmpdir tmp_;
    std::string folder_;
};

TEST(RecordFileSpecsTest, ListTheNamesAndSizesInOrder) {
    std::vector<std::pair<std::string, uint16_t>> reader(ReaderRecordFileSpecs().begin(),
                                                         ReaderRecordFileSpecs().end());
    std::vector<std::pair<std::string, uint16_t>> scanner(ScannerRecordFileSpecs().begin(),
                                                          ScannerRecordFileSpecs().end());
    EXPECT_EQ(reader, kReaderFiles);
    EXPECT_EQ(scanner, kScannerFiles);
}

TEST_F(TempRecordFileTest, ReaderSetKeeps28EmptyFilesWhileItLives) {
    // Two readers one after the other, as when the next database is opened.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            ReaderLikeSet set;
            EXPECT_EQ(Entries(folder_), AllHtwNames());
            for (const std::string& name : AllHtwNames()) {
                struct stat st {};
                // lstat does not follow links, so a link standing under the name would fail the
                // S_ISREG check.
                ASSERT_EQ(::lstat((folder_ + name).c_str(), &st), 0) << name;
                EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
                EXPECT_EQ(st.st_size, 0) << name;
                EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
            }
            for (const auto& file : set.files) EXPECT_TRUE(file->IsOpen()) << file->Name();
        }
        EXPECT_TRUE(fs::is_empty(folder_));  // no record file, no work folder left
    }
}

TEST_F(TempRecordFileTest, WhatStandsUnderARecordFileNameIsReplacedNeverOpened) {
    // A file elsewhere that a planted link names keeps its content: the name is unlinked and a
    // new empty file made in its place, then deleted with the reader.
    const std::string victim = tmp_.Path() + "/victim.txt";
    const struct {
        const char* what;
        const char* name;
        std::function<void(const std::string& path)> plant;
    } cases[] = {
        {"stale file", "MSG_PG_NO",
         [](const std::string& path) { WriteText(path, std::string(70000, 'r')); }},
        {"symbolic link", "FDP",
         [&](const std::string& path) { fs::create_symlink(victim, path); }},
        {"hard link", "1_26_LV_MSG_ID",
         [&](const std::string& path) { fs::create_hard_link(victim, path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(victim, "must survive");
        const std::string path = folder_ + c.name + ".htw";
        c.plant(path);
        {
            ReaderLikeSet set;
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, 0);
            // A link count of 1 shows a new file rather than a second name for the victim; the
            // 70000-byte stale file is also down to size 0.
            EXPECT_EQ(st.st_nlink, 1u);
        }
        // symlink_status sees a dangling link too, so this also shows that no link remains under
        // the name.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        EXPECT_EQ(ReadFileText(victim), "must survive");
    }
}

TEST_F(TempRecordFileTest, ScannerRemovesTheDefaultWorkFolderWithItsContent) {
    const std::string outside = tmp_.Path() + "/outside";
    fs::create_directories(outside);
    WriteText(outside + "/keep.txt", "keep");

    const std::string work = folder_ + "tempjj32125";
    fs::create_directories(work + "/sub/deeper");
    WriteText(work + "/{0F8FAD5B-D9CB-469F-A165-70867728950E}.txt", "body");
    WriteText(work + "/sub/deeper/rrrtf.rtf", "{\\rtf1}");
    fs::create_directory_symlink(outside, work + "/sub/link");
    {
        CEdbPageScanner scanner;
        // Constructing the scanner leaves the work folder's content in place; the removal happens
        // when the scanner is destroyed.
        EXPECT_TRUE(fs::exists(work + "/sub/deeper/rrrtf.rtf"));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(work)));
    EXPECT_TRUE(fs::is_empty(folder_));
    // The directory link inside the work folder is removed without following it, so the folder it
    // points to keeps its file.
    EXPECT_EQ(Entries(outside), std::set<std::string>{"keep.txt"});
}

TEST_F(TempRecordFileTest, FileThatCannotBeMadeLeavesAnUnopenedObject) {
    const std::string path = folder_ + "OFF_PAGE.htw";
    // A non-empty directory now occupies the name of one record file, so that file cannot be made.
    fs::create_directory(path);
    WriteText(path + "/inside", "x");
    {
        ReaderLikeSet set;  // the other 27 files are made as usual
        EXPECT_EQ(Entries(folder_), AllHtwNames());
        EXPECT_TRUE(fs::is_directory(path));
    }
    // The directory survives the set with its content, and every other record file is removed.
    EXPECT_EQ(Entries(folder_), std::set<std::string>{"OFF_PAGE.htw"});
    EXPECT_TRUE(fs::exists(path + "/inside"));
}

TEST(TempRecordFileNoFolderTest, RefusedTemporaryFolderMakesNothingAnywhere) {
    FreshTmpdir tmp;
    const std::string elsewhere = tmp.Path() + "/elsewhere";
    fs::create_directories(elsewhere);
    std::string privateFolder = tmp.ExpectedPrivateFolder();
    // Dropping the trailing separator names the private folder itself, which is then created as a
    // link to another folder.
    privateFolder.pop_back();
    fs::create_directory_symlink(elsewhere, privateFolder);

    // Relative paths would land in the current folder: run inside an empty one.
    const std::string cwd = tmp.Path() + "/cwd";
    fs::create_directories(cwd);
    const std::string oldCwd = fs::current_path();
    // Changes into the empty cwd folder so that a file made by a relative path would show up
    // there.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    {
        ReaderLikeSet set;
        for (const auto& file : set.files) EXPECT_FALSE(file->IsOpen());
    }
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
    // Neither the current folder nor the link's target received any file.
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
