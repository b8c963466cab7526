// bench_ese_walk: walks every table of a real database and of a large written database (32 KiB
// pages, at least 1 GiB, written once into a cache folder and reused) through the reader, the
// same way esewalk does (the opened database, its catalog, each table with its catalog columns
// walked with a row callback that drops the rows), and runs esedbexport on the same files.
//
// Each measured phase runs in a child process of its own, so that its peak resident memory
// (ru_maxrss from wait4) belongs to that phase alone. The file is read once before the timed runs
// so that it is in the page cache.
//
//   bench_ese_walk [--cache DIR] [--min-mib N] [--runs N] [--export-table NAME] [--no-export]
//                  [FILE...]
// Without FILE arguments it measures museum-win10-Windows-clean.edb (from the corpus folder
// VANTOR_TESTDATA names, skipped without it) and the large written file.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ese_walk/large_database.h"
#include "ese/ese_database.h"
#include "platform/temp_folders.h"
#include "tools/support/test_data_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// ----- The walk, as esewalk does it (runs in the child) -----

struct WalkCounts {
    uint64_t pages = 0;
    uint64_t rows = 0;
    uint64_t tables = 0;
};

uint8_t CountRow(CTableDef*, CRowValues*, void* context, int64_t, void*) {
    ++static_cast<WalkCounts*>(context)->rows;
    return 0;
}

bool CountPage(void* context) {
    ++static_cast<WalkCounts*>(context)->pages;
    return false;
}

// Walks the catalog and then every table, or only the table named `only` when it is not empty.
int WalkChild(const std::string& path, bool walk, const std::string& only) {
    CEseDatabase database(GetPrivateTempFolder() + "bench-ese-walk-" + std::to_string(::getpid()) +
                          "/");
    if (!database.Open(path)) {
        std::fprintf(stderr, "%s: not an ESE database\n", path.c_str());
        return 2;
    }
    const EseDatabaseInfo& info = database.info;
    WalkCounts counts;
    database.rowCallback = &CountRow;
    database.callbackContext = &counts;
    database.cancelCheck = &CountPage;
    database.cancelContext = &counts;
    if (!walk) {
        std::printf("0 0 0 0 %lld\n", static_cast<long long>(info.pageSize));
        return 0;
    }

    const Clock::time_point start = Clock::now();
    database.ReadCatalog();
    const std::u16string onlyName(only.begin(), only.end());
    for (const CatalogTable& entry : database.Tables()) {
        if (!onlyName.empty() && entry.name != onlyName) continue;
        CTableDef table(entry.name);
        database.LoadTable(entry, &table);
        database.Walk(entry.rootPage, &table);
        ++counts.tables;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%llu %llu %llu %.9f %lld\n", static_cast<unsigned long long>(counts.pages),
                static_cast<unsigned long long>(counts.rows),
                static_cast<unsigned long long>(counts.tables), seconds,
                static_cast<long long>(info.pageSize));
    return 0;
}

// ----- The parent: child processes, page cache, report -----

struct ChildResult {
    int status = -1;
    std::string output;
    double seconds = 0;  // wall time from fork to exit
    long maxRssKib = 0;  // peak resident set of the child
};

ChildResult RunChild(const std::vector<std::string>& args, bool quiet) {
    ChildResult result;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return result;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.maxRssKib = usage.ru_maxrss;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// Reads the whole file once so that the timed runs find it in the page cache.
void WarmPageCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("bench_ese_walk");
}

struct Options {
    std::string cache = VANTOR_BENCH_CACHE_DIR;
    uint64_t minimumBytes = 1ULL << 30;
    int runs = 3;
    std::string exportTable;  // for the large written file only
    bool exportToo = true;
    std::vector<std::string> files;
};

struct WalkFigures {
    bool ok = false;
    unsigned long long pages = 0, rows = 0, tables = 0;
    long long pageSize = 0;
    double seconds = 0;  // best of the runs
    long maxRssKib = 0;  // the largest of the runs
};

WalkFigures BestWalk(const std::string& self, const std::string& path, int runs,
                     const std::string& table) {
    WalkFigures best;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::string> args = {self, "--walk-child", path};
        if (!table.empty()) {
            args.push_back("--table");
            args.push_back(table);
        }
        const ChildResult walk = RunChild(args, false);
        WalkFigures figures;
        if (walk.status != 0 ||
            std::sscanf(walk.output.c_str(), "%llu %llu %llu %lf %lld", &figures.pages,
                        &figures.rows, &figures.tables, &figures.seconds, &figures.pageSize) != 5) {
            std::printf("  ours: the walk failed (status %d)\n", walk.status);
            return WalkFigures();
        }
        if (run == 0 || figures.seconds < best.seconds) {
            const long rss = best.maxRssKib;
            best = figures;
            best.maxRssKib = rss;
        }
        best.maxRssKib = std::max(best.maxRssKib, walk.maxRssKib);
        best.ok = true;
    }
    return best;
}

