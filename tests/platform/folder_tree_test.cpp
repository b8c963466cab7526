/*
 * Exercises DeleteFolderTree and CreateFolderLevels on real folders inside a fresh temporary
 * directory. MakeTree builds the tree the deletion tests remove. Deletion must handle trailing
 * slashes, remove links inside the tree without following them, and refuse a root that is a link,
 * missing, empty or a file. Creation must make every missing level and accept levels that already
 * exist. A bare name with no '/' creates nothing, so that test changes the working directory to
 * keep relative folders inside the fresh one.
 */
#include "platform/folder_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fresh_tmpdir.h"

namespace fs = std::filesystem;

namespace {

// The stream state is checked after writing, so a file that could not be created or written fails
// with its path.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FolderTreeTest : public ::testing::Test {
  protected:
    // A folder with files, hidden names and empty and nested subfolders.
    std::string MakeTree(const std::string& name) {
        std::string root = tmp_.Path() + "/" + name;
        fs::create_directories(root + "/a/b/c");
        fs::create_directories(root + "/empty");
        // "..dots" and ".file" only begin with dots, so deletion must treat them like any other
        // name rather than as "." or "..".
        fs::create_directories(root + "/.hidden/..dots");
        WriteText(root + "/top.txt", "top");
        // The 5000 bytes let the link test check that a target's content survived intact.
        WriteText(root + "/a/b/c/deep.bin", std::string(5000, 'x'));
        WriteText(root + "/.hidden/..dots/.file", "");
        return root;
    }

    FreshTmpdir tmp_;
};

TEST_F(FolderTreeTest, DeletesEveryFileAndSubfolder) {
    // The same tree, named with no, one and two trailing slashes, must be removed each time.
    for (const char* suffix : {"", "/", "//"}) {
        SCOPED_TRACE(suffix);
        std::string root = MakeTree("tree");
        EXPECT_TRUE(DeleteFolderTree(root + suffix));
        // symlink_status does not follow links, so a leftover link at the root would also count as
        // still present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    }
}

TEST_F(FolderTreeTest, LinksInsideAreRemovedWithoutFollowingThem) {
    std::string outside = tmp_.Path() + "/outside";
    fs::create_directories(outside + "/sub");
    WriteText(outside + "/keep.txt", "keep");
    WriteText(outside + "/sub/keep2.txt", "keep2");

    std::string root = MakeTree("tree");
    // Two links to a folder (one at the top, one deep), a link to a file and a dangling link;
    // deleting must remove the links and leave "outside" untouched.
    fs::create_directory_symlink(outside, root + "/link-to-folder");
    fs::create_directory_symlink(outside, root + "/a/b/deep-link");
    fs::create_symlink(outside + "/keep.txt", root + "/link-to-file");
    fs::create_symlink(tmp_.Path() + "/nowhere", root + "/dangling");

    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(ReadText(outside + "/keep.txt"), "keep");
    EXPECT_EQ(ReadText(outside + "/sub/keep2.txt"), "keep2");
}

TEST_F(FolderTreeTest, FolderThatIsALinkIsRefused) {
    std::string target = MakeTree("target");
    std::string link = tmp_.Path() + "/link";
    fs::create_directory_symlink(target, link);
    for (const char* suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        // With a trailing '/' the path resolves through the link, yet it is still refused.
        EXPECT_FALSE(DeleteFolderTree(link + suffix));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadText(target + "/top.txt"), "top");
        EXPECT_EQ(ReadText(target + "/a/b/c/deep.bin").size(), 5000u);
    }
}

TEST_F(FolderTreeTest, RefusesWhatIsNotAFolder) {
    std::string file = tmp_.Path() + "/file.txt";
    WriteText(file, "data");
    // An empty path, a missing path and a regular file are all refused, and the file keeps its
    // data.
    EXPECT_FALSE(DeleteFolderTree(""));
    EXPECT_FALSE(DeleteFolderTree(tmp_.Path() + "/missing"));
    EXPECT_FALSE(DeleteFolderTree(file));
    EXPECT_EQ(ReadText(file), "data");
}

TEST_F(FolderTreeTest, CreatesEveryLevel) {
    // The third path shares "one/two" with the first, so only its last level is new; trailing
    // slashes are optional.
    for (const std::string& path : {tmp_.Path() + "/one/two/three/", tmp_.Path() + "/x/y/z",
                                    tmp_.Path() + "/one/two/four/"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(CreateFolderLevels(path));
        EXPECT_TRUE(fs::is_directory(path));
    }
    EXPECT_TRUE(fs::is_directory(tmp_.Path() + "/one/two"));
    EXPECT_TRUE(CreateFolderLevels(tmp_.Path() + "/one/two/three/"));  // existing levels are fine
}

TEST_F(FolderTreeTest, CreatesNothingWithoutASeparator) {
    // Relative names would land in the current folder: run inside the fresh one.
    std::string oldCwd = fs::current_path();
    // Relative paths resolve against the current directory, so it is pointed at the fresh folder
    // and restored before any check can return early.
    ASSERT_EQ(::chdir(tmp_.Path().c_str()), 0);
    // A name with no separator creates nothing, while "rel/level/" creates both levels relative to
    // the current directory.
    bool created = CreateFolderLevels("plainname");
    bool createdRelative = CreateFolderLevels("rel/level/");
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);

    EXPECT_FALSE(created);
    EXPECT_FALSE(fs::exists(tmp_.Path() + "/plainname"));
    EXPECT_TRUE(createdRelative);
    EXPECT_TRUE(fs::is_directory(tmp_.Path() + "/rel/level"));
}

}  // namespace
