#include "platform/disk_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/private_folder.h"
#include "platform/temp_folders.h"

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The non-empty components of a '/'-separated path, "." left out.
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

// A directory to start from and the components to take from there, one at a time.
struct Anchored {
    int fd = -1;
    std::vector<std::string> parts;
};

// Below the private folder: from that folder, which must still be private (private_folder.h).
// Elsewhere: from the folder holding the last component, opened as named (made first when
// `create`).
bool Anchor(const std::string& path, bool create, Anchored* out) {
    if (path.empty()) return false;
    const std::string base = PrivateTempFolderBase();  // ends with '/'
    if (!base.empty() && (path.starts_with(base) || path == base.substr(0, base.size() - 1))) {
        out->fd = OpenPrivateFolder(base);
        if (out->fd < 0) return false;
        out->parts = Components(std::string_view(path).substr(std::min(path.size(), base.size())));
        return true;
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string leaf = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    const std::string holder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : trimmed.substr(0, slash);
    if (create) {
        for (size_t pos = holder.find('/', 1); pos != std::string::npos;
             pos = holder.find('/', pos + 1))
            ::mkdir(holder.substr(0, pos).c_str(), 0700);
        ::mkdir(holder.c_str(), 0700);
    }
    out->fd = ::open(holder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out->fd < 0) return false;
    out->parts = Components(leaf);
    return true;
}

// Takes `count` components from the anchor (made when `create`), never following a link or
// "..". Consumes the anchor's descriptor; returns the last folder's, or -1.
int Descend(int fd, const std::vector<std::string>& parts, size_t count, bool create) {
    for (size_t i = 0; i < count && fd >= 0; ++i) {
        if (parts[i] == "..") {
            ::close(fd);
            return -1;
        }
        if (create) ::mkdirat(fd, parts[i].c_str(), 0700);
        const int next = ::openat(fd, parts[i].c_str(), kDirectoryFlags);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// Creates `leaf` in the folder open as `folderFd` only when nothing stands under that name: never
// an existing file, never through a symbolic link.
int OpenNewFileAt(int folderFd, const std::string& leaf, int access, mode_t mode) {
    return ::openat(folderFd, leaf.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
}

// The folder holding the last component of `path`, and that component's name.
int OpenHolder(const std::string& path, bool create, std::string* leaf) {
    Anchored anchored;
    if (!Anchor(path, create, &anchored)) return -1;
    if (anchored.parts.empty() || anchored.parts.back() == "..") {
        ::close(anchored.fd);
        return -1;
    }
    *leaf = anchored.parts.back();
    return Descend(anchored.fd, anchored.parts, anchored.parts.size() - 1, create);
}

// One folder on the way down from the removed folder.
struct Level {
    dev_t device;
    ino_t inode;
    std::string name;                      // its name in the folder above
    std::unordered_set<std::string> kept;  // entries that could not be removed
};

// Empties the folder open as `rootFd` (closed here). Only one descriptor is open at a time: a
// folder is entered by name without following links, and left through ".." after checking that
// ".." is the very folder it was entered from. False when something stays.
bool EmptyFolder(int rootFd) {
    std::vector<Level> levels;
    struct stat st {};
    if (::fstat(rootFd, &st) != 0) {
        ::close(rootFd);
        return false;
    }
    levels.push_back({st.st_dev, st.st_ino, std::string(), {}});
    int fd = rootFd;
    while (fd >= 0) {
        DIR* dir = ::fdopendir(::dup(fd));
        if (dir == nullptr) break;
        ::rewinddir(dir);  // the duplicate shares the position of the previous scan
        std::string child;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || levels.back().kept.count(name) != 0) continue;
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                child = name;
                break;
            }
            if (::unlinkat(fd, name.c_str(), 0) != 0) levels.back().kept.insert(name);
        }
        ::closedir(dir);
        if (!child.empty()) {
            const int next = ::openat(fd, child.c_str(), kDirectoryFlags);
            if (next < 0 || ::fstat(next, &st) != 0) {
                if (next >= 0) ::close(next);
                levels.back().kept.insert(child);
                continue;
            }
            ::close(fd);
            fd = next;
            levels.push_back({st.st_dev, st.st_ino, child, {}});
            continue;
        }
        // The folder is as empty as it gets: back up and remove it by name.
        if (levels.size() == 1) break;
        const Level done = std::move(levels.back());
        levels.pop_back();
        const int up = ::openat(fd, "..", kDirectoryFlags);
        ::close(fd);
        fd = up;
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != levels.back().device ||
            st.st_ino != levels.back().inode) {
            if (fd >= 0) ::close(fd);
            return false;  // the tree was moved meanwhile: stop
        }
        if (!done.kept.empty() || ::unlinkat(fd, done.name.c_str(), AT_REMOVEDIR) != 0)
            levels.back().kept.insert(done.name);
    }
    if (fd >= 0) ::close(fd);
    return levels.size() == 1 && levels.back().kept.empty();
}

}  // namespace

bool CreateFolderLevels(const std::string& path) {
    if (path.find('/') == std::string::npos) return false;
    Anchored anchored;
    if (!Anchor(path, true, &anchored)) return true;
    const int fd = Descend(anchored.fd, anchored.parts, anchored.parts.size(), true);
    if (fd >= 0) ::close(fd);
    return true;
}

bool DeleteFolderTree(const std::string& path) {
    std::string leaf;
    const int holder = OpenHolder(path, false, &leaf);
    if (holder < 0) return false;
    const int fd = ::openat(holder, leaf.c_str(), kDirectoryFlags);
    bool removed = false;
    if (fd >= 0 && EmptyFolder(fd)) removed = ::unlinkat(holder, leaf.c_str(), AT_REMOVEDIR) == 0;
    ::close(holder);
    return removed;
}

int CreateFreshFile(const std::string& path) {
    std::string leaf;
    const int holder = OpenHolder(path, true, &leaf);
    if (holder < 0) return -1;
    if (::unlinkat(holder, leaf.c_str(), 0) != 0 && errno != ENOENT) {
        ::close(holder);
        return -1;  // a folder, or not ours to remove
    }
    const int fd = OpenNewFileAt(holder, leaf, O_RDWR, 0600);
    ::close(holder);
    return fd;
}

int CreateNewFile(const std::string& path, mode_t mode) {
    std::string leaf;
    const int holder = OpenHolder(path, false, &leaf);
    if (holder < 0) return -1;
    const int fd = OpenNewFileAt(holder, leaf, O_WRONLY, mode);
    const int error = errno;
    ::close(holder);
    errno = error;
    return fd;
}

int OpenFolder(const std::string& path) {
    std::string leaf;
    const int holder = OpenHolder(path, false, &leaf);
    if (holder < 0) return -1;
    const int fd = ::openat(holder, leaf.c_str(), kDirectoryFlags);
    ::close(holder);
    return fd;
}

int CreateNewFileAt(int folderFd, const std::string& name) {
    if (folderFd < 0 || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    return OpenNewFileAt(folderFd, name, O_WRONLY, 0600);
}

bool RemoveFile(const std::string& path) {
    std::string leaf;
    const int holder = OpenHolder(path, false, &leaf);
    if (holder < 0) return false;
    const bool removed = ::unlinkat(holder, leaf.c_str(), 0) == 0;
    ::close(holder);
    return removed;
}
