// The file finder: masks, paths, the order of finds and folder reports, links and loops,
// unreadable folders and pseudo file systems, and a Stop from inside the callback.
#include "platform/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/mount_table.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

namespace fs = std::filesystem;

TEST(FileSearchMask, MatchesWithoutRegardToCase) {
    const struct {
        const char* what;
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"plain", "*.edb", "priv1.edb", true},
        {"upper case name", "*.edb", "PRIV1.EDB", true},
        {"mixed case", "*.EdB", "priv1.eDb", true},
        {"extension only", "*.edb", ".edb", true},
        {"two dots", "*.edb", "a..edb", true},
        {"longer extension", "*.edb", "a.edbx", false},
        {"extension in the middle", "*.edb", "a.edb.bak", false},
        {"no dot", "*.edb", "edb", false},
        {"other name", "*.edb", "a.stm", false},
        {"star dot star matches names without a dot", "*.*", "README", true},
        {"question mark", "?.edb", "x.edb", true},
        {"question mark needs one", "?.edb", ".edb", false},
        {"backtracking star", "*a*b.edb", "xaxxab.edb", true},
        {"non-ASCII bytes compare exactly", "*\xc3\xa9.edb", "x\xc3\xa9.EDB", true},
        {"non-ASCII case is not folded", "\xc3\xa9.edb", "\xc3\x89.edb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.what;
}

TEST(FileSearchPaths, AddBackslashAndTheSplitPath) {
    EXPECT_EQ(AddBackslash("", true), "");
    EXPECT_EQ(AddBackslash("/data", true), "/data/");
    EXPECT_EQ(AddBackslash("/data/", true), "/data/");
    EXPECT_EQ(AddBackslash("C:", false), "C:\\");
    EXPECT_EQ(AddBackslash("C:\\", true), "C:\\");

    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/srv/mdb/priv1.edb", "/srv/mdb/", "priv1", "edb"},
        {"/srv/mdb/a..edb", "/srv/mdb/", "a.", "edb"},
        {"/srv/x.edb/", "/srv/x.edb/", "", ""},
        {"/srv/name.", "/srv/", "name.", ""},
        {"/srv/.edb", "/srv/", "", "edb"},
        {"relative", "", "relative", ""},
    };
    for (const auto& c : cases) {
        const CFilePath path(c.path);
        EXPECT_EQ(path.Folder(), c.folder) << c.path;
        EXPECT_EQ(path.Name(), c.name) << c.path;
        EXPECT_EQ(path.Extension(), c.extension) << c.path;
        EXPECT_EQ(path.GetPath(), c.path);
    }
}

TEST(FileSearchOptions, ResetGivesTheDefaults) {
    CFileSearchOptions options;
    options.folder = "/x";
    options.mask = "*.edb";
    options.searchSubfolders = true;
    options.Reset();
    EXPECT_EQ(options.folder, "");
    EXPECT_EQ(options.mask, "*.*");
    EXPECT_FALSE(options.searchSubfolders);
}

TEST(MountTable, PseudoFileSystemsByDevice) {
    const std::string table =
        "22 28 0:21 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
        "23 28 0:22 / /proc rw,nosuid shared:13 - proc proc rw\n"
        "24 28 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8k\n"
        "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "30 22 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "31 28 0:27 / /tmp rw shared:9 master:3 - tmpfs tmpfs rw\n"
        "40 28 0:40 / /odd rw - \n"          // no type after the separator
        "41 28 x:1 / /bad rw - proc proc\n"  // no device number
        "short line\n"
        "42 28 0:41 / /proc2 rw - proc proc rw";  // last line without a line break
    const std::set<dev_t> expected = {makedev(0, 21), makedev(0, 22), makedev(0, 5), makedev(0, 26),
                                      makedev(0, 41)};
    EXPECT_EQ(PseudoDevicesInMountInfo(table), expected);
    EXPECT_TRUE(PseudoDevicesInMountInfo("").empty());
    EXPECT_FALSE(IsPseudoFileSystemType("ext4"));
    EXPECT_FALSE(IsPseudoFileSystemType("tmpfs"));
}

// What the callback saw: each code with the finder's current folder, or the new result.
struct Event {
    int code;
    std::string text;
    bool operator==(const Event&) const = default;
};

class Recorder {
  public:
    explicit Recorder(CFileSearch* finder) { finder->SetCallback(&Recorder::Callback, this); }
    std::vector<Event> events;
    std::function<void(CFileSearch*, int)> onEvent;

