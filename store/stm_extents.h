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
#include <memory>

#include "ese/progress.h"
#include "platform/raw_file.h"

constexpr int64_t kExtentEntrySize = 24;
// Ranges are copied through one buffer of this size.
constexpr int64_t kStmCopyChunk = 65536;

// Appends byte ranges of the streaming file to an open output file through one buffer, which is
// written out each time it fills (a list of many small extents costs few writes) and by Finish.
// After each full buffer it writes, the copy asks the progress callback, when one is given, whether
// the user wants to stop; once the answer was yes it copies nothing more.
class CStmRangeCopier {
  public:
    CStmRangeCopier(const CRawFile& streamingFile, int out, CancelCheckProc cancelCheck = nullptr,
                    void* cancelContext = nullptr);
    CStmRangeCopier(const CStmRangeCopier&) = delete;
    CStmRangeCopier& operator=(const CStmRangeCopier&) = delete;

    // Appends bytes [offset, offset + length) of the streaming file. Nothing is copied when the
    // length is 0 or negative, the offset is negative or the range does not lie inside the
    // streaming file (a range ending exactly at its end is copied). Returns the number of bytes
    // appended (only bytes actually read; fewer when the copy stopped meanwhile), or -1 when
    // writing failed.
    int64_t CopyStmRange(int64_t offset, int64_t length);
    // Asks the progress callback now; true once the user asked to stop.
    bool StopRequested();
    bool Stopped() const { return stopped_; }
    // Writes what the buffer holds; false when this or an earlier write failed.
    bool Finish();

  private:
    bool WriteBuffer();

    const CRawFile& streamingFile_;
    int out_;
    CancelCheckProc cancelCheck_;
    void* cancelContext_;
    int64_t streamingFileSize_;  // taken once: the file is open read-only for the copy
    std::unique_ptr<uint8_t[]> buffer_;
    size_t filled_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
};
