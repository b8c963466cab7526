// Fuzz target: an extent list from the input, applied to a streaming file of 70,000 known bytes.
// The content built must never be longer than the list's total, and hold only bytes of the
// streaming file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/disk_folders.h"
#include "store/edb_reader.h"
#include "store/stm_extents.h"
#include "tests/support/file_bytes.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

constexpr int64_t kStmSize = 70000;

uint8_t StmByte(int64_t i) {
    return static_cast<uint8_t>(i % 251);
}

struct Fixture {
    std::string folder;
    std::string listPath;
    std::unique_ptr<CEdbReader> reader;
    CRawFile stm;
    Fixture() {
        folder = MakeFreshFolder("/tmp", "vantor-fuzz-stm");
        if (folder.empty()) std::abort();
        folder += "/";
        listPath = folder + "list.eml";
        Bytes stmBytes(static_cast<size_t>(kStmSize));
        for (int64_t i = 0; i < kStmSize; ++i) stmBytes[static_cast<size_t>(i)] = StmByte(i);
        WriteFileBytes(folder + "mail.stm", stmBytes);
        if (!stm.Open(folder + "mail.stm", false)) std::abort();
        reader = std::make_unique<CEdbReader>(folder);
    }
};

int64_t ReadLe64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return static_cast<int64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    WriteFileBytes(fixture.listPath, Bytes(data, data + size));
    const std::string mht = fixture.reader->BuildMhtFromStmExtents(fixture.listPath, fixture.stm);
    if (mht.empty()) return 0;
    const int64_t total = ReadLe64(data);
    const Bytes built = ReadFileBytes(mht);
    // The streaming file holds only bytes below 251.
    for (const uint8_t byte : built)
        if (byte >= 251) std::abort();
    if (static_cast<int64_t>(built.size()) > total) std::abort();
    std::remove(mht.c_str());
    return 0;
}