  private:
    static void Callback(CFileSearch* finder, int code, void* context) {
        auto* self = static_cast<Recorder*>(context);
        std::string text = finder->CurrentFolder();
        if (code == kFileFound) text = finder->GetResult(finder->GetResultCount() - 1).GetPath();
        if (code != kFolderReading) self->events.push_back({code, text});
        if (self->onEvent) self->onEvent(finder, code);
    }
};

std::vector<std::string> Results(const CFileSearch& finder) {
    std::vector<std::string> results;
    for (size_t i = 0; i < finder.GetResultCount(); ++i)
        results.push_back(finder.GetResult(i).GetPath());
    return results;
}

void Touch(const fs::path& path) {
    std::ofstream(path).put('x');
}

CFileSearchOptions EdbSearch(const std::string& folder) {
    CFileSearchOptions options;
    options.Reset();
    options.folder = folder;
    options.mask = "*.edb";
    options.searchSubfolders = true;
    return options;
}

class FileSearchTree : public ::testing::Test {
  protected:
    std::string Base() const { return tmp_.Path() + "/base"; }
    fs::path Make(const std::string& relative) {
        const fs::path path = fs::path(Base()) / relative;
        fs::create_directories(path.parent_path());
        return path;
    }

    FreshTmpdir tmp_;
    CFileSearch finder_;
};

TEST_F(FileSearchTree, SubfolderFindsComeFirstAndEachFolderIsReportedBeforeItsOwn) {
    // One entry per folder, so the order does not depend on how a folder lists its entries.
    Touch(Make("own.edb"));
    Touch(Make("sub/middle.EDB"));
    Touch(Make("sub/deeper/bottom.edb"));
    Touch(Make("sub/deeper/skipped.txt"));

    Recorder recorder(&finder_);
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 3u);
    const std::string base = Base() + "/";
    const std::vector<Event> expected = {
        {kFolderStarted, base + "sub/deeper/"},
        {kFileFound, base + "sub/deeper/bottom.edb"},
        {kFolderStarted, base + "sub/"},
        {kFileFound, base + "sub/middle.EDB"},
        {kFolderStarted, base},
        {kFileFound, base + "own.edb"},
    };
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(finder_.CurrentFolder(), base);

    // A base folder typed with its separator is not given a second one.
    finder_.ClearResults();
    finder_.FindFiles(EdbSearch(base));
    EXPECT_EQ(Results(finder_).back(), base + "own.edb");
}

TEST_F(FileSearchTree, FindsEveryMatchInUpperAndLowerCaseAndFoldersWithASeparator) {
    for (const char* name : {"a/one.edb", "a/TWO.EDB", "a/b/c/three.Edb", "d/four.edb", "five.edb",
                             "a/not.edbx", "a/b/not.stm", "d/edb"})
        Touch(Make(name));
    fs::create_directories(Make("d/x.edb/inner"));
    Touch(Make("d/x.edb/inner/six.edb"));
    // A link to a file is listed as a file, one to a folder as a folder; neither is entered.
    fs::create_symlink(Make("five.edb"), Make("a/linked.edb"));
    fs::create_directories(tmp_.Path() + "/outside/y.edb");
    Touch(tmp_.Path() + "/outside/hidden.edb");
    fs::create_directory_symlink(tmp_.Path() + "/outside", Make("a/outside"));
    fs::create_directory_symlink(tmp_.Path() + "/outside/y.edb", Make("a/y.edb"));

    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 9u);
    std::vector<std::string> results = Results(finder_);
    std::vector<std::string> expected;
    for (const char* name : {"a/one.edb", "a/TWO.EDB", "a/b/c/three.Edb", "d/four.edb", "five.edb",
                             "d/x.edb/", "d/x.edb/inner/six.edb", "a/linked.edb", "a/y.edb/"})
        expected.push_back(Base() + "/" + name);
    std::sort(results.begin(), results.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(results, expected);

    // Without subfolders only the base folder's own entries.
    finder_.ClearResults();
    CFileSearchOptions options = EdbSearch(Base());
    options.searchSubfolders = false;
    EXPECT_EQ(finder_.FindFiles(options), 1u);
    EXPECT_EQ(Results(finder_), std::vector<std::string>{Base() + "/five.edb"});
}

TEST_F(FileSearchTree, FindsOfEarlierSearchesKeepTheirPathsUntilCleared) {
    Touch(Make("first/x/a.edb"));
    Touch(Make("second/y/b.edb"));
    Touch(Make("second/c.edb"));
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base() + "/first")), 1u);
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base() + "/second/")), 3u);
    EXPECT_EQ(Results(finder_),
              (std::vector<std::string>{Base() + "/first/x/a.edb", Base() + "/second/y/b.edb",
                                        Base() + "/second/c.edb"}));

    finder_.ClearResults();
    EXPECT_EQ(finder_.GetResultCount(), 0u);
    EXPECT_EQ(finder_.GetResult(0).GetPath(), "");
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base() + "/first")), 1u);
    EXPECT_EQ(Results(finder_), std::vector<std::string>{Base() + "/first/x/a.edb"});
}

