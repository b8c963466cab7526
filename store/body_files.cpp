#include "store/body_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "store/edb_reader.h"

namespace {

// An open file descriptor, closed with the object.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Reads exactly `count` bytes from the start of the file; false on a short read.
bool ReadAll(int fd, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The size of a regular file open at `fd`, -1 for anything else.
int64_t RegularFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

}  // namespace

std::unique_ptr<uint8_t[]> ReadWholeFile(const std::string& path, int64_t* length) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return nullptr;
    const int64_t size = RegularFileSize(file.Get());
    *length = 0;
    if (size <= 0 || size > kWholeFileMost) return nullptr;
    auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (!ReadAll(file.Get(), buffer.get(), static_cast<size_t>(size))) return nullptr;
    *length = size;
    return buffer;
}

size_t ReadSmallFile(const std::string& path, uint8_t* buffer) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return 0;
    const int64_t size = RegularFileSize(file.Get());
    if (size <= 0 || size > static_cast<int64_t>(kSmallFileMost)) return 0;
    if (!ReadAll(file.Get(), buffer, static_cast<size_t>(size))) return 0;
    return static_cast<size_t>(size);
}

bool ContainsLzfuMagic(const uint8_t* data, size_t length) {
    if (data == nullptr || length < 5) return false;
    // Positions 0 .. length - 5.
    for (size_t p = 0; p + 4 < length; ++p)
        if (std::memcmp(data + p, "LZFu", 4) == 0) return true;
    return false;
}

std::string CEdbReader::SaveColumnToTempFile(const CColumnValue* value, const std::string& text,
                                             bool attachment, std::u16string_view ownerTable) {
    (void)value, (void)text, (void)attachment, (void)ownerTable;
    return {};
}

bool CEdbReader::WriteColumnValueToFile(const CColumnValue* value, const std::string& path,
                                        bool attachment, std::u16string_view ownerTable) {
    (void)value, (void)path, (void)attachment, (void)ownerTable;
    return false;
}

std::string CEdbReader::DecompressRtfToFile(const std::string& path) {
    return path;
}
