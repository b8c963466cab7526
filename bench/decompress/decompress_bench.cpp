// Decompression throughput on real compressed values of the test databases and on an LZ4
// block; the output buffer is reused as the record decoder reuses it. Reports output bytes/s.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ese/column_compression.h"
#include "tools/support/test_data_path.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A real test database, or nothing (with the reason on stderr) when the corpus is not there.
Bytes ReadTestFile(const std::string& name) {
    const std::string path = TestDataFile("ese/" + name);
    if (path.empty()) {
        std::fprintf(stderr, "%s\n", TestDataSkipMessage("ese/" + name).c_str());
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `length` stored bytes that start `before` bytes ahead of the first occurrence of `pattern`.
Bytes Cut(const std::string& file, const Bytes& pattern, size_t before, size_t length) {
    const Bytes data = ReadTestFile(file);
    const auto it = std::search(data.begin(), data.end(), pattern.begin(), pattern.end());
    if (it == data.end() || static_cast<size_t>(it - data.begin()) < before) return {};
    const auto start = it - static_cast<ptrdiff_t>(before);
    if (static_cast<size_t>(data.end() - start) < length) return {};
    return Bytes(start, start + static_cast<ptrdiff_t>(length));
}

void RunTagged(benchmark::State& state, const Bytes& value, int32_t revision) {
    if (value.empty()) {
        state.SkipWithError("test value not found");
        return;
    }
    std::vector<uint8_t> out;
    size_t produced = 0;
    for (auto _ : state) {
        DecompressColumnValue(value.data(), value.size(), 0x03, revision, out);
        produced += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(produced));
}

void RunChunk(benchmark::State& state, const Bytes& chunk, uint32_t expected, int32_t revision) {
    if (chunk.empty()) {
        state.SkipWithError("test chunk not found");
        return;
    }
    std::vector<uint8_t> out;
    size_t produced = 0;
    for (auto _ : state) {
        DecompressLongValueChunk(chunk.data(), chunk.size(), expected, revision, out);
        produced += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(produced));
}

// stroz-decompress_test.edb: 16-byte 7-bit Unicode value (header 0x16).
void SevenBitUnicodeSmall(benchmark::State& state) {
    static const Bytes value =
        Cut("stroz-decompress_test.edb", {0x16, 0xd2, 0xf2, 0xf8, 0x2d, 0x27, 0x83, 0x40}, 0, 16);
    RunTagged(state, value, 0x14);
}

// dissect-text.edb: 838-byte 7-bit ASCII value (header 0x0b).
void SevenBitAsciiLarge(benchmark::State& state) {
    static const Bytes value = Cut("dissect-text.edb", {0x0b, 0xcd, 0x30, 0x1e, 0xc4}, 0, 838);
    RunTagged(state, value, 0x14);
}

// stroz-decompress_test2.edb: 28-byte Xpress chunk of 4110 bytes.
void XpressChunk(benchmark::State& state) {
    static const Bytes chunk =
        Cut("stroz-decompress_test2.edb", {0x18, 0x0E, 0x10, 0xFF, 0xFF, 0x04, 0x00}, 0, 28);
    RunChunk(state, chunk, 4110, static_cast<int32_t>(state.range(0)));
}

// A 8 KiB text chunk compressed with LZ4.
void Lz4Chunk(benchmark::State& state) {
    std::string text;
    for (int k = 0; text.size() < 8150; ++k) {
        text += "Subject: weekly report " + std::to_string(k * 7919 % 1000) + "; ";
    }
    text.resize(8150);
    std::vector<char> block(static_cast<size_t>(LZ4_compressBound(8150)));
    const int size =
        LZ4_compress_default(text.data(), block.data(), 8150, static_cast<int>(block.size()));
    Bytes chunk(3 + static_cast<size_t>(std::max(size, 0)));
    chunk[0] = 0x38;
    chunk[1] = 8150 & 0xFF;
    chunk[2] = 8150 >> 8;
    std::copy(block.begin(), block.begin() + std::max(size, 0), chunk.begin() + 3);
    RunChunk(state, chunk, 8150, 0x14);
}

}  // namespace

BENCHMARK(SevenBitUnicodeSmall);
BENCHMARK(SevenBitAsciiLarge);
BENCHMARK(XpressChunk)->Arg(17)->Arg(0x14);
BENCHMARK(Lz4Chunk);
BENCHMARK_MAIN();
