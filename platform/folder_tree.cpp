/*
 * Builds folder paths level by level and tears folder trees down through directory descriptors.
 * CreateFolderLevels issues one mkdir per '/' found after the first character, plus one for the
 * whole path, and ignores every result. DeleteFolderTree opens the folder without following a
 * final link, empties it recursively with fstatat, openat and unlinkat relative to each open
 * descriptor, and only then removes the folder itself by path.
 */
#include "platform/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

bool CreateFolderLevels(const std::string& path) {
    if (path.find('/') == std::string::npos) return false;
    // Starting the search at 1 skips a leading '/', so "/a/b" makes "/a" and then "/a/b"; a
    // trailing '/' only repeats the last mkdir.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        ::mkdir(path.substr(0, pos).c_str(), 0700);
    }
    ::mkdir(path.c_str(), 0700);
    return true;
}

namespace {

// Empties the directory open as `dirFd`; every entry is removed relative to it, and
// subdirectories are opened with O_NOFOLLOW, so a symbolic link is only ever unlinked.
void EmptyDirectory(int dirFd, int depth) {
    // fdopendir takes over dirFd, so it is closed here on failure and by closedir otherwise.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode) && depth < 256) {
            int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) EmptyDirectory(sub, depth + 1);
            ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(dir), name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace

bool DeleteFolderTree(const std::string& path) {
    if (path.empty()) return false;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    EmptyDirectory(fd, 0);
    return ::rmdir(folder.c_str()) == 0;
}
