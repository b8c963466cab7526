#include "platform/temp_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/folder_tree.h"

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The folder exists (or was made) with mode 0700, is a real directory and belongs to us.
bool EnsurePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::string GetPrivateTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = WithSlash(tmp && *tmp ? tmp : "/tmp");
    std::string folder = base + "vantorview-" + std::to_string(::getuid());
    if (!EnsurePrivateFolder(folder)) return {};
    return folder + "/";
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
