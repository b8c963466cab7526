/*
 * Opens a folder without following a final link, and keeps the descriptor only when fstat on it
 * shows a directory owned by the real user id with permission bits exactly 0700. IsPrivateFolder
 * runs the same check and closes the descriptor.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenPrivateFolder(const std::string& path) {
    std::string named = path;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    if (named.empty()) return -1;
    // Without a trailing '/', O_NOFOLLOW refuses a link as the last component.
    const int fd = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 07777) != 0700) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsPrivateFolder(const std::string& path) {
    const int fd = OpenPrivateFolder(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
