/*
 * Wraps POSIX descriptor I/O. Both read forms go through ReadRepeated, which retries after EINTR
 * and short reads and stops at end of file or on an error; WriteAllBytes loops the same way for
 * writes. The whole-file readers open read-only with close-on-exec. They accept only a regular
 * file of nonzero size within their limit and read it from offset 0 with positional reads.
 */
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Calls `readSome(done)`, one read into the buffer from byte `done` on, again after a short or
// interrupted read until `count` bytes are read, the file ends or a read fails.
template <typename ReadSome>
size_t ReadRepeated(size_t count, bool* failed, ReadSome readSome) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = readSome(done);
        // An interrupted read transferred nothing, so it is retried without counting.
        if (got < 0 && errno == EINTR) continue;
        // Only an error sets `*failed`; reaching the end of the file does not.
        if (got < 0 && failed != nullptr) *failed = true;
        // A return of 0 is the end of the file; the bytes read so far are returned.
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

}  // namespace

bool FileDescriptor::Close() {
    // `fd_` is cleared before closing, so a later Close or the destructor does not close the
    // number again. A descriptor that was never open counts as success.
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool WriteAllBytes(int fd, const uint8_t* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(fd, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure so the loop cannot spin forever.
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

size_t ReadBytes(int fd, uint8_t* buffer, size_t count, bool* failed) {
    // Reset first, so the flag reports only this call.
    if (failed != nullptr) *failed = false;
    return ReadRepeated(count, failed,
                        [&](size_t done) { return ::read(fd, buffer + done, count - done); });
}

size_t ReadBytesAt(int fd, int64_t offset, uint8_t* buffer, size_t count) {
    return ReadRepeated(count, nullptr, [&](size_t done) {
        // `offset + done` makes each retry continue where the last one stopped, without moving the
        // descriptor's own position.
        return ::pread(fd, buffer + done, count - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    });
}

bool ReadAllBytesAt(int fd, int64_t offset, uint8_t* buffer, size_t count) {
    return ReadBytesAt(fd, offset, buffer, count) == count;
}

int64_t RegularFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::unique_ptr<uint8_t[]> ReadWholeFile(const std::string& path, int64_t* length) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return nullptr;
    const int64_t size = RegularFileSize(file.Get());
    *length = 0;
    if (size <= 0 || size > kWholeFileMost) return nullptr;
    auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (!ReadAllBytesAt(file.Get(), 0, buffer.get(), static_cast<size_t>(size))) return nullptr;
    *length = size;
    return buffer;
}

size_t ReadSmallFile(const std::string& path, uint8_t* buffer) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return 0;
    const int64_t size = RegularFileSize(file.Get());
    // An empty file also returns 0, the same as a failure, and `buffer` is never written past
    // kSmallFileMost bytes.
    if (size <= 0 || size > static_cast<int64_t>(kSmallFileMost)) return 0;
    if (!ReadAllBytesAt(file.Get(), 0, buffer, static_cast<size_t>(size))) return 0;
    return static_cast<size_t>(size);
}
