/*
 * Tests the folder helpers: DeleteFolderTree removes a whole tree, removing links inside without
 * following them and refusing a link, a file, a missing or an empty path; CreateFolderLevels makes
 * every missing level; below GetPrivateTempFolder no symbolic link in any component is followed;
 * CreateFreshFile puts a new file with one link and mode 0600 in place of whatever stood under the
 * name; CreateNewFileAt makes a file by bare name inside a folder opened with OpenFolder. Trees
 * are built in the fixture's FreshTmpdir, and the tests using the private folder add their own
 * subfolder there.
 */
#include "platform/disk_folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/temp_folders.h"
#include "tests/support/file_bytes.h"
#include "tools/support/fresh_tmpdir.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // An ASSERT in this void helper only returns from the helper; the calling test goes on, with
    // the failure recorded.
    ASSERT_TRUE(out.good()) << path;
}

// MakeTree takes a name so that one test can hold two trees, as the link test does with "target".
class DiskFoldersTest : public ::testing::Test {
  protected:
    // A folder with files, hidden names and empty and nested subfolders.
    std::string MakeTree(const std::string& name) {
        std::string root = tmp_.Path() + "/" + name;
        fs::create_directories(root + "/a/b/c");
        fs::create_directories(root + "/empty");
        fs::create_directories(root + "/.hidden/..dots");
        WriteText(root + "/top.txt", "top");
        WriteText(root + "/a/b/c/deep.bin", std::string(5000, 'x'));
        // Names that begin with dots, including "..dots", must be removed like any other and not
        // be taken for the folder's own "." or ".." entries.
        WriteText(root + "/.hidden/..dots/.file", "");
        return root;
    }

    FreshTmpdir tmp_;
};

TEST_F(DiskFoldersTest, DeletesEveryFileAndSubfolder) {
    // One or two trailing separators still name the same folder; the tree is rebuilt each round
    // because the round before deleted it.
    for (const char* suffix : {"", "/", "//"}) {
        SCOPED_TRACE(suffix);
        std::string root = MakeTree("tree");
        EXPECT_TRUE(DeleteFolderTree(root + suffix));
        // symlink_status, so that a link left behind under the root's name would also count as
        // existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    }
}

TEST_F(DiskFoldersTest, LinksInsideAreRemovedWithoutFollowingThem) {
    std::string outside = tmp_.Path() + "/outside";
    fs::create_directories(outside + "/sub");
    WriteText(outside + "/keep.txt", "keep");
    WriteText(outside + "/sub/keep2.txt", "keep2");

    std::string root = MakeTree("tree");
    // Links to a folder at the top and deep inside, a link to a file and a dangling link: each is
    // removed as a link, and the checks below show that the outside files survive.
    fs::create_directory_symlink(outside, root + "/link-to-folder");
    fs::create_directory_symlink(outside, root + "/a/b/deep-link");
    fs::create_symlink(outside + "/keep.txt", root + "/link-to-file");
    fs::create_symlink(tmp_.Path() + "/nowhere", root + "/dangling");

    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(ReadFileText(outside + "/keep.txt"), "keep");
    EXPECT_EQ(ReadFileText(outside + "/sub/keep2.txt"), "keep2");
}

TEST_F(DiskFoldersTest, FolderThatIsALinkIsRefused) {
    std::string target = MakeTree("target");
    std::string link = tmp_.Path() + "/link";
    fs::create_directory_symlink(target, link);
    // With the trailing "/" the path would resolve through the link to the target folder, and it
    // must still be refused.
    for (const char* suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        EXPECT_FALSE(DeleteFolderTree(link + suffix));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadFileText(target + "/top.txt"), "top");
        EXPECT_EQ(ReadFileText(target + "/a/b/c/deep.bin").size(), 5000u);
    }
}