TEST_F(FileSearchTree, LinksBackToParentsAreNeverFollowed) {
    Touch(Make("loop/only.edb"));
    // Two links from a folder to its parent: following them gave a find of the file for every
    // path through the links, without end.
    fs::create_directory_symlink("..", Make("loop/child/up1"));
    fs::create_directory_symlink("..", Make("loop/child/up2"));
    fs::create_directory_symlink(Base(), Make("loop/child/top"));

    Recorder recorder(&finder_);
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 1u);
    EXPECT_EQ(Results(finder_), std::vector<std::string>{Base() + "/loop/only.edb"});
    EXPECT_EQ(std::count_if(recorder.events.begin(), recorder.events.end(),
                            [](const Event& e) { return e.code == kFolderStarted; }),
              3);
}

TEST_F(FileSearchTree, AFolderReachedTwiceIsSearchedOnce) {
    // A link as the base folder is followed; inside the tree the folder it names is then not
    // searched a second time, whatever the path.
    Touch(Make("real/one.edb"));
    fs::create_directory_symlink(Base() + "/real", tmp_.Path() + "/entry");
    EXPECT_EQ(finder_.FindFiles(EdbSearch(tmp_.Path() + "/entry")), 1u);
    EXPECT_EQ(Results(finder_), std::vector<std::string>{tmp_.Path() + "/entry/one.edb"});
}

// Takes away the right to read folders for the life of the object: as root, by running as an
// ordinary user meanwhile.
class ScopedOrdinaryUser {
  public:
    ScopedOrdinaryUser() {
        if (::geteuid() == 0) switched_ = ::seteuid(65534) == 0;
    }
    ~ScopedOrdinaryUser() {
        if (switched_ && ::seteuid(0) != 0) std::abort();
    }
    bool Usable() const { return ::geteuid() != 0; }

  private:
    bool switched_ = false;
};

TEST_F(FileSearchTree, AnUnreadableFolderIsPassedOverAndTheSearchGoesOn) {
    Touch(Make("a/before.edb"));
    Touch(Make("locked/inside.edb"));
    Touch(Make("z/after.edb"));
    Touch(Make("own.edb"));
    ::chmod(Make("locked").c_str(), 0);
    // Everything else must stay reachable for the ordinary user (the process's own temporary
    // folder above the test's only to pass through).
    const fs::path processFolder = fs::path(tmp_.Path()).parent_path();
    ::chmod(processFolder.c_str(), 0711);
    for (const fs::path& path : {fs::path(tmp_.Path()), fs::path(Base()), Make("a"), Make("z")})
        ::chmod(path.c_str(), 0755);
    for (const char* file : {"a/before.edb", "z/after.edb", "own.edb"})
        ::chmod(Make(file).c_str(), 0644);
    {
        ScopedOrdinaryUser user;
        if (!user.Usable()) GTEST_SKIP() << "cannot run as an ordinary user";
        EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 3u);
    }
    ::chmod(Make("locked").c_str(), 0755);
    ::chmod(processFolder.c_str(), 0700);
    std::vector<std::string> results = Results(finder_);
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{Base() + "/a/before.edb", Base() + "/own.edb",
                                                 Base() + "/z/after.edb"}));
}

TEST_F(FileSearchTree, DeepTreesNeedNoDeepCallStack) {
    // Two hundred levels: every level is entered and the find at the bottom comes back.
    fs::path folder = Base();
    fs::create_directory(folder);
    for (int level = 0; level < 200; ++level) fs::create_directory(folder /= "d");
    Touch(folder / "deep.edb");
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 1u);
    EXPECT_EQ(Results(finder_).front(), (folder / "deep.edb").string());
}