void Measure(const std::string& path, const Options& options, bool large) {
    const int64_t size = FileSize(path);
    std::printf("\n%s\n  file: %.1f MB\n", path.c_str(), size / 1e6);
    WarmPageCache(path);
    const std::string self = SelfPath();

    const ChildResult idle = RunChild({self, "--walk-child", path, "--open-only"}, false);
    const WalkFigures all = BestWalk(self, path, options.runs, std::string());
    if (!all.ok) return;
    const double bytes = static_cast<double>(all.pages) * static_cast<double>(all.pageSize);
    std::printf("  ours: %llu tables, %llu rows, %llu pages of %lld bytes (%.1f MB) walked\n",
                all.tables, all.rows, all.pages, all.pageSize, bytes / 1e6);
    std::printf("        best of %d runs: %.3f ms, %.0f MB/s of pages\n", options.runs,
                all.seconds * 1e3, bytes / all.seconds / 1e6);
    std::printf("        peak RSS: %.1f MB (the same process opening the file only: %.1f MB)\n",
                all.maxRssKib / 1024.0, idle.maxRssKib / 1024.0);

    // Peak memory against table size: the smallest and the largest table of the written file,
    // each walked alone.
    if (large) {
        for (const char* name : {"Events", "Messages"}) {
            const WalkFigures one = BestWalk(self, path, 1, name);
            if (one.ok)
                std::printf("        table %s alone: %llu rows, %llu pages, peak RSS %.1f MB\n",
                            name, one.rows, one.pages, one.maxRssKib / 1024.0);
        }
    }

    // With one table exported, our figure for the comparison is the walk of that table (with
    // the catalog), in the same way.
    WalkFigures compared = all;
    if (large && !options.exportTable.empty()) {
        compared = BestWalk(self, path, options.runs, options.exportTable);
        if (!compared.ok) return;
        const double tableBytes =
            static_cast<double>(compared.pages) * static_cast<double>(compared.pageSize);
        std::printf(
            "  ours, table %s only: %llu rows, %llu pages (%.1f MB), %.3f ms, %.0f MB/s "
            "of pages, peak RSS %.1f MB\n",
            options.exportTable.c_str(), compared.rows, compared.pages, tableBytes / 1e6,
            compared.seconds * 1e3, tableBytes / compared.seconds / 1e6,
            compared.maxRssKib / 1024.0);
    }

    if (!options.exportToo) return;
    const std::string target = options.cache + "/esedbexport-" + std::to_string(::getpid());
    std::filesystem::remove_all(target + ".export");
    std::vector<std::string> args = {"esedbexport", "-t", target};
    std::string what = "all tables";
    if (large && !options.exportTable.empty()) {
        args.push_back("-T");
        args.push_back(options.exportTable);
        what = "table " + options.exportTable + " only";
    }
    args.push_back(path);
    const ChildResult exported = RunChild(args, true);
    std::error_code ec;
    uintmax_t exportedBytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(target + ".export", ec))
        if (entry.is_regular_file(ec)) exportedBytes += entry.file_size(ec);
    std::filesystem::remove_all(target + ".export", ec);
    std::printf("  esedbexport (%s): status %d, %.3f ms, %.1f MB written, peak RSS %.1f MB\n",
                what.c_str(), exported.status, exported.seconds * 1e3, exportedBytes / 1e6,
                exported.maxRssKib / 1024.0);
    std::printf("  ratio esedbexport time / our time: %.1f\n", exported.seconds / compared.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--walk-child") {
        const bool openOnly = args.size() == 3 && args[2] == "--open-only";
        return WalkChild(args[1], !openOnly,
                         args.size() == 4 && args[2] == "--table" ? args[3] : std::string());
    }

    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == "--cache" && more) {
            options.cache = args[++i];
        } else if (args[i] == "--min-mib" && more) {
            options.minimumBytes = std::strtoull(args[++i].c_str(), nullptr, 10) << 20;
        } else if (args[i] == "--runs" && more) {
            options.runs = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--export-table" && more) {
            options.exportTable = args[++i];
        } else if (args[i] == "--no-export") {
            options.exportToo = false;
        } else if (args[i].rfind("--", 0) != 0) {
            options.files.push_back(args[i]);
        } else {
            std::fprintf(stderr,
                         "usage: bench_ese_walk [--cache DIR] [--min-mib N] [--runs N] "
                         "[--export-table NAME] [--no-export] [FILE...]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(options.cache);

    if (!options.files.empty()) {
        for (const std::string& file : options.files) Measure(file, options, false);
        return 0;
    }
    const std::string real = TestDataFile("ese/museum-win10-Windows-clean.edb");
    if (real.empty())
        std::fprintf(stderr, "%s\n",
                     TestDataSkipMessage("ese/museum-win10-Windows-clean.edb").c_str());
    else
        Measure(real, options, false);

    const std::string large =
        options.cache + "/written-32k-" + std::to_string(options.minimumBytes >> 20) + "mib.edb";
    if (FileSize(large) < static_cast<int64_t>(options.minimumBytes)) {
        const Clock::time_point start = Clock::now();
        // Written in a child process: the writer holds the whole file in memory, and a parent
        // that had grown would pass its resident pages on to every measured child.
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(WriteLargeDatabase(large, options.minimumBytes) ? 0 : 1);
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return 1;
        std::fprintf(stderr, "written in %.1f s\n",
                     std::chrono::duration<double>(Clock::now() - start).count());
    }
    Measure(large, options, true);
    return 0;
}
