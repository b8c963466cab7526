#include "platform/raw_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/descriptor_io.h"

CRawFile::~CRawFile() {
    Close();
}

bool CRawFile::Open(const std::string& path, bool exclusive) {
    Close();
    // Only regular files are opened. Opening a FIFO waits for a writer and opening a device may
    // act on it, so the type is checked before the open, the open itself never blocks, and the
    // type is checked again on the descriptor (the path may have been replaced in between).
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

uint32_t CRawFile::Read(void* buffer, uint32_t count) {
    if (fd_ < 0) return 0;
    return static_cast<uint32_t>(ReadBytes(fd_, static_cast<uint8_t*>(buffer), count));
}

int64_t CRawFile::Seek(int64_t distance, MoveMethod method) {
    if (fd_ < 0) return -1;
    int whence = method == MoveMethod::Begin     ? SEEK_SET
                 : method == MoveMethod::Current ? SEEK_CUR
                                                 : SEEK_END;
    off_t pos = ::lseek(fd_, static_cast<off_t>(distance), whence);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

size_t CRawFile::ReadAt(int64_t offset, void* buffer, size_t count) const {
    if (fd_ < 0 || offset < 0) return 0;
    auto* out = static_cast<char*>(buffer);
    if (count > 0 && count <= kReadAheadBytes / 2) {
        if (aheadLength_ > 0 && offset >= aheadOffset_ && count <= aheadLength_ &&
            static_cast<uint64_t>(offset - aheadOffset_) <= aheadLength_ - count) {
            std::memcpy(out, ahead_.get() + (offset - aheadOffset_), count);
            lastEnd_ = offset + static_cast<int64_t>(count);
            return count;
        }
        if (offset == lastEnd_) {
            // Reads through the file, as a tree walk makes over pages written in order: one
            // system call for many pages.
            if (!ahead_) ahead_ = std::make_unique<char[]>(kReadAheadBytes);
            aheadLength_ = ReadFromFile(offset, ahead_.get(), kReadAheadBytes);
            aheadOffset_ = offset;
            const size_t done = std::min(count, aheadLength_);
            std::memcpy(out, ahead_.get(), done);
            lastEnd_ = offset + static_cast<int64_t>(done);
            return done;
        }
    }
    const size_t done = ReadFromFile(offset, out, count);
    lastEnd_ = offset + static_cast<int64_t>(done);
    return done;
}

size_t CRawFile::ReadFromFile(int64_t offset, char* out, size_t count) const {
    return ReadBytesAt(fd_, offset, reinterpret_cast<uint8_t*>(out), count);
}

int64_t CRawFile::Size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

void CRawFile::Close() {
    aheadLength_ = 0;
    lastEnd_ = -1;
    if (fd_ >= 0) {
        ::close(fd_);  // closing releases the lock
        fd_ = -1;
    }
}
