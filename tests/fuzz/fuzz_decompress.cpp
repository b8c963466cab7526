// Fuzz target for the decompression of tagged values and long-value chunks. The first byte
// picks the revision (17 or 20) and the mode; a tagged value takes its flag byte from the
// second byte, a chunk its expected size from the second and third.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ese/column_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t revision = (data[0] & 1) ? 20 : 17;
    const bool chunk = (data[0] & 2) != 0;
    static std::vector<uint8_t> out;  // reused, as the record decoder reuses its buffer
    // A separate copy of the value makes reads past its end visible to the sanitizer.
    const std::vector<uint8_t> value(data + 3, data + size);
    const size_t bound = value.size() * 3 + 65536;
    if (chunk) {
        const uint32_t expected = data[1] | (static_cast<uint32_t>(data[2]) << 8);
        if (DecompressLongValueChunk(value.data(), value.size(), expected, revision, out)) {
            if (out.size() > bound) __builtin_trap();
            if (revision == 20 && out.size() > expected) __builtin_trap();
        }
    } else {
        if (DecompressColumnValue(value.data(), value.size(), data[1], revision, out)) {
            if (out.size() > bound) __builtin_trap();
        }
    }
    return 0;
}