// A chain of folders made relative to each other, so that its path may be longer than any the
// system takes whole, with a file named `fileOnEachLevel` in each folder when that is not empty;
// removed the same way.
class FolderChain {
  public:
    FolderChain(const std::string& base, const std::string& name, int levels,
                const std::string& fileOnEachLevel = "")
        : name_(name), levels_(levels) {
        fs::create_directories(base);
        int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        path_ = base;
        for (int level = 0; level < levels && folder >= 0; ++level) {
            EXPECT_EQ(::mkdirat(folder, name.c_str(), 0700), 0);
            const int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = child;
            path_ += "/" + name;
            if (!fileOnEachLevel.empty() && folder >= 0) TouchIn(folder, fileOnEachLevel);
        }
        EXPECT_GE(folder, 0);
        bottom_ = folder;
        top_ = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~FolderChain() {
        ::close(bottom_);
        Remove(top_, 0);
        ::close(top_);
    }
    // Makes a file of the bottom folder.
    void Touch(const std::string& file) const { TouchIn(bottom_, file); }
    // The bottom folder's path.
    const std::string& Path() const { return path_; }

  private:
    static void TouchIn(int folder, const std::string& file) {
        const int fd = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        ::close(fd);
    }

    void Remove(int folder, int level) const {
        const int child = ::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child < 0) return;
        if (level + 1 < levels_) Remove(child, level + 1);
        if (DIR* dir = ::fdopendir(::dup(child))) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_type == DT_REG) ::unlinkat(child, entry->d_name, 0);
            ::closedir(dir);
        }
        ::close(child);
        ::unlinkat(folder, name_.c_str(), AT_REMOVEDIR);
    }

    std::string name_;
    int levels_;
    std::string path_;
    int top_ = -1;
    int bottom_ = -1;
};

TEST_F(FileSearchTree, AFileBelowAPathLongerThanTheSystemTakesIsFound) {
    // 30 levels of 200-byte names: the bottom folder's path is about 6,000 bytes.
    const FolderChain chain(Base(), std::string(200, 'n'), 30);
    ASSERT_GT(chain.Path().size(), static_cast<size_t>(PATH_MAX));
    chain.Touch("bottom.edb");
    chain.Touch("other.stm");
    Touch(Make("top.edb"));

    Recorder recorder(&finder_);
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 2u);
    EXPECT_EQ(Results(finder_),
              (std::vector<std::string>{chain.Path() + "/bottom.edb", Base() + "/top.edb"}));
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(), (Event{kFolderStarted, chain.Path() + "/"}));
    EXPECT_EQ(std::count_if(recorder.events.begin(), recorder.events.end(),
                            [](const Event& e) { return e.code == kFolderStarted; }),
              31);
}

// The bytes the allocator has handed out and not taken back (glibc's count: its arenas and the
// blocks it maps apart).
size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(FileSearchTree, TheResultsTakeMemoryByTheNamesReadNotByDepthTimesFinds) {
    // 300 levels of 200-byte names with a find on each level: the whole paths of the finds add up
    // to about 9 MB, the names of the folders and finds to about 63 KB.
    constexpr size_t kLevels = 300;
    const std::string folderName(200, 'n');
    const std::string fileName = "level.edb";
    const FolderChain chain(Base(), folderName, kLevels, fileName);
    {
        // Under a sanitizer's allocator glibc counts nothing: the memory cannot be seen.
        const size_t empty = HeapInUse();
        const std::vector<char> megabyte(1 << 20);
        if (HeapInUse() - empty < megabyte.size()) GTEST_SKIP() << "the allocator counts no bytes";
    }

    const size_t before = HeapInUse();
    ASSERT_EQ(finder_.FindFiles(EdbSearch(Base())), kLevels);
    const size_t held = HeapInUse() - before;
    // The finder may hold each name read once, the path of its current folder (no longer than
    // the names read) and 128 bytes beside each folder and each find (its entry, the tables'
    // spare room, the allocator's headers).
    const size_t namesRead =
        Base().size() + kLevels * (folderName.size() + 1) + kLevels * fileName.size();
    EXPECT_LT(held, 2 * namesRead + 2 * kLevels * 128);

    // The whole paths still come back, the deepest first.
    EXPECT_EQ(finder_.GetResult(0).GetPath(), chain.Path() + "/" + fileName);
    EXPECT_EQ(finder_.GetResult(kLevels - 1).GetPath(), Base() + "/" + folderName + "/" + fileName);
}

