// Fresh, empty test folders (mode 0700), removed with everything in them at the end of their
// objects; a FreshTmpdir also points TMPDIR at its folder meanwhile and then restores the TMPDIR
// it found (objects end in the reverse order of their making).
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

// The folder TMPDIR names, "/tmp" when it is unset or empty.
inline std::string TmpdirOrDefault() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

// A fresh, empty folder (MakeFreshFolder, in `parent`), removed with everything in it with the
// object; TMPDIR is left as it is. Throws when no folder can be made.
class FreshFolder {
  public:
    explicit FreshFolder(const std::string& stem = "vantor-test",
                         const std::string& parent = TmpdirOrDefault())
        : path_(MakeFreshFolder(parent, stem)) {
        if (path_.empty()) throw std::runtime_error("cannot make a test folder in " + parent);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    ~FreshFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);  // links inside are removed, never followed
    }

    // The folder, without a trailing '/'.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// A FreshFolder that TMPDIR points at for the life of the object.
class FreshTmpdir {
  public:
    FreshTmpdir() : oldTmpdir_(CurrentTmpdir()), folder_("vantor-test") {
        ::setenv("TMPDIR", folder_.Path().c_str(), 1);
    }
    FreshTmpdir(const FreshTmpdir&) = delete;
    FreshTmpdir& operator=(const FreshTmpdir&) = delete;
    ~FreshTmpdir() {
        if (oldTmpdir_) {
            ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    // The folder, without a trailing '/'.
    const std::string& Path() const { return folder_.Path(); }

    // The private temporary folder the code under test should derive from this TMPDIR.
    std::string ExpectedPrivateFolder() const {
        return Path() + "/vantorview-" + std::to_string(::getuid()) + "/";
    }

  private:
    static std::optional<std::string> CurrentTmpdir() {
        const char* tmpdir = std::getenv("TMPDIR");
        return tmpdir != nullptr ? std::optional<std::string>(tmpdir) : std::nullopt;
    }

    std::optional<std::string> oldTmpdir_;
    FreshFolder folder_;  // removed after TMPDIR is restored
};
