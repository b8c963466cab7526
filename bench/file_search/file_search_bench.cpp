// The database-file search (CFileSearch) on a chain of 1,000 folders of 24-byte names, one ".edb"
// file on every level: the deepest path is about 25,000 bytes, six times PATH_MAX. Prints the
// finds and the best time of three runs of `find DIR -iname '*.edb'` and of the finder, and the
// longest path each gave. The tree is made once under build/bench-cache/deep-tree (folders made
// relative to their parent, as no path reaches the deep ones) and reused.
//   file_search_bench
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/file_search.h"

namespace {

constexpr int kLevels = 1000;
constexpr const char* kFolderName = "folder-of-the-deep-tree-";  // 24 bytes

double Best(const std::function<void()>& work) {
    work();
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

bool MakeDeepTree(const std::string& root) {
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return true;
    std::printf("making a chain of %d folders under %s ...\n", kLevels, root.c_str());
    ::mkdir(VANTOR_BENCH_CACHE_DIR, 0755);
    if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return false;
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < kLevels && folder >= 0; ++level) {
        const std::string file = "level" + std::to_string(level) + ".edb";
        const int fd = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        if (::mkdirat(folder, kFolderName, 0755) != 0 && errno != EEXIST) return false;
        const int child = ::openat(folder, kFolderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = child;
    }
    if (folder < 0) return false;
    ::close(folder);
    const int done = ::open((root + "/.complete").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (done >= 0) ::close(done);
    return true;
}

void CountFinds(CFileSearch*, int code, void* context) {
    if (code == kFileFound) ++*static_cast<size_t*>(context);
}

}  // namespace

int main() {
    const std::string root = std::string(VANTOR_BENCH_CACHE_DIR) + "/deep-tree";
    if (!MakeDeepTree(root)) {
        std::perror("deep tree");
        return 1;
    }

    size_t findFinds = 0;
    size_t findLongest = 0;
    const double findSeconds = Best([&] {
        findFinds = 0;
        FILE* pipe = ::popen(("find '" + root + "' -iname '*.edb'").c_str(), "r");
        if (pipe == nullptr) return;
        std::string line;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            ++findFinds;
            findLongest = std::max(findLongest, line.size());
            line.clear();
        }
        ::pclose(pipe);
    });

    size_t finderFinds = 0;
    size_t finderLongest = 0;
    const double finderSeconds = Best([&] {
        CFileSearch finder;
        size_t counted = 0;
        finder.SetCallback(&CountFinds, &counted);
        CFileSearchOptions options;
        options.Reset();
        options.folder = root;
        options.mask = "*.edb";
        options.searchSubfolders = true;
        finder.FindFiles(options);
        finderFinds = counted;
        for (size_t i = 0; i < finder.GetResultCount(); ++i)
            finderLongest = std::max(finderLongest, finder.GetResult(i).GetPath().size());
    });

    std::printf("search: a chain of %d folders, one .edb on each level\n", kLevels);
    std::printf("  find -iname '*.edb'  %zu finds, longest path %zu bytes, best %.3f s\n",
                findFinds, findLongest, findSeconds);
    std::printf("  CFileSearch          %zu finds, longest path %zu bytes, best %.3f s\n",
                finderFinds, finderLongest, finderSeconds);
    return 0;
}
