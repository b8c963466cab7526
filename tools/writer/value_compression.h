// Encoders for compressed column values and long-value chunks: 7-bit packed text and the plain
// LZ77 form of Xpress. Each stored form starts with its scheme byte.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace esewriter {

// 7-bit ASCII: byte 0 = 0x08 | (bits used in the last byte - 1), then the 7-bit characters packed
// least significant bit first. Empty when a byte is 0x80 or above, or the value is empty.
std::optional<std::vector<uint8_t>> PackSevenBitAscii(const std::vector<uint8_t>& value);

// 7-bit Unicode: the same packing of the code units of a UTF-16LE value, scheme byte 0x10..0x17.
// Empty when the value has an odd length or a code unit of 0x80 or above.
std::optional<std::vector<uint8_t>> PackSevenBitUnicode(const std::vector<uint8_t>& value);

// The raw plain-LZ77 stream of `value` (greedy matcher, 8 KiB window).
std::vector<uint8_t> XpressLz77Compress(const std::vector<uint8_t>& value);

// The stored Xpress form: 0x18, the uncompressed size (16-bit), the LZ77 stream. Empty when the
// value is longer than 65535 bytes.
std::optional<std::vector<uint8_t>> PackXpress(const std::vector<uint8_t>& value);

}  // namespace esewriter
