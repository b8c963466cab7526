#include "platform/file_search.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/mount_table.h"

namespace {

// While one folder is read, the callback hears from the finder after this many entries, so that
// a Stop reaches even a search inside a folder of hundreds of thousands of entries.
constexpr size_t kEntriesPerReadingReport = 4096;

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Folders whose descriptors the walk holds at once. A folder is opened relative to its parent's
// descriptor, so that no path longer than the system takes whole is ever handed to it; each
// folder on the walk's way down holds its descriptor while it has subfolders left to search.
// Beyond this many, the shallowest are closed and opened again by name from the nearest open
// folder above when the walk comes back to them: the descriptors stay few beside the process's
// limit (1,024 by default), whatever the depth.
constexpr size_t kMaxOpenFolders = 64;

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct Match {
    std::string name;
    bool isFolder;
};

using FolderKey = std::pair<dev_t, ino_t>;

// One folder on the walk's stack: its subfolders still to search and its own matching entries,
// listed once the subfolders are done.
struct Frame {
    std::string name;    // the name in its parent folder; the base folder's path for the base
    size_t pathEnd = 0;  // the length of its path, ending in '/'
    FolderKey key{};
    int fd = -1;  // held while subfolders are left (see kMaxOpenFolders)
    std::vector<std::string> subfolders;
    size_t nextSubfolder = 0;
    std::vector<Match> matches;
    size_t resultFolder = SIZE_MAX;  // its index in the finder's folder table, once it has one

    bool HasSubfoldersLeft() const { return nextSubfolder < subfolders.size(); }
};

// `name` with a '/' after it, in a string of no more room than that (appending to a copy would
// double its room, for every long name the results keep).
std::string NameWithSlash(const std::string& name) {
    std::string withSlash;
    withSlash.reserve(name.size() + 1);
    withSlash.append(name).push_back('/');
    return withSlash;
}

bool SameFolder(int fd, const FolderKey& key) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == key.first && info.st_ino == key.second;
}

// The folders from the base folder down to the one being searched, and the descriptors they
// hold. Closes every descriptor it holds when it ends.
class FolderStack {
  public:
    explicit FolderStack(std::string basePath) : basePath_(std::move(basePath)) {}
    FolderStack(const FolderStack&) = delete;
    FolderStack& operator=(const FolderStack&) = delete;
    ~FolderStack() {
        for (Frame& frame : frames_) Close(frame);
    }

    std::vector<Frame>& Frames() { return frames_; }
    const std::string& BasePath() const { return basePath_; }

    // Pushes a folder that was read; it holds `fd` (closed otherwise) while subfolders are left.
    void Push(Frame frame, int fd) {
        frames_.push_back(std::move(frame));
        if (frames_.back().HasSubfoldersLeft()) {
            Hold(frames_.size() - 1, fd);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }

    void Pop() {
        Close(frames_.back());
        frames_.pop_back();
        lowestOpen_ = std::min(lowestOpen_, frames_.size());
    }

    // The descriptor of folder `index`, opened again when it was closed: by name from the nearest
    // open folder above, each folder on the way checked to be the one entered before. -1 when
    // it cannot be reached again; the folders from there down are then given no more
    // subfolders.
    int Descriptor(size_t index) {
        if (frames_[index].fd >= 0) return frames_[index].fd;
        size_t from = index;
        while (from > 0 && frames_[from - 1].fd < 0) --from;
        int above = from > 0 ? frames_[from - 1].fd : -1;
        bool aboveHeld = true;
        for (size_t level = from; level <= index; ++level) {
            Frame& frame = frames_[level];
            const int fd = level == 0
                               ? ::open(basePath_.c_str(), kOpenFolderFlags)
                               : ::openat(above, frame.name.c_str(), kOpenFolderFlags | O_NOFOLLOW);
            if (!aboveHeld) ::close(above);
            if (fd < 0 || !SameFolder(fd, frame.key)) {
                if (fd >= 0) ::close(fd);
                for (size_t gone = level; gone <= index; ++gone) {
                    frames_[gone].nextSubfolder = frames_[gone].subfolders.size();
                    Close(frames_[gone]);
                }
                return -1;
            }
            aboveHeld = frame.HasSubfoldersLeft() || level == index;
            if (aboveHeld) Hold(level, fd, index);
            above = fd;
        }
        return frames_[index].fd;
    }

    // Closes the descriptor of folder `index` once no subfolder is left to open from it.
    void ReleaseIfDone(size_t index) {
        if (!frames_[index].HasSubfoldersLeft()) Close(frames_[index]);
    }

  private:
    // Gives folder `index` its descriptor, then closes the shallowest ones held beyond the
    // bound (never that of `keep`, nor of `index`).
    void Hold(size_t index, int fd, size_t keep = SIZE_MAX) {
        if (fd < 0) return;
        frames_[index].fd = fd;
        ++open_;
        lowestOpen_ = std::min(lowestOpen_, index);
        while (open_ > kMaxOpenFolders && lowestOpen_ < frames_.size()) {
            Frame& shallowest = frames_[lowestOpen_];
            if (shallowest.fd >= 0 && lowestOpen_ != index && lowestOpen_ != keep) {
                Close(shallowest);
            } else if (shallowest.fd < 0) {
                ++lowestOpen_;
            } else {
                break;
            }
        }
    }

    void Close(Frame& frame) {
        if (frame.fd < 0) return;
        ::close(frame.fd);
        frame.fd = -1;
        --open_;
    }

    std::string basePath_;
    std::vector<Frame> frames_;
    size_t open_ = 0;        // descriptors held
    size_t lowestOpen_ = 0;  // the folders before this index hold none
};

}  // namespace