// The descriptors this process has open.
int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(FileSearchTree, ADeepTreeOfBranchesIsSearchedWholeWithFewDescriptors) {
    // Each of 300 levels holds its own find and four subfolders; the next level is the one the
    // folder lists first, each of the other three holds a find. Every folder on the way down
    // thus still has subfolders to search when the walk is at the bottom.
    constexpr int kLevels = 300;
    std::vector<std::string> expected;
    std::string folder = Base() + "/";
    for (int i = 0; i < kLevels; ++i) {
        for (const char* sub : {"s0", "s1", "s2", "s3"}) fs::create_directories(folder + sub);
        Touch(folder + "own.edb");
        std::string next;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_directory()) continue;
            if (next.empty()) {
                next = entry.path().filename().string();
            } else {
                Touch(entry.path() / "side.edb");
                expected.push_back(entry.path().string() + "/side.edb");
            }
        }
        expected.push_back(folder + "own.edb");
        folder += next + "/";
    }

    const int before = OpenDescriptors();
    int most = 0;
    Recorder recorder(&finder_);
    recorder.onEvent = [&](CFileSearch*, int code) {
        if (code == kFolderStarted) most = std::max(most, OpenDescriptors());
    };
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), expected.size());
    EXPECT_LT(most - before, kLevels / 3);
    EXPECT_EQ(OpenDescriptors(), before);

    // Every level's finds come after those of the levels below it, its own find last.
    const std::vector<std::string> results = Results(finder_);
    // The level of a find: its own folder's, or the parent's of its side folder.
    auto levelOf = [&](const std::string& path) {
        const auto separators =
            std::count(path.begin() + static_cast<std::ptrdiff_t>(Base().size()), path.end(), '/');
        return separators - (path.ends_with("/own.edb") ? 1 : 2);
    };
    std::vector<std::string> sorted = results;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    for (size_t i = 1; i < results.size(); ++i) {
        const auto previous = levelOf(results[i - 1]);
        EXPECT_GE(previous, levelOf(results[i])) << results[i];
        if (previous == levelOf(results[i])) {
            EXPECT_FALSE(results[i - 1].ends_with("/own.edb")) << results[i];
        }
    }
}

TEST(FileSearchPseudo, ProcAndSysAreNotEntered) {
    for (const char* folder : {"/proc", "/sys"}) {
        struct stat info {};
        if (::stat(folder, &info) != 0 || PseudoFileSystemDevices().count(info.st_dev) == 0)
            continue;
        CFileSearch finder;
        Recorder recorder(&finder);
        CFileSearchOptions options = EdbSearch(folder);
        options.mask = "*.*";
        EXPECT_EQ(finder.FindFiles(options), 0u) << folder;
        EXPECT_TRUE(recorder.events.empty()) << folder;
    }
}

TEST_F(FileSearchTree, StopFromTheCallbackEndsEveryLevelAndKeepsTheFinds) {
    Touch(Make("own.edb"));
    Touch(Make("sub/middle.edb"));
    Touch(Make("sub/deeper/bottom.edb"));
    Touch(Make("sub/deeper/deepest/first.edb"));

    Recorder recorder(&finder_);
    recorder.onEvent = [](CFileSearch* finder, int code) {
        if (code == kFileFound) finder->Stop();
    };
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 1u);
    const std::string base = Base() + "/";
    // Each level on the way back still reports its folder but lists nothing more.
    const std::vector<Event> expected = {
        {kFolderStarted, base + "sub/deeper/deepest/"},
        {kFileFound, base + "sub/deeper/deepest/first.edb"},
        {kFolderStarted, base + "sub/deeper/"},
        {kFolderStarted, base + "sub/"},
        {kFolderStarted, base},
    };
    EXPECT_EQ(recorder.events, expected);

    // The next search forgets the Stop.
    recorder.onEvent = nullptr;
    finder_.ClearResults();
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 4u);
}

TEST_F(FileSearchTree, AStopReachesTheFinderWhileItReadsALargeFolder) {
    const fs::path folder = Make("big/");
    for (int i = 0; i < 20000; ++i) Touch(folder / ("f" + std::to_string(i) + ".edb"));

    int readingReports = 0;
    Recorder recorder(&finder_);
    recorder.onEvent = [&](CFileSearch* finder, int code) {
        if (code != kFolderReading) return;
        ++readingReports;
        finder->Stop();
    };
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 0u);
    EXPECT_EQ(readingReports, 1);
    const std::vector<Event> expected = {{kFolderStarted, Base() + "/big/"},
                                         {kFolderStarted, Base() + "/"}};
    EXPECT_EQ(recorder.events, expected);

    // Without a Stop the same folder is read to its end, reporting as it goes.
    readingReports = 0;
    recorder.onEvent = [&](CFileSearch*, int code) { readingReports += code == kFolderReading; };
    EXPECT_EQ(finder_.FindFiles(EdbSearch(Base())), 20000u);
    EXPECT_EQ(readingReports, 20000 / 4096);
}

TEST(FileSearch, MissingFolderAndResultsOutsideTheList) {
    CFileSearch finder;
    Recorder recorder(&finder);
    EXPECT_EQ(finder.FindFiles(EdbSearch("/nonexistent-folder-of-the-test")), 0u);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(finder.GetResult(0).GetPath(), "");
}

}  // namespace