TEST_F(DiskFoldersTest, RefusesWhatIsNotAFolder) {
    std::string file = tmp_.Path() + "/file.txt";
    WriteText(file, "data");
    // An empty path, a missing path and a regular file each give false, and the file keeps its
    // content.
    EXPECT_FALSE(DeleteFolderTree(""));
    EXPECT_FALSE(DeleteFolderTree(tmp_.Path() + "/missing"));
    EXPECT_FALSE(DeleteFolderTree(file));
    EXPECT_EQ(ReadFileText(file), "data");
}

TEST_F(DiskFoldersTest, CreatesEveryLevel) {
    // With and without a trailing separator; the third path shares "one/two" with the first, so
    // levels that already exist are passed over.
    for (const std::string& path : {tmp_.Path() + "/one/two/three/", tmp_.Path() + "/x/y/z",
                                    tmp_.Path() + "/one/two/four/"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(CreateFolderLevels(path));
        EXPECT_TRUE(fs::is_directory(path));
    }
    EXPECT_TRUE(fs::is_directory(tmp_.Path() + "/one/two"));
    EXPECT_TRUE(CreateFolderLevels(tmp_.Path() + "/one/two/three/"));  // existing levels are fine
}

TEST_F(DiskFoldersTest, CreatesNothingWithoutASeparator) {
    // Relative names would land in the current folder: run inside the fresh one.
    std::string oldCwd = fs::current_path();
    ASSERT_EQ(::chdir(tmp_.Path().c_str()), 0);
    // "plainname" has no separator and makes nothing, while "rel/level/" is made below the current
    // folder.
    bool created = CreateFolderLevels("plainname");
    bool createdRelative = CreateFolderLevels("rel/level/");
    // The old folder is restored before any EXPECT, so that the later tests do not run inside this
    // test's folder.
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);

    EXPECT_FALSE(created);
    EXPECT_FALSE(fs::exists(tmp_.Path() + "/plainname"));
    EXPECT_TRUE(createdRelative);
    EXPECT_TRUE(fs::is_directory(tmp_.Path() + "/rel/level"));
}

TEST_F(DiskFoldersTest, DeletesAChainOfAnyDepth) {
    // Far deeper than a path can name (PATH_MAX) or a recursion should go; made level by level.
    constexpr int kDepth = 20000;
    const std::string root = tmp_.Path() + "/chain";
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < kDepth && fd >= 0; ++level) {
        // A file at levels 0, 1000, ... 19000, twenty in all, so the deletion also meets files
        // along the chain.
        if (level % 1000 == 0) ::close(::openat(fd, "file", O_WRONLY | O_CREAT, 0600));
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0) << level;
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
}