std::string AddBackslash(const std::string& path, bool useForwardSlash) {
    if (path.empty() || path.back() == '\\' || path.back() == '/') return path;
    return path + (useForwardSlash ? '/' : '\\');
}

bool MaskMatches(const std::string& mask, const std::string& name) {
    if (mask == "*.*") return true;
    // Greedy matching with one back-up point: the last '*' seen and where its run ended.
    size_t m = 0;
    size_t n = 0;
    size_t starAt = std::string::npos;
    size_t runEnd = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starAt = m++;
            runEnd = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starAt != std::string::npos) {
            m = starAt + 1;
            n = ++runEnd;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

void CFileSearchOptions::Reset() {
    folder.clear();
    mask = "*.*";
    searchSubfolders = false;
}

void CFilePath::SetPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    folder_ = path.substr(0, nameStart);
    const std::string fileName = path.substr(nameStart);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot + 1 == fileName.size()) {
        name_ = fileName;
        extension_.clear();
    } else {
        name_ = fileName.substr(0, dot);
        extension_ = fileName.substr(dot + 1);
    }
}

std::string CFilePath::GetPath() const {
    std::string path = folder_ + name_;
    if (!extension_.empty()) path += "." + extension_;
    return path;
}

void CFileSearch::SetCallback(FileSearchCallback callback, void* context) {
    callback_ = callback;
    context_ = context;
}

void CFileSearch::ClearResults() {
    results_.clear();
    folders_.clear();
}

CFilePath CFileSearch::GetResult(size_t index) const {
    return index < results_.size() ? CFilePath(PathOf(results_[index])) : CFilePath();
}

