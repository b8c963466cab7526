/*
 * Tests the per-process private temporary folder and the per-user folder it sits in, both chosen
 * from TMPDIR, and the temp folder under the user's data directory. The positive test checks that
 * the same folder comes back for equivalent TMPDIR spellings, that both levels are real folders of
 * this user with mode exactly 0700, and that a vanished process folder is recreated. The
 * parameterized refusals put a link, a loose-mode folder, a file or a foreign-owned folder where
 * the per-user folder belongs. Each must yield an empty path and leave everything unchanged.
 */
#include "platform/temp_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tools/support/fresh_tmpdir.h"

namespace fs = std::filesystem;

namespace {

// lstat reports a link as a link; a failed call is recorded and a zeroed stat is returned.
struct stat StatNoFollow(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(PrivateTempFolderTest, AFolderOfThisProcessInsideThePerUserFolder) {
    FreshTmpdir tmp;
    std::string first;
    // TMPDIR with or without a trailing '/' gives the same folder, on every call.
    for (const std::string& tmpdir : {tmp.Path(), tmp.Path() + "/", tmp.Path() + "//"}) {
        SCOPED_TRACE(tmpdir);
        ScopedEnv env("TMPDIR", tmpdir.c_str());
        std::string folder = GetPrivateTempFolder();
        ASSERT_FALSE(folder.empty());
        if (first.empty()) first = folder;
        EXPECT_EQ(folder, first);
        EXPECT_EQ(folder.back(), '/');
        // The process folder ends in '/', so two parent_path steps reach the per-user folder;
        // matching the expected folder's parent shows it sits directly inside.
        EXPECT_EQ(fs::path(folder).parent_path().parent_path().lexically_normal(),
                  fs::path(tmp.ExpectedPrivateFolder()).parent_path().lexically_normal());
        for (const std::string& level : {folder, tmp.ExpectedPrivateFolder()}) {
            // The trailing '/' is dropped because lstat on "name/" would resolve a link instead of
            // reporting it.
            struct stat st = StatNoFollow(level.substr(0, level.size() - 1));
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << level;
            // Masking with 07777 keeps the set-id and sticky bits, so the mode must be exactly
            // 0700.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << level;
            EXPECT_EQ(st.st_uid, ::getuid()) << level;
        }
    }
    EXPECT_EQ(PrivateTempFolderBase(), tmp.ExpectedPrivateFolder());

    // A folder of this process that vanished is replaced by a fresh one.
    ASSERT_TRUE(fs::remove(first.substr(0, first.size() - 1)));
    const std::string again = GetPrivateTempFolder();
    EXPECT_NE(again, "");
    EXPECT_TRUE(fs::is_directory(again));
}

// prepare puts something at the per-user folder path (given without its trailing '/') before
// GetPrivateTempFolder runs.
struct RefusalCase {
    const char* what;
    std::function<void(const FreshTmpdir&, const std::string& folder)> prepare;
    bool needsRoot = false;
};

// gtest prints the parameter through this, showing the case name instead of raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class PrivateTempFolderRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PrivateTempFolderRefusal, GivesEmptyPathAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
    FreshTmpdir tmp;
    std::string folder = tmp.ExpectedPrivateFolder();
    folder.pop_back();
    std::string outside = tmp.Path() + "/outside";
    // The links point here, so an empty folder still at mode 0755 afterwards shows nothing was
    // created or chmodded through a link.
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    c.prepare(tmp, folder);
    struct stat before {};
    ::lstat(folder.c_str(), &before);

    EXPECT_EQ(GetPrivateTempFolder(), "");
    struct stat after {};
    ::lstat(folder.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);  // left as it was, not tightened
    // A real folder left at the path must still be empty: no process folder was made inside a
    // refused one.
    if (S_ISDIR(after.st_mode)) {
        EXPECT_TRUE(fs::is_empty(folder));
    }
    EXPECT_EQ(StatNoFollow(outside).st_mode & 07777, 0755u);
    EXPECT_TRUE(fs::is_empty(outside));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateTempFolderRefusal,
    ::testing::Values(
        RefusalCase{"SymlinkToOwnFolder",
                    [](const FreshTmpdir& tmp, const std::string& folder) {
                        ASSERT_EQ(::symlink((tmp.Path() + "/outside").c_str(), folder.c_str()), 0);
                    }},
        RefusalCase{"DanglingSymlink",
                    [](const FreshTmpdir& tmp, const std::string& folder) {
                        // The link target does not exist, so a mkdir that followed it would create
                        // "outside/made".
                        ASSERT_EQ(::symlink((tmp.Path() + "/outside/made").c_str(), folder.c_str()),
                                  0);
                    }},
        RefusalCase{"OpenToOthers",
                    [](const FreshTmpdir&, const std::string& folder) {
                        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
                        // chmod comes after mkdir so the umask cannot narrow the mode.
                        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
                    }},
        RefusalCase{"ReadableByTheGroup",
                    [](const FreshTmpdir&, const std::string& folder) {
                        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
                        ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
                    }},
        RefusalCase{"RegularFile",
                    [](const FreshTmpdir&, const std::string& folder) {
                        std::ofstream(folder) << "not a folder";
                    }},
        RefusalCase{"OwnedByAnotherUser",
                    [](const FreshTmpdir&, const std::string& folder) {
                        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
                        // Giving the folder to another owner needs root, hence needsRoot in this
                        // case.
                        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
                    },
                    true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.what); });

// XDG_DATA_HOME is preferred when set; otherwise the folder goes under HOME's .local/share. Either
// way it is created and returned with a trailing '/'.
TEST(AppDataTempFolderTest, UnderXdgDataHomeElseHome) {
    FreshTmpdir tmp;
    {
        ScopedEnv xdg("XDG_DATA_HOME", (tmp.Path() + "/data").c_str());
        EXPECT_EQ(GetAppDataTempFolder(), tmp.Path() + "/data/Vantorview/Temp/");
        EXPECT_TRUE(fs::is_directory(tmp.Path() + "/data/Vantorview/Temp"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", (tmp.Path() + "/home").c_str());
        EXPECT_EQ(GetAppDataTempFolder(), tmp.Path() + "/home/.local/share/Vantorview/Temp/");
        EXPECT_TRUE(fs::is_directory(tmp.Path() + "/home/.local/share/Vantorview/Temp"));
    }
}

}  // namespace
