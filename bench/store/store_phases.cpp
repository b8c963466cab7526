/*
 * Measures the store benchmark's two phases inside the current process and prints each result as
 * one line of "name=value" pairs. Open reads the database header, builds a reader whose planner is
 * a counting one and whose tree is a recording tree under a root item "db", and then scans the
 * file. RunScanPhase times that scan, in wall time and CPU time, and reports the peak memory.
 * RunListPhase opens the store the same way, then lists each requested folder into a grid that
 * either counts rows or keeps them, resetting the resident peak before each listing.
 */
#include "bench/store/store_phases.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "ese/database_header.h"
#include "platform/temp_folders.h"
#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "tools/support/recording_panes.h"

namespace storebench {

namespace {

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The second field of statm is the number of resident pages, so it is scaled by the page size in
// KiB: with 4096-byte pages, 1000 resident pages give 4000 KiB. If the file cannot be read, the
// result is 0.
long ResidentKiB() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Starts a new peak: the resident high-water mark drops to the present resident size.
bool ResetPeak() {
    // Writing "5" resets the resident high-water mark that ru_maxrss reports. A failed write
    // leaves the stream bad, and the function then returns false.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// User and system time of the process so far: on a busy machine it tells what the work itself
// took, where the wall time also holds the waits for a processor.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A grid that keeps nothing but the number of rows.
class CountingGrid : public IItemGrid {
  public:
    void RemoveAll() override { rows = 0; }
    void Invalidate() override {}
    int GetColumnCount() const override { return kGridColumnCount; }
    void AddRow(const GridRow&, bool) override { ++rows; }
    int GetRowCount() const override { return rows; }
    bool GetSelectedRow(GridRow*) const override { return false; }
    // The grid keeps only a row count, so the peak of a listing into it excludes whatever memory
    // kept rows would take.
    int rows = 0;
};

class CountingPlanner : public IPlanner {
  public:
    void AddAppointment(const Appointment&, bool) override { ++count; }
    void RemoveAllAppointments(bool) override {}
    void SetDate(const CivilTime&, bool) override {}
    int count = 0;
};

// The reader stores a pointer to `planner`, and `tree` is passed to its scan. Both are declared
// before `reader`, so the reader is destroyed first.
struct OpenedStore {
    recording_panes::RecordingTree tree;
    CountingPlanner planner;
    std::unique_ptr<CEdbReader> reader;
    TreeItem root = 0;
};

bool Open(const std::string& path, OpenedStore& store) {
    EseDatabaseInfo info;
    if (!GetDatabaseFileInfo(path, info)) {
        std::fprintf(stderr, "cannot read the header of %s\n", path.c_str());
        return false;
    }
    store.reader = std::make_unique<CEdbReader>(GetPrivateTempFolder() + "store_bench/");
    CEdbReader& reader = *store.reader;
    reader.SetDatabaseFormat(info.pageSize, info.formatRevision);
    reader.planner = &store.planner;
    reader.rootItem = store.tree.InsertItem(u"db", 9, kTreeRoot);
    store.root = reader.rootItem;
    return reader.ScanDatabase(path, "", info.pageSize, &store.tree);
}

}  // namespace

int RunScanPhase(const std::string& path) {
    // Read before the store is built, so the gap from peak_kib shows what the scan added.
    const long startKiB = PeakKiB();
    OpenedStore store;
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = Open(path, store);
    const double seconds = Since(start);
    const double cpuSeconds = CpuSeconds() - cpuStart;
    std::printf(
        "scan ok=%d seconds=%.4f cpu_seconds=%.4f tree_items=%d start_kib=%ld peak_kib=%ld "
        "catalog_entries=%d catalog_column_rows=%zu\n",
        ok ? 1 : 0, seconds, cpuSeconds, store.tree.insertCount, startKiB, PeakKiB(),
        store.reader->catalog.Count(), store.reader->catalogColumns.Count());
    return ok ? 0 : 1;
}

int RunListPhase(const std::string& path, const std::string& folderPaths, bool keepRows) {
    OpenedStore store;
    if (!Open(path, store)) return 1;
    size_t from = 0;
    int status = 0;
    // The test is `<=` so that the last segment, even an empty one, is still looked up. For "A;B"
    // (size 3), the first pass gives "A" and from=2, the second gives "B" and from=4, and the loop
    // ends. An empty string yields one empty path.
    while (from <= folderPaths.size()) {
        size_t end = folderPaths.find(';', from);
        if (end == std::string::npos) end = folderPaths.size();
        const std::string folder = folderPaths.substr(from, end - from);
        from = end + 1;
        const TreeItem item = store.tree.FindPath(store.root, Utf8ToUtf16(folder));
        // A missing folder makes the exit status 1, but the remaining paths are still listed.
        if (item == 0) {
            std::fprintf(stderr, "no folder %s in the tree\n", folder.c_str());
            status = 1;
            continue;
        }
        recording_panes::RecordingGrid recording;
        CountingGrid counting;
        IItemGrid* grid = keepRows ? static_cast<IItemGrid*>(&recording) : &counting;
        const long beforeKiB = ResidentKiB();
        // If the reset fails, PeakKiB still includes the scan's high-water mark, and the printed
        // line says so.
        const bool reset = ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        store.reader->LoadFolderItems(item, grid);
        const double seconds = Since(start);
        std::printf("list folder=%s grid=%s seconds=%.4f rows=%d before_kib=%ld peak_kib=%ld%s\n",
                    folder.c_str(), keepRows ? "recording" : "counting", seconds,
                    grid->GetRowCount(), beforeKiB, PeakKiB(),
                    reset ? "" : " (peak not reset: includes the scan)");
        // Each result line is flushed before the next listing starts.
        std::fflush(stdout);
    }
    return status;
}

}  // namespace storebench
