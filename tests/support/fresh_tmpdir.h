// A fresh, empty folder (mode 0700) that TMPDIR points at for the life of the object; the previous
// TMPDIR is restored and the folder removed with everything in it afterwards. Objects end in the
// reverse order of their making (each restores the TMPDIR it found).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

// Makes a new, empty folder (mode 0700) in `parent`, named `stem`, "-", the process id, "-" and a
// random number; its path without a trailing '/', or "" when none could be made. The name holds
// digits only: random letters (as mkdtemp draws them) would now and then spell what a test looks
// for in a path, such as "EDB" or "STM".
inline std::string MakeFreshFolder(const std::string& parent, const std::string& stem) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = parent + "/" + stem + "-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(random() % 1000000000u);
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST) break;
    }
    return {};
}

class FreshTmpdir {
  public:
    FreshTmpdir() {
        if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
        const std::string parent = oldTmpdir_ && !oldTmpdir_->empty() ? *oldTmpdir_ : "/tmp";
        path_ = MakeFreshFolder(parent, "vantor-test");
        if (path_.empty()) throw std::runtime_error("cannot make a test folder in " + parent);
        ::setenv("TMPDIR", path_.c_str(), 1);
    }
    FreshTmpdir(const FreshTmpdir&) = delete;
    FreshTmpdir& operator=(const FreshTmpdir&) = delete;
    ~FreshTmpdir() {
        if (oldTmpdir_) {
            ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);  // links inside are removed, never followed
    }

    // The folder, without a trailing '/'.
    const std::string& Path() const { return path_; }

    // The private temporary folder the code under test should derive from this TMPDIR.
    std::string ExpectedPrivateFolder() const {
        return path_ + "/vantorview-" + std::to_string(::getuid()) + "/";
    }

  private:
    std::optional<std::string> oldTmpdir_;
    std::string path_;
};