std::string CFileSearch::PathOf(const Result& result) const {
    size_t length = result.name.size();
    for (size_t folder = result.folder; folder != kNoParent; folder = folders_[folder].parent)
        length += folders_[folder].name.size();
    // Filled from its end: the result's name, then each folder's up to the base folder's.
    std::string path(length, '\0');
    size_t end = length - result.name.size();
    std::copy(result.name.begin(), result.name.end(),
              path.begin() + static_cast<std::ptrdiff_t>(end));
    for (size_t folder = result.folder; folder != kNoParent; folder = folders_[folder].parent) {
        const std::string& name = folders_[folder].name;
        end -= name.size();
        std::copy(name.begin(), name.end(), path.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return path;
}

void CFileSearch::Report(int code) {
    if (callback_) callback_(this, code, context_);
}

size_t CFileSearch::FindFiles(const CFileSearchOptions& options) {
    stop_ = false;
    const std::set<dev_t> pseudoDevices = PseudoFileSystemDevices();
    std::set<FolderKey> visited;
    FolderStack stack(AddBackslash(options.folder, true));
    std::vector<Frame>& frames = stack.Frames();
    // The path of the folder on top of the stack, or of the one being entered.
    std::string path = stack.BasePath();

    // The index in the folder table of the folder at `level` on the stack: the folders from
    // there up to the nearest one already in the table are entered on first need, so the table
    // holds only folders with results and those above them.
    auto resultFolderOf = [&](size_t level) {
        size_t first = level + 1;
        while (first > 0 && frames[first - 1].resultFolder == SIZE_MAX) --first;
        for (size_t entering = first; entering <= level; ++entering) {
            if (entering == 0) {
                folders_.push_back({kNoParent, frames[0].name});
            } else {
                folders_.push_back(
                    {frames[entering - 1].resultFolder, NameWithSlash(frames[entering].name)});
            }
            frames[entering].resultFolder = folders_.size() - 1;
        }
        return frames[level].resultFolder;
    };

    // Reads the folder just opened as `fd` (its opening failed with `openError` when negative)
    // onto the stack; a folder already entered, or on a pseudo file system, is left out. A
    // folder that cannot be read is pushed empty.
    auto enter = [&](int fd, int openError, std::string name) {
        Frame frame;
        frame.name = std::move(name);
        frame.pathEnd = path.size();
        if (fd < 0) {
            // Not reachable as a folder: a link (never followed) or a folder gone meanwhile is
            // no folder to report; an unreadable one is reported, empty.
            if (openError == EACCES || openError == EPERM) stack.Push(std::move(frame), -1);
            return;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || pseudoDevices.count(info.st_dev) != 0 ||
            !visited.insert({info.st_dev, info.st_ino}).second) {
            ::close(fd);
            return;
        }
        frame.key = {info.st_dev, info.st_ino};
        // The listing reads through a descriptor of its own: the folder's stays open to open
        // its subfolders.
        const int listFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (dir == nullptr) {
            if (listFd >= 0) ::close(listFd);
            ::close(fd);
            stack.Push(std::move(frame), -1);
            return;
        }
        size_t entries = 0;
        while (!stop_) {
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            if (IsDotEntry(entry->d_name)) continue;
            if (++entries % kEntriesPerReadingReport == 0) Report(kFolderReading);
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat entryInfo {};
                if (::fstatat(fd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(entryInfo.st_mode)   ? DT_DIR
                       : S_ISLNK(entryInfo.st_mode) ? DT_LNK
                                                    : DT_REG;
            }
            if (type == DT_DIR && options.searchSubfolders)
                frame.subfolders.emplace_back(entry->d_name);
            if (!MaskMatches(options.mask, entry->d_name)) continue;
            bool isFolder = type == DT_DIR;
            if (type == DT_LNK) {
                // A link is listed as what it points at (a dangling one as a file).
                struct stat target {};
                isFolder = ::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
            frame.matches.push_back({entry->d_name, isFolder});
        }
        ::closedir(dir);
        stack.Push(std::move(frame), fd);
    };

    {
        // The base folder is taken as named, through a link too.
        const int fd = ::open(path.c_str(), kOpenFolderFlags);
        enter(fd, errno, path);
    }
    while (!frames.empty()) {
        const size_t top = frames.size() - 1;
        path.resize(frames[top].pathEnd);
        if (!stop_ && frames[top].HasSubfoldersLeft()) {
            const int parent = stack.Descriptor(top);
            if (parent < 0) continue;
            std::string name = std::move(frames[top].subfolders[frames[top].nextSubfolder++]);
            const int fd = ::openat(parent, name.c_str(), kOpenFolderFlags | O_NOFOLLOW);
            const int openError = errno;
            stack.ReleaseIfDone(top);
            path += name;
            path += '/';
            enter(fd, openError, std::move(name));
            continue;
        }
        currentFolder_ = path;
        Report(kFolderStarted);
        for (Match& match : frames[top].matches) {
            if (stop_) break;
            results_.push_back({resultFolderOf(top), match.isFolder ? NameWithSlash(match.name)
                                                                    : std::move(match.name)});
            Report(kFileFound);
        }
        stack.Pop();
    }
    return results_.size();
}
