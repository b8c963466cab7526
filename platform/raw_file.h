// A thin owner of one open file: the database file or the streaming file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CRawFile {
  public:
    enum class MoveMethod { Begin, Current, End };

    CRawFile() = default;
    CRawFile(const CRawFile&) = delete;
    CRawFile& operator=(const CRawFile&) = delete;
    ~CRawFile();

    // Opens an existing file read-only. With `exclusive` (the default, the way the database and
    // streaming files are opened) an advisory exclusive lock is taken and held while the file is
    // open; the open fails when another process holds a lock on the file. Anything but a regular
    // file (a folder, a FIFO, a device, a socket) is refused without blocking. Any file held before
    // is closed first.
    bool Open(const std::string& path, bool exclusive = true);

    // Reads up to `count` bytes at the current position; returns the number read, 0 on failure.
    uint32_t Read(void* buffer, uint32_t count);

    // Moves the position; returns the new position, or -1 on failure.
    int64_t Seek(int64_t distance, MoveMethod method);

    // Reads up to `count` bytes at `offset` without moving the position; returns the number read
    // (0 on failure or at the end of the file). A small read that starts where the one before
    // ended reads ahead, and the reads that follow come from what was read.
    size_t ReadAt(int64_t offset, void* buffer, size_t count) const;
    static constexpr size_t kReadAheadBytes = 256 * 1024;

    // Size of the open file in bytes, -1 when no file is open.
    int64_t Size() const;

    void Close();
    bool IsOpen() const { return fd_ >= 0; }

  private:
    size_t ReadFromFile(int64_t offset, char* out, size_t count) const;

    int fd_ = -1;
    // The bytes read ahead and where they begin in the file, and where the last read ended.
    mutable std::unique_ptr<char[]> ahead_;
    mutable int64_t aheadOffset_ = 0;
    mutable size_t aheadLength_ = 0;
    mutable int64_t lastEnd_ = -1;
};