// Below the private temporary folder a symbolic link is not followed in any component: a planted
// link cannot lead a deletion, a folder creation or a file creation elsewhere.
TEST_F(DiskFoldersTest, BelowThePrivateFolderNoComponentIsFollowed) {
    const std::string outside = tmp_.Path() + "/outside";
    fs::create_directories(outside + "/victim/sub");
    WriteText(outside + "/victim/sub/keep.txt", "keep");
    const std::string privateFolder = GetPrivateTempFolder();
    ASSERT_FALSE(privateFolder.empty());
    fs::create_directories(privateFolder + "work");
    // A link planted inside the private folder that leads to a folder outside it.
    fs::create_directory_symlink(outside, privateFolder + "work/link");

    const std::string through = privateFolder + "work/link/victim";
    EXPECT_FALSE(DeleteFolderTree(through + "/sub"));
    EXPECT_FALSE(DeleteFolderTree(through));
    CreateFolderLevels(through + "/made/");
    EXPECT_EQ(CreateFreshFile(through + "/sub/keep.txt"), -1);
    EXPECT_EQ(CreateFreshFile(through + "/new.txt"), -1);
    EXPECT_FALSE(RemoveFile(through + "/sub/keep.txt"));
    EXPECT_EQ(ReadFileText(outside + "/victim/sub/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(outside + "/victim/made"));
    EXPECT_FALSE(fs::exists(outside + "/victim/new.txt"));

    // The same folder reached without the link is removed as usual.
    EXPECT_TRUE(DeleteFolderTree(privateFolder + "work"));
    EXPECT_TRUE(fs::is_directory(outside + "/victim/sub"));
}

TEST_F(DiskFoldersTest, AFreshFileReplacesWhatStoodUnderItsName) {
    const std::string folder = GetPrivateTempFolder() + "fresh/";
    const std::string victim = tmp_.Path() + "/victim.txt";
    // plant puts something under the name first; made says whether CreateFreshFile should succeed.
    const struct {
        const char* what;
        std::function<void(const std::string& path)> plant;
        bool made;
    } cases[] = {
        {"nothing (the folder is made too)", [](const std::string&) {}, true},
        {"a file with content", [](const std::string& path) { WriteText(path, "old"); }, true},
        {"a hard link to a file elsewhere",
         [&](const std::string& path) { fs::create_hard_link(victim, path); }, true},
        {"a symbolic link to a file elsewhere",
         [&](const std::string& path) { fs::create_symlink(victim, path); }, true},
        {"a folder", [](const std::string& path) { fs::create_directories(path + "/in"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        WriteText(victim, "victim");
        // After remove_all the folder is gone, so every case except "nothing" makes it again; in
        // that case CreateFreshFile must make the folder itself.
        if (fs::exists(folder) || std::string(c.what).find("nothing") == std::string::npos)
            fs::create_directories(folder);
        const std::string path = folder + "item.bin";
        c.plant(path);
        const int fd = CreateFreshFile(path);
        EXPECT_EQ(fd >= 0, c.made);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "new", 3), 3);
            struct stat st {};
            ASSERT_EQ(::fstat(fd, &st), 0);
            // One link means a new file, not the planted hard link to the victim.
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            ::close(fd);
            EXPECT_EQ(ReadFileText(path), "new");
            EXPECT_TRUE(RemoveFile(path));
        } else {
            // When a folder stands under the name nothing is made, and the folder keeps its
            // content.
            EXPECT_TRUE(fs::is_directory(path + "/in"));
        }
        // No case writes through to the victim: neither the hard link nor the symbolic link was
        // written to.
        EXPECT_EQ(ReadFileText(victim), "victim");
    }
}

TEST_F(DiskFoldersTest, NewFilesInAnOpenFolder) {
    const std::string folder = GetPrivateTempFolder() + "open/";
    fs::create_directories(folder);
    const std::string victim = tmp_.Path() + "/victim.txt";
    WriteText(victim, "victim");
    fs::create_symlink(victim, folder + "link.txt");
    WriteText(folder + "taken.txt", "taken");

    // Every name in the cases below is looked up in this one descriptor.
    const int folderFd = OpenFolder(folder);
    ASSERT_GE(folderFd, 0);
    const struct {
        const char* what;
        const char* name;
        int error;  // 0: made
    } cases[] = {
        {"a new name", "new.txt", 0},          {"a taken name", "taken.txt", EEXIST},
        {"a link's name", "link.txt", EEXIST}, {"a name with a folder", "sub/x.txt", EINVAL},
        {"the folder above", "..", EINVAL},    {"no name", "", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // errno is cleared first so that a value left by an earlier call cannot pass the check.
        errno = 0;
        const int fd = CreateNewFileAt(folderFd, c.name);
        if (c.error == 0) {
            ASSERT_GE(fd, 0);
            struct stat st {};
            ASSERT_EQ(::fstat(fd, &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
        }
    }
    ::close(folderFd);
    EXPECT_EQ(ReadFileText(victim), "victim");
    EXPECT_EQ(ReadFileText(folder + "taken.txt"), "taken");

    // A folder that is a link is not opened.
    fs::create_directory_symlink(tmp_.Path(), GetPrivateTempFolder() + "linked");
    // With or without a trailing separator, a folder that is a link is not opened.
    EXPECT_EQ(OpenFolder(GetPrivateTempFolder() + "linked/"), -1);
    EXPECT_EQ(OpenFolder(GetPrivateTempFolder() + "linked"), -1);
}

}  // namespace
