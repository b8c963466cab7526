// The one test of a private folder: what it takes and refuses, on the folder as named.
#include "platform/private_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "tools/support/fresh_tmpdir.h"

namespace {

// A folder of this user made with `mode` (set after the making, so that the umask plays no part).
void MakeFolder(const std::string& path, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(PrivateFolder, ExactlyModeSevenHundredOfThisUserAndNoLink) {
    struct Case {
        const char* what;
        // Makes what stands at `base + "/f"` and returns the path to test.
        std::function<std::string(const std::string& base)> prepare;
        bool isPrivate;
        bool needsRoot = false;
    };
    // The cases a looser rule would take: one that asks only that the group and others have no
    // bits (and sets the mode to 0700 when they have some) takes 0755, 0750, 0500, 0600, 02700
    // and 01700; opening the path as named, trailing '/' and all, follows the link named with
    // one. Each is refused here, and a refused folder is left as it was.
    const Case cases[] = {
        {"0700",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0700);
             return b + "/f";
         },
         true},
        {"0700 named with a trailing '/'",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0700);
             return b + "/f//";
         },
         true},
        {"0755: the group and others may enter and list",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0755);
             return b + "/f";
         },
         false},
        {"0750: the group may enter and list",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0750);
             return b + "/f";
         },
         false},
        {"0500: the owner may not write",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0500);
             return b + "/f";
         },
         false},
        {"0600: the owner may not enter",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0600);
             return b + "/f";
         },
         false},
        {"02700: set-group-id",
         [](const std::string& b) {
             MakeFolder(b + "/f", 02700);
             return b + "/f";
         },
         false},
        {"01700: sticky",
         [](const std::string& b) {
             MakeFolder(b + "/f", 01700);
             return b + "/f";
         },
         false},
        {"a link to a 0700 folder",
         [](const std::string& b) {
             MakeFolder(b + "/real", 0700);
             EXPECT_EQ(::symlink((b + "/real").c_str(), (b + "/f").c_str()), 0);
             return b + "/f";
         },
         false},
        {"a link to a 0700 folder named with a trailing '/'",
         [](const std::string& b) {
             MakeFolder(b + "/real", 0700);
             EXPECT_EQ(::symlink((b + "/real").c_str(), (b + "/f").c_str()), 0);
             return b + "/f/";
         },
         false},
        {"a file of mode 0700",
         [](const std::string& b) {
             std::ofstream(b + "/f") << "x";
             EXPECT_EQ(::chmod((b + "/f").c_str(), 0700), 0);
             return b + "/f";
         },
         false},
        {"nothing there", [](const std::string& b) { return b + "/f"; }, false},
        {"an empty path", [](const std::string&) { return std::string(); }, false},
        {"another user's 0700 folder",
         [](const std::string& b) {
             MakeFolder(b + "/f", 0700);
             EXPECT_EQ(::chown((b + "/f").c_str(), 65534, 65534), 0);
             return b + "/f";
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;  // needs root to give the folder away
        FreshTmpdir tmp;
        const std::string path = c.prepare(tmp.Path());
        struct stat before {};
        const bool exists = ::lstat(path.c_str(), &before) == 0;

        EXPECT_EQ(IsPrivateFolder(path), c.isPrivate);
        const int fd = OpenPrivateFolder(path);
        EXPECT_EQ(fd >= 0, c.isPrivate);
        if (fd >= 0) {
            // The descriptor is the folder named.
            struct stat opened {};
            ASSERT_EQ(::fstat(fd, &opened), 0);
            struct stat named {};
            ASSERT_EQ(::stat(path.c_str(), &named), 0);
            EXPECT_EQ(opened.st_ino, named.st_ino);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }
        if (exists) {
            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);  // nothing mended
        }
        // Modes that shut out the owner would keep the folder from being removed.
        ::chmod((tmp.Path() + "/f").c_str(), 0700);
    }
}

}  // namespace
