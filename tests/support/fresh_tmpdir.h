// A fresh, empty folder that TMPDIR points at for the life of the object; the previous TMPDIR is
// restored and the folder removed with everything in it afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

class FreshTmpdir {
  public:
    FreshTmpdir() {
        if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
        std::string pattern = (oldTmpdir_ && !oldTmpdir_->empty() ? *oldTmpdir_ : "/tmp");
        pattern += "/vantor-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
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
