/*
 * Names and makes the per-user and per-process temporary folders and the application data temp
 * folder. GetPrivateTempFolder creates or accepts the per-user folder only when it passes the
 * privacy check, then keeps one mkdtemp folder per base in a mutex-guarded, process-wide map. An
 * atexit handler deletes those folders with DeleteFolderTree, but only in the process that
 * recorded them.
 */
#include "platform/temp_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/disk_folders.h"
#include "platform/private_folder.h"

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The process folders made so far, by per-user folder, and the process that made them (a forked
// child inherits the list but must not remove its parent's folders).
struct ProcessFolders {
    std::mutex lock;
    std::map<std::string, std::string> byBase;
    pid_t owner = 0;
};

ProcessFolders& Made() {
    static ProcessFolders* made = new ProcessFolders;  // outlives every static destructor
    return *made;
}

void RemoveProcessFolders() {
    ProcessFolders& made = Made();
    std::lock_guard<std::mutex> guard(made.lock);
    // A forked child that never asked for a folder still runs the inherited handler; this check
    // keeps it from deleting its parent's folders.
    if (made.owner != ::getpid()) return;
    for (const auto& [base, folder] : made.byBase) DeleteFolderTree(folder);
    made.byBase.clear();
}

}  // namespace

std::string PrivateTempFolderBase() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return WithSlash(base) + "vantorview-" + std::to_string(::getuid()) + "/";
}

std::string GetPrivateTempFolder() {
    const std::string base = PrivateTempFolderBase();
    const std::string baseFolder = base.substr(0, base.size() - 1);
    if (::mkdir(baseFolder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!IsPrivateFolder(baseFolder)) return {};

    ProcessFolders& made = Made();
    std::lock_guard<std::mutex> guard(made.lock);
    // The first call in a process registers the exit handler once. A forked child, whose pid
    // differs, drops the inherited entries and takes over the map instead of reusing its parent's
    // folders.
    if (made.owner != ::getpid()) {
        if (made.owner == 0) std::atexit(&RemoveProcessFolders);
        made.owner = ::getpid();
        made.byBase.clear();
    }
    auto it = made.byBase.find(base);
    // A recorded folder is reused only while it still passes the privacy check; otherwise a new
    // one is made and replaces it under the same base.
    if (it != made.byBase.end() && IsPrivateFolder(it->second.substr(0, it->second.size() - 1)))
        return it->second;
    std::string pattern = base + "process-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return made.byBase[base] = pattern + "/";
}

std::string RefusedFolderMessage(const std::string& folder) {
    if (folder.empty())
        return "private temporary folder refused: " + PrivateTempFolderBase() +
               " (it must be a folder of this user with mode 0700)";
    return "work folder refused: " + folder + " (it must be an absolute path)";
}

std::string GetAppDataTempFolder() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        base = data;
    } else {
        std::string home = HomeFolder();
        if (home.empty()) return {};
        base = WithSlash(home) + ".local/share";
    }
    std::string folder = WithSlash(base) + "Vantorview/Temp/";
    CreateFolderLevels(folder);
    return folder;
}
