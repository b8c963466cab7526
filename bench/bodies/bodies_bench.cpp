// Item bodies, from the page cache:
//   stm   100 MiB of MIME content in 1,000 extents of a streaming file, out of order and apart,
//         copied into a ".mht" by BuildMhtFromStmExtents;
//   stm-tiny  the same copy of one million one-byte extents, out of order (a hostile list);
//   rtf   a compressed RTF body of about 10 MiB (LZFu, written by the test encoder) decoded into
//         "rrrtf.rtf" by DecompressRtfToFile.
// Each is run five times after a warm-up read; the best time is reported, with the growth of the
// process's peak resident memory during the runs (the peak is reset first).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/edb_reader.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/lzfu_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// "VmHWM" or "VmRSS" of this process in KiB.
long StatusKib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    return -1;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void ReadThrough(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

void PutLe64(std::vector<uint8_t>& out, int64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The best wall-clock time of five runs; `cpu` the processor time of that run (on a busy machine
// the wall clock also counts the time other processes had the processor).
template <typename Run>
double BestSeconds(Run run, double* cpu) {
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const double cpuStart = CpuSeconds();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds < best) {
            best = seconds;
            *cpu = CpuSeconds() - cpuStart;
        }
    }
    return best;
}

// One timed copy of an item's MIME content: the archive built from the extent list at
// `listPath` over the streaming file at `stmPath`, both read through first (best of the runs).
struct StmCopyRun {
    uintmax_t size = 0;  // of the archive
    double seconds = 0;
    double cpu = 0;
    long peakGrowthKib = 0;
};

bool TimeStmCopy(CEdbReader& reader, const std::string& listPath, const std::string& stmPath,
                 StmCopyRun* run) {
    CRawFile stm;
    if (!stm.Open(stmPath, false)) {
        std::fprintf(stderr, "cannot open %s\n", stmPath.c_str());
        return false;
    }
    ReadThrough(stmPath);
    ReadThrough(listPath);
    std::string mht;
    const long before = StatusKib("VmRSS:");
    ResetPeak();
    run->seconds = BestSeconds(
        [&] {
            if (!mht.empty()) std::remove(mht.c_str());
            mht = reader.BuildMhtFromStmExtents(listPath, stm);
        },
        &run->cpu);
    run->peakGrowthKib = StatusKib("VmHWM:") - before;
    run->size = mht.empty() ? 0 : std::filesystem::file_size(mht);
    std::remove(mht.c_str());
    return true;
}

void BenchStm(CEdbReader& reader, const std::string& folder) {
    constexpr int64_t kExtents = 1000;
    constexpr int64_t kTotal = int64_t{100} << 20;
    constexpr int64_t kExtent = kTotal / kExtents + 1;  // the last one is clipped
    const std::string stmPath = folder + "mail.stm";
    {
        // The streaming file: twice the content, the extents in a shuffled order of its slots.
        std::ofstream out(stmPath, std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = "MIME-Version: 1.0\r\n"[i % 19];
        for (int i = 0; i < 201; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::vector<int64_t> slots(2 * kExtents);
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<int64_t>(i);
    std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
    std::vector<uint8_t> list;
    PutLe64(list, kTotal);
    PutLe64(list, kExtents);
    PutLe64(list, 0);
    for (int64_t i = 0; i < kExtents; ++i) {
        PutLe64(list, kExtent);
        PutLe64(list, slots[static_cast<size_t>(i)] * kExtent);
        PutLe64(list, 0);
    }
    const std::string listPath = folder + "list.eml";
    WriteFile(listPath, list);
    StmCopyRun run;
    if (!TimeStmCopy(reader, listPath, stmPath, &run)) return;
    std::printf(
        "stm  %lld extents, %.1f MiB copied in %.3f s (%.3f s of processor time): %.2f GB/s, "
        "peak RSS +%ld KiB\n",
        static_cast<long long>(kExtents), static_cast<double>(run.size) / (1 << 20), run.seconds,
        run.cpu, static_cast<double>(run.size) / run.seconds / 1e9, run.peakGrowthKib);
}

void BenchStmTinyExtents(CEdbReader& reader, const std::string& folder) {
    constexpr int64_t kExtents = 1000000;
    constexpr int64_t kStmBytes = int64_t{4} << 20;
    const std::string stmPath = folder + "tiny.stm";
    {
        std::ofstream out(stmPath, std::ios::binary);
        std::vector<char> block(kStmBytes);
        for (size_t i = 0; i < block.size(); ++i) block[i] = "MIME-Version: 1.0\r\n"[i % 19];
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::mt19937 random(5);
    std::vector<uint8_t> list;
    PutLe64(list, kExtents);
    PutLe64(list, kExtents);
    PutLe64(list, 0);
    for (int64_t i = 0; i < kExtents; ++i) {
        PutLe64(list, 1);
        PutLe64(list, static_cast<int64_t>(random() % kStmBytes));
        PutLe64(list, 0);
    }
    const std::string listPath = folder + "tiny-list.eml";
    WriteFile(listPath, list);
    StmCopyRun run;
    if (!TimeStmCopy(reader, listPath, stmPath, &run)) return;
    std::printf(
        "stm-tiny  %lld one-byte extents, %lld bytes copied in %.3f s (%.3f s of processor time), "
        "peak RSS +%ld KiB\n",
        static_cast<long long>(kExtents), static_cast<long long>(run.size), run.seconds, run.cpu,
        run.peakGrowthKib);
}

void BenchRtf(CEdbReader& reader, const std::string& folder) {
    // RTF text of words and control words, pseudo-random, about 3 times the compressed size.
    std::mt19937 random(11);
    static const char* kWords[] = {
        "the ",      "report ",  "\\par ",   "meeting ", "{\\b ",    "} ",   "budget ", "\\tab ",
        "Exchange ", "mailbox ", "quarter ", "\\f1 ",    "numbers ", "and ", "of ",     "\\'e9"};
    std::vector<uint8_t> text = {'{', '\\', 'r', 't', 'f', '1', ' '};
    std::vector<uint8_t> value;
    while (true) {
        for (int i = 0; i < 200000; ++i) {
            const char* word = kWords[random() % 16];
            text.insert(text.end(), word, word + std::strlen(word));
            if (random() % 9 == 0) {
                const std::string number = std::to_string(random() % 100000) + " ";
                text.insert(text.end(), number.begin(), number.end());
            }
        }
        value = esewriter::LzfuCompress(text);
        if (value.size() >= (size_t{10} << 20)) break;
    }
    const std::string body = folder + "body.txt";
    WriteFile(body, value);
    ReadThrough(body);
    std::string rtf;
    const long before = StatusKib("VmRSS:");
    ResetPeak();
    double cpu = 0;
    const double seconds = BestSeconds([&] { rtf = reader.DecompressRtfToFile(body); }, &cpu);
    const long peak = StatusKib("VmHWM:");
    const auto size = std::filesystem::file_size(rtf);
    std::printf(
        "rtf  %.1f MiB compressed -> %.1f MiB RTF in %.3f s (%.3f s of processor time): %.0f MB/s "
        "of the value, %.0f MB/s of text, peak RSS +%ld KiB\n",
        static_cast<double>(value.size()) / (1 << 20), static_cast<double>(size) / (1 << 20),
        seconds, cpu, static_cast<double>(value.size()) / seconds / 1e6,
        static_cast<double>(size) / seconds / 1e6, peak - before);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "all";
    const FreshFolder work("vantor-bench-bodies");
    const std::string folder = work.Path() + "/";
    {
        CEdbReader reader(folder);
        if (which == "all" || which == "stm") BenchStm(reader, folder);
        if (which == "all" || which == "stm-tiny") BenchStmTinyExtents(reader, folder);
        if (which == "all" || which == "rtf") BenchRtf(reader, folder);
    }
    return 0;
}
