#include "platform/file_search.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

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

struct Match {
    std::string name;
    bool isFolder;
};

// One folder on the walk's stack: its subfolders still to search and its own matching entries,
// listed once the subfolders are done.
struct Frame {
    std::string folder;  // ends in '/'
    std::vector<std::string> subfolders;
    size_t nextSubfolder = 0;
    std::vector<Match> matches;
};

using FolderKey = std::pair<dev_t, ino_t>;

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

CFilePath CFileSearch::GetResult(size_t index) const {
    return index < results_.size() ? CFilePath(results_[index]) : CFilePath();
}

void CFileSearch::Report(int code) {
    if (callback_) callback_(this, code, context_);
}

size_t CFileSearch::FindFiles(const CFileSearchOptions& options) {
    stop_ = false;
    const std::set<dev_t> pseudoDevices = PseudoFileSystemDevices();
    std::set<FolderKey> visited;
    std::vector<Frame> stack;

    // Opens and reads one folder onto the stack; a folder already entered, or on a pseudo file
    // system, is left out. A folder that cannot be read is pushed empty.
    auto enter = [&](const std::string& folder, bool followLink) {
        Frame frame;
        frame.folder = folder;
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
        const int fd = ::open(folder.c_str(), flags);
        if (fd < 0) {
            // Not reachable as a folder: a link (never followed) or a folder gone meanwhile is
            // no folder to report; an unreadable one is reported, empty.
            if (errno == EACCES || errno == EPERM) stack.push_back(std::move(frame));
            return;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || pseudoDevices.count(info.st_dev) != 0 ||
            !visited.insert({info.st_dev, info.st_ino}).second) {
            ::close(fd);
            return;
        }
        DIR* dir = ::fdopendir(fd);
        if (dir == nullptr) {
            ::close(fd);
            stack.push_back(std::move(frame));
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
        stack.push_back(std::move(frame));
    };

    enter(AddBackslash(options.folder, true), true);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (!stop_ && top.nextSubfolder < top.subfolders.size()) {
            const std::string child = top.folder + top.subfolders[top.nextSubfolder++] + "/";
            enter(child, false);
            continue;
        }
        currentFolder_ = top.folder;
        Report(kFolderStarted);
        for (const Match& match : stack.back().matches) {
            if (stop_) break;
            results_.push_back(stack.back().folder + match.name + (match.isFolder ? "/" : ""));
            Report(kFileFound);
        }
        stack.pop_back();
    }
    return results_.size();
}
