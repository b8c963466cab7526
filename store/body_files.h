// Item values written into files. The writers are members of CEdbReader (store/edb_reader.h):
// SaveColumnToTempFile, WriteColumnValueToFile, DecompressRtfToFile; reading and writing through
// descriptors is in platform/descriptor_io.h.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest RTF text written from one body, whatever its header claims.
constexpr uint64_t kRtfTextMost = uint64_t{1} << 30;

// True when the bytes "LZFu" begin at a position p with p + 4 < length: never in a buffer of
// fewer than 5 bytes, never in the last four bytes.
bool ContainsLzfuMagic(const uint8_t* data, size_t length);
