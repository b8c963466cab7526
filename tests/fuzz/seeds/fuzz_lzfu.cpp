// Seeds of fuzz_lzfu: compressed RTF streams whose text runs past the end of the decoder's
// 64 KiB output buffer, where a token may leave the buffer exactly full. Chance alone rarely gets
// a fuzzer there: it needs some 3,900 references in a row.
//   fuzz_lzfu_seeds FOLDER
// FOLDER is emptied, then receives the seeds, each an input of the target: a byte that chooses
// the piece size, a byte 0 (no output limit), then the stream.
// - Made here: for each length from 2 to 17 bytes, a long run of references of that length
//   across the buffer's end (the end falls at another place of a token for each); and runs of
//   references of every length from all over the ring, among literals.
// - From the real test data, when VANTOR_TESTDATA names it: the stream of each compressed RTF
//   body of mail/rtf whose text is longer than 64 KiB. It is read when the seeds are written and
//   is never kept in the project.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/lzfu.h"
#include "tests/fuzz/seeds/seed_folder.h"
#include "tests/support/real_rtf_bodies.h"
#include "tools/writer/lzfu_encoder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kBufferSize = 65536;
// Each made seed gives about this much text (the buffer's end is passed twice), or has a stream
// of about this many bytes.
constexpr uint64_t kSeedText = 2 * kBufferSize + 8192;
constexpr uint64_t kSeedStreamMost = 32768;

bool WriteSeed(const fs::path& folder, const std::string& name, uint8_t pieceChoice,
               const Bytes& stream) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    const char head[2] = {static_cast<char>(pieceChoice), 0};
    out.write(head, 2);
    out.write(reinterpret_cast<const char*>(stream.data()),
              static_cast<std::streamsize>(stream.size()));
    return static_cast<bool>(out);
}

// References of 17 bytes to some 60,000 bytes of text, then references of `length` bytes to the
// bytes just before them, past the buffer's end.
Bytes RunOfReferences(uint32_t length) {
    esewriter::LzfuTokenWriter tokens;
    while (tokens.Produced() < kBufferSize - 5536) tokens.Back(17, 17);
    uint64_t references = 0;
    while (tokens.Produced() < kSeedText && references < kSeedStreamMost / 2) {
        tokens.Back(length, length);
        ++references;
    }
    tokens.End();
    return tokens.Take();
}

// Tokens of random lengths, half of them the longest, from random places of the ring (some
// repeat bytes they write), one in sixteen a literal.
Bytes MixedTokens(uint32_t seed) {
    std::mt19937 random(seed);
    esewriter::LzfuTokenWriter tokens;
    while (tokens.Produced() < kSeedText) {
        if (random() % 16 == 0) {
            tokens.Literal(static_cast<uint8_t>('a' + random() % 26));
            continue;
        }
        const uint32_t length = random() % 2 ? 17 : 2 + random() % 15;
        tokens.Back(random() % 2 ? length : 1 + random() % 4095, length);
    }
    tokens.End();
    return tokens.Take();
}

// Seeds from the real compressed RTF bodies of more than 64 KiB of text; their count.
int WriteRealSeeds(const fs::path& folder) {
    int written = 0;
    for (const RealRtfBody& body : RealRtfBodies()) {
        const Bytes& value = body.value;
        // The raw size only chooses the bodies here; the stream follows the header.
        RtfHeader header;
        if (!ReadRtfHeader(value.data(), value.size(), &header) || value.size() == kRtfHeaderSize ||
            header.compressionType != kRtfTypeLzfu || header.rawSize <= kBufferSize)
            continue;
        const Bytes stream(value.begin() + kRtfHeaderSize, value.end());
        if (!WriteSeed(folder, "real-" + body.name, 0, stream)) return -1;
        ++written;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder;
    if (!MakeSeedFolder(argc, argv, "fuzz_lzfu_seeds", &folder)) return argc == 2 ? 1 : 2;
    bool ok = true;
    for (uint32_t length = 2; length <= 17; ++length)
        ok = WriteSeed(folder, "run-" + std::to_string(length), 0, RunOfReferences(length)) && ok;
    // Random seed 8 (like 14 and 22) gives a stream whose buffer a 17-byte reference leaves
    // exactly full: the decoder's tests hold that case; the seeds here are to lead the fuzzer
    // near it.
    for (uint32_t seed : {1, 2, 3, 4, 5, 6, 7, 9})
        ok = WriteSeed(folder, "mixed-" + std::to_string(seed), static_cast<uint8_t>(seed * 5),
                       MixedTokens(seed)) &&
             ok;
    const int real = WriteRealSeeds(folder);
    if (!ok || real < 0) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    std::printf("%d made seeds and %d from the real test data in %s\n", 16 + 8, real, argv[1]);
    return 0;
}
