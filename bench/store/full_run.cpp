/*
 * Runs the whole store benchmark for one or both layouts. The database is built once by a child of
 * this same executable and cached under a name derived from its options, then read through into
 * the page cache. The scan and two listings each run in a child of their own, so each peak
 * resident size belongs to that phase alone. esedbexport then dumps the big folder's table for
 * comparison, and a summary prints times, memory and the targets.
 */
#include "bench/store/full_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/store/big_mailbox.h"
#include "bench/store/child_process.h"

#ifndef STORE_BENCH_DATA_DIR
// The build may set the data directory; otherwise it is relative to the current directory.
#define STORE_BENCH_DATA_DIR "store_bench_data"
#endif

namespace storebench {

namespace {

namespace fs = std::filesystem;

bool LayoutOptions(const std::string& layout, const Sizes& sizes, BigMailboxOptions& o) {
    if (layout == "2013") {
        o.formatRevision = 20;
        o.pageSize = 32768;
    } else if (layout == "2003") {
        o.formatRevision = 9;
        o.pageSize = 4096;
    } else {
        return false;
    }
    if (!sizes.items.empty()) {
        o.mailboxItems = std::stoll(sizes.items);
        // Giving an item count also sets the big folder to a quarter of it: 100000 items give
        // 25000.
        o.bigFolderItems = o.mailboxItems / 4;
    }
    if (!sizes.mailboxes.empty()) o.otherMailboxes = std::stoi(sizes.mailboxes);
    if (!sizes.folders.empty()) o.otherFolders = std::stoi(sizes.folders);
    // otherFolders of at most 0xF0 keeps folder number 0x10 + f below 0x100, so a small mailbox's
    // folders do not spill into the next mailbox's id block.
    return o.mailboxItems > 0 && o.otherMailboxes >= 0 && o.otherMailboxes < 0xFF00 &&
           o.otherFolders > 0 && o.otherFolders <= 0xF0;
}

std::string SelfPath() {
    std::vector<char> buffer(4096);
    // readlink does not null-terminate, so the length comes from its result; when it fails the
    // bare program name is used.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : "store_bench";
}

std::string Mib(long kib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024.0);
    return text;
}

// Reads the whole file once so that the measured phases find it in the page cache.
double ReadThrough(const std::string& path, uint64_t& bytes) {
    const auto start = std::chrono::steady_clock::now();
    bytes = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    // Sequential advice lets the kernel read ahead; the 4 MiB buffer keeps the number of read
    // calls low.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer(size_t{4} << 20);
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) bytes += static_cast<uint64_t>(n);
    close(fd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The share of the file's pages in the page cache.
double CachedShare(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st {};
    fstat(fd, &st);
    const size_t size = static_cast<size_t>(st.st_size);
    // An empty file is not mapped and gives -1.
    void* map = size ? mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    if (map == MAP_FAILED) return -1;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // One entry per page, rounded up: 10000 bytes with 4096-byte pages need 3 entries.
    std::vector<unsigned char> resident((size + page - 1) / page);
    double share = -1;
    if (mincore(map, size, resident.data()) == 0) {
        size_t in = 0;
        // Only the lowest bit of each mincore entry says whether the page is resident.
        for (unsigned char r : resident) in += r & 1;
        share = static_cast<double>(in) / static_cast<double>(resident.size());
    }
    munmap(map, size);
    return share;
}

double Number(const std::string& output, const std::string& name) {
    const std::string v = OutputValue(output, name);
    // -1 marks a value the child did not print.
    return v.empty() ? -1 : std::stod(v);
}

int RunLayout(const std::string& layout, const std::string& dataDir, const Sizes& sizes,
              bool rebuild) {
    BigMailboxOptions options;
    if (!LayoutOptions(layout, sizes, options)) {
        std::fprintf(stderr, "store_bench full: sizes out of range\n");
        return 2;
    }
    const std::string self = SelfPath();
    fs::create_directories(dataDir);
    const std::string path = dataDir + "/" + BigMailboxFileName(options);
    // Each small mailbox also has its top folder and Inbox, hence otherFolders + 2.
    std::printf(
        "== layout %s: revision %u, %u-byte pages, mailbox of %lld items, big folder of "
        "%lld; %d more mailboxes of %d folders ==\n",
        layout.c_str(), options.formatRevision, options.pageSize,
        static_cast<long long>(options.mailboxItems),
        static_cast<long long>(options.bigFolderItems), options.otherMailboxes,
        options.otherFolders + 2);

    // 1. The database, built once.
    if (rebuild || !fs::exists(path)) {
        // The build writes to .partial, and the file is renamed only after the build exits with 0,
        // so an interrupted build never leaves a file under the cached name.
        const std::string partial = path + ".partial";
        std::printf("building %s ...\n", path.c_str());
        const ChildResult build =
            RunChild({self, "build", layout, partial, std::to_string(options.mailboxItems),
                      std::to_string(options.otherMailboxes), std::to_string(options.otherFolders)},
                     false);
        if (build.exitCode != 0) {
            std::printf("build failed (exit %d)\n", build.exitCode);
            return 1;
        }
        fs::rename(partial, path);
        std::printf("built in %.1f s, writer peak %s\n", build.seconds, Mib(build.peakKiB).c_str());
    } else {
        std::printf("cached: %s\n", path.c_str());
    }

    // 2. Into the page cache.
    uint64_t bytes = 0;
    const double readSeconds = ReadThrough(path, bytes);
    std::printf("file %.2f GiB, read through in %.2f s, %.1f%% in the page cache\n",
                static_cast<double>(bytes) / (1 << 30), readSeconds, 100 * CachedShare(path));

    // 3. The phases.
    const ChildResult scan = RunChild({self, "scan", path}, false);
    const std::string paths = BigFolderPath() + ";" + SmallFolderPath();
    // The counting listing gets both folder paths joined by a semicolon; the recording one gets
    // only the big folder.
    const ChildResult counting = RunChild({self, "list", path, paths, "counting"}, false);
    const ChildResult recording =
        RunChild({self, "list", path, BigFolderPath(), "recording"}, false);

    // 4. esedbexport of the table that holds the big folder.
    const std::string table = BigFolderTable(options);
    const fs::path exportDir =
        fs::temp_directory_path() / ("store_bench_export_" + std::to_string(getpid()));
    fs::create_directories(exportDir);
    const ChildResult exported = RunChild(
        {"/usr/bin/esedbexport", "-t", (exportDir / "out").string(), "-T", table, path}, true);
    uintmax_t exportedBytes = 0;
    // esedbexport writes under the target with .export appended; the bytes are summed before the
    // directory is removed.
    if (fs::exists(exportDir / "out.export"))
        for (const auto& entry : fs::recursive_directory_iterator(exportDir / "out.export"))
            if (entry.is_regular_file()) exportedBytes += entry.file_size();
    fs::remove_all(exportDir);
    // Measured after all phases, to show whether they pushed the file out of the page cache.
    const double cachedAfter = CachedShare(path);

    // 5. Summary.
    const double scanSeconds = Number(scan.output, "seconds");
    const double listSeconds = Number(counting.output, "seconds");
    const double listRecSeconds = Number(recording.output, "seconds");
    std::printf("\n%-44s %10s %12s %12s  %s\n", "phase", "time", "peak RSS", "+RSS in phase",
                "target");
    std::printf("%-44s %8.3f s %12s %12s  %s\n", "scan with tree build", scanSeconds,
                Mib(scan.peakKiB).c_str(), "",
                scanSeconds < 0.5 ? "< 0.5 s: met" : "< 0.5 s: MISSED");
    std::printf("%-44s %8.3f s\n", "  processor time of the scan",
                Number(scan.output, "cpu_seconds"));
    auto listLine = [&](const ChildResult& r, const char* what, double seconds, bool target) {
        // The peak was reset to the resident size before the listing: what the listing added.
        const long growth = std::max(
            0L, static_cast<long>(Number(r.output, "peak_kib") - Number(r.output, "before_kib")));
        std::printf("%-44s %8.3f s %12s %12s  %s\n", what, seconds, Mib(r.peakKiB).c_str(),
                    Mib(growth).c_str(),
                    target ? (seconds < 1 ? "< 1 s: met" : "< 1 s: MISSED") : "");
    };
    const std::string rows = OutputValue(counting.output, "rows");
    listLine(counting, ("list big folder, counting grid (" + rows + " rows)").c_str(), listSeconds,
             true);
    listLine(recording, "list big folder, recording grid (rows kept)", listRecSeconds, true);
    std::printf("%-44s %8.3f s %12s %12s  exit %d, %.1f MiB written\n",
                ("esedbexport -T " + table).c_str(), exported.seconds,
                Mib(exported.peakKiB).c_str(), "", exported.exitCode,
                static_cast<double>(exportedBytes) / (1 << 20));
    // Printed only when the export time and the counting time are positive.
    if (exported.seconds > 0 && listSeconds > 0)
        std::printf("ratio esedbexport / listing: %.1fx (counting grid), %.1fx (recording grid)\n",
                    exported.seconds / listSeconds, exported.seconds / listRecSeconds);
    std::printf("page cache after the phases: %.1f%% of the file\n\n", 100 * cachedAfter);
    // The export's exit status does not decide the result; only the scan and both listings do.
    return scan.exitCode == 0 && counting.exitCode == 0 && recording.exitCode == 0 ? 0 : 1;
}

}  // namespace

// Run in a child by RunLayout's build step, so the parent's wait4 gives the writer's peak memory.
int RunBuild(const std::string& layout, const std::string& out, const Sizes& sizes) {
    BigMailboxOptions options;
    if (!LayoutOptions(layout, sizes, options)) {
        std::fprintf(stderr, "unknown layout %s (2013 or 2003) or sizes out of range\n",
                     layout.c_str());
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto result = WriteBigMailboxDatabase(options, out);
    // The time covers the whole write, generation of the rows included.
    std::printf("wrote %s: %u pages of %u bytes in %.1f s\n", out.c_str(), result.pageCount,
                result.pageSize,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

int RunFull(int argc, char** argv) {
    std::string layout = "2013";
    std::string dataDir = STORE_BENCH_DATA_DIR;
    Sizes sizes;
    bool rebuild = false;
    // Starts at argv[0], which is treated as an option, so the caller passes only the arguments
    // that follow the subcommand.
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rebuild") {
            rebuild = true;
        } else if (i + 1 < argc && arg == "--layout") {
            layout = argv[++i];
        } else if (i + 1 < argc && arg == "--data") {
            dataDir = argv[++i];
        } else if (i + 1 < argc && arg == "--items") {
            sizes.items = argv[++i];
        } else if (i + 1 < argc && arg == "--mailboxes") {
            sizes.mailboxes = argv[++i];
        } else if (i + 1 < argc && arg == "--folders") {
            sizes.folders = argv[++i];
        } else {
            std::fprintf(stderr, "store_bench full: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    std::vector<std::string> layouts;
    if (layout == "both") {
        layouts = {"2013", "2003"};
    } else if (layout == "2013" || layout == "2003") {
        layouts = {layout};
    } else {
        std::fprintf(stderr, "store_bench full: unknown layout %s\n", layout.c_str());
        return 2;
    }
    int status = 0;
    // Every layout runs even after one fails; or-ing the statuses gives non-zero if any failed,
    // for example 1 | 2 = 3.
    for (const auto& l : layouts) status |= RunLayout(l, dataDir, sizes, rebuild);
    return status;
}

}  // namespace storebench
