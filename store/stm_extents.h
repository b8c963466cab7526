// The raw MIME content of an item kept in the streaming file (.stm), described by the item's
// extent list.
//
// Extent list, all numbers little-endian:
//   offset        size  field
//   0             8     total: length of the content in bytes (signed)
//   8             8     count: number of extents that follow (signed)
//   16            8     not used
//   24 + 24*i     8     extent i: length in bytes (signed)
//   32 + 24*i     8     extent i: byte offset in the streaming file (signed)
//   40 + 24*i     8     extent i: not used
// The content is the extents' bytes one after the other, cut at `total` bytes.
#pragma once

#include <cstdint>

#include "platform/raw_file.h"

constexpr int64_t kExtentEntrySize = 24;
// Ranges are copied through a buffer of this size.
constexpr int64_t kStmCopyChunk = 65536;

// Appends bytes [offset, offset + length) of the streaming file to the open file descriptor
// `out`. Nothing is copied when the length is 0 or negative, the offset is negative or the range
// does not lie inside the streaming file (a range ending exactly at its end is copied). Returns
// the number of bytes appended (only bytes actually read are appended), or -1 when writing
// failed.
int64_t CopyStmRange(const CRawFile& streamingFile, int out, int64_t offset, int64_t length);
