// Compressed RTF values (LZFu and the uncompressed "MELA" form) for the tests, written from the
// published format with an encoder of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace esewriter {

// CRC-32 of the compressed-RTF format: the reflected 0xEDB88320 table, start value 0 and no
// final inversion.
uint32_t CompressedRtfCrc(const uint8_t* data, size_t length);

// The LZFu stream of `rtf` (greedy matcher over the 4096-byte ring that starts with the format's
// 207-byte dictionary), ended by the end reference.
std::vector<uint8_t> LzfuCompressStream(const std::vector<uint8_t>& rtf);

// The whole value: compressed size, raw size, "LZFu", the stream's CRC, the stream.
std::vector<uint8_t> LzfuCompress(const std::vector<uint8_t>& rtf);

// The uncompressed form: compressed size (the RTF plus 12), raw size, "MELA", CRC 0, the RTF.
std::vector<uint8_t> MelaWrap(const std::vector<uint8_t>& rtf);

}  // namespace esewriter
