// Little- and big-endian stores into byte vectors for the test writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace esewriter {

// Low byte first: 0x1234 appends 0x34 then 0x12.
inline void AppendLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void AppendLe64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Most significant byte first: 0x01020304 appends 01 02 03 04.
inline void AppendBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The Store functions overwrite bytes at p in place; the caller must provide room for every byte
// written.
inline void StoreLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void StoreLe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint16_t LoadLe16(const uint8_t* p) {
    // The bytes are promoted to int before the shift, then narrowed back to 16 bits.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadLe32(const uint8_t* p) {
    // Each byte is widened to uint32_t before shifting, so the shift by 24 never reaches the sign
    // bit of an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Little-endian byte images of plain numbers, for row cells.
inline std::vector<uint8_t> Le16(uint16_t v) {
    // A fresh vector per value: Le16(0x1234) gives {0x34, 0x12}.
    std::vector<uint8_t> b;
    AppendLe16(b, v);
    return b;
}
inline std::vector<uint8_t> Le32(uint32_t v) {
    std::vector<uint8_t> b;
    AppendLe32(b, v);
    return b;
}
inline std::vector<uint8_t> Le64(uint64_t v) {
    std::vector<uint8_t> b;
    AppendLe64(b, v);
    return b;
}

}  // namespace esewriter
