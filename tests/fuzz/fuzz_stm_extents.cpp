// Fuzz target: an extent list from the input, applied to a streaming file of 70,000 known bytes.
// The content built must never be longer than the list's total, and hold only bytes of the
// streaming file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/disk_folders.h"
#include "store/edb_reader.h"
#include "store/stm_extents.h"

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
        std::string pattern = "/tmp/vantor-fuzz-stm-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern + "/";
        listPath = folder + "list.eml";
        std::ofstream out(folder + "mail.stm", std::ios::binary);
        for (int64_t i = 0; i < kStmSize; ++i) out.put(static_cast<char>(StmByte(i)));
        out.close();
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
    {
        std::ofstream out(fixture.listPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string mht = fixture.reader->BuildMhtFromStmExtents(fixture.listPath, fixture.stm);
    if (mht.empty()) return 0;
    const int64_t total = ReadLe64(data);
    std::ifstream in(mht, std::ios::binary);
    int64_t length = 0;
    for (int c = in.get(); c != EOF; c = in.get()) {
        // The streaming file holds only bytes below 251.
        if (static_cast<uint8_t>(c) >= 251) std::abort();
        ++length;
    }
    if (length > total) std::abort();
    std::remove(mht.c_str());
    return 0;
}
