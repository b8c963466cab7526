// Reading and writing files through descriptors: an owner that closes one, whole reads and
// writes that carry on after a short transfer, and whole small files read at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The size of the caller's buffer of ReadSmallFile, and the longest file it reads.
constexpr size_t kSmallFileMost = 65536;
// ReadWholeFile refuses larger files: the loader never holds more than this of one file.
constexpr int64_t kWholeFileMost = int64_t{256} << 20;

// An open file descriptor, closed with the object.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int Get() const { return fd_; }
    // Closes now; false when the close reports an error (a write that did not reach the file).
    bool Close();

  private:
    int fd_;
};

// Writes all `length` bytes (again after an interrupted write); false on an error.
bool WriteAllBytes(int fd, const uint8_t* bytes, size_t length);
// Reads `count` bytes at the descriptor's position (moving it past them), again after a short or
// interrupted read, up to the end of the file; returns how many were read (fewer at the end of the
// file or on an error, 0 when none). `*failed`, when given, tells whether a read failed.
size_t ReadBytes(int fd, uint8_t* buffer, size_t count, bool* failed = nullptr);
// Reads `count` bytes at `offset`, again after a short or interrupted read, up to the end of the
// file; returns how many were read (fewer at the end of the file or on an error, 0 when none).
size_t ReadBytesAt(int fd, int64_t offset, uint8_t* buffer, size_t count);
// Reads exactly `count` bytes at `offset`; false on an error or a short read.
bool ReadAllBytesAt(int fd, int64_t offset, uint8_t* buffer, size_t count);

// The size of a regular file open at `fd`, -1 for anything else.
int64_t RegularFileSize(int fd);

// The whole file in a new buffer, its size in `*length`. Null when the file cannot be opened
// (`*length` untouched), is empty or larger than kWholeFileMost, or cannot be read whole
// (`*length` 0 then).
std::unique_ptr<uint8_t[]> ReadWholeFile(const std::string& path, int64_t* length);

// Reads the whole file into `buffer` (kSmallFileMost bytes) when it is no longer than
// kSmallFileMost bytes and returns its size; 0 (nothing read) for a longer file or one that
// cannot be opened or read.
size_t ReadSmallFile(const std::string& path, uint8_t* buffer);
