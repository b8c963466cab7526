// The database-file search (CFileSearch) on two chains of folders, one ".edb" file on every
// level: 1,000 folders of 24-byte names (the deepest path about 25,000 bytes, six times
// PATH_MAX), and 3,000 folders of 200-byte names (the deepest path about 600,000 bytes; the
// whole paths of its finds add up to about 900 MB). Prints for each the finds and the best time
// of `find DIR -iname '*.edb'` and of the finder, the longest path each gave, and the peak
// resident memory of this process after the finder's runs. The trees are made once under
// build/bench-cache/ (folders made relative to their parent, as no path reaches the deep ones)
// and reused.
//   file_search_bench
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/file_search.h"

namespace {

struct Chain {
    const char* what;
    const char* folder;  // under the bench cache
    int levels;
    std::string folderName;
    int runs;  // timed runs after the first
};

double Best(int runs, const std::function<void()>& work) {
    work();
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

bool MakeChain(const std::string& root, const Chain& chain) {
    if (::access((root + "/.complete").c_str(), F_OK) == 0) return true;
    std::printf("making a chain of %d folders under %s ...\n", chain.levels, root.c_str());
    ::mkdir(VANTOR_BENCH_CACHE_DIR, 0755);
    if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const char* name = chain.folderName.c_str();
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < chain.levels && folder >= 0; ++level) {
        const std::string file = "level" + std::to_string(level) + ".edb";
        const int fd = ::openat(folder, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        if (::mkdirat(folder, name, 0755) != 0 && errno != EEXIST) return false;
        const int child = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

double PeakResidentMegabytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool Measure(const Chain& chain) {
    const std::string root = std::string(VANTOR_BENCH_CACHE_DIR) + "/" + chain.folder;
    if (!MakeChain(root, chain)) {
        std::perror("deep tree");
        return false;
    }

    size_t findFinds = 0;
    size_t findLongest = 0;
    const double findSeconds = Best(chain.runs, [&] {
        findFinds = 0;
        FILE* pipe = ::popen(("find '" + root + "' -iname '*.edb'").c_str(), "r");
        if (pipe == nullptr) return;
        char* line = nullptr;
        size_t capacity = 0;
        for (ssize_t length; (length = ::getline(&line, &capacity, pipe)) > 0;) {
            ++findFinds;
            findLongest = std::max(findLongest, static_cast<size_t>(length - 1));
        }
        std::free(line);
        ::pclose(pipe);
    });

    size_t finderFinds = 0;
    size_t finderLongest = 0;
    const double finderSeconds = Best(chain.runs, [&] {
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

    std::printf("search: %s, one .edb on each level\n", chain.what);
    std::printf("  find -iname '*.edb'  %zu finds, longest path %zu bytes, best %.3f s\n",
                findFinds, findLongest, findSeconds);
    std::printf("  CFileSearch          %zu finds, longest path %zu bytes, best %.3f s\n",
                finderFinds, finderLongest, finderSeconds);
    std::printf("  peak resident memory of the benchmark so far: %.1f MB\n",
                PeakResidentMegabytes());
    return true;
}

}  // namespace

int main() {
    // The short names first: the peak after them is theirs alone.
    const Chain chains[] = {
        {"a chain of 1,000 folders of 24-byte names", "deep-tree", 1000, "folder-of-the-deep-tree-",
         3},
        {"a chain of 3,000 folders of 200-byte names", "deep-tree-long-names", 3000,
         std::string(200, 'n'), 1},
    };
    for (const Chain& chain : chains)
        if (!Measure(chain)) return 1;
    return 0;
}
