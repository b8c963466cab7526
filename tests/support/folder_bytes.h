// The bytes the files of a folder hold on disk, each file counted once however many names (hard
// links) it has.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

inline uint64_t BytesOfFiles(const std::string& folder) {
    std::set<std::pair<dev_t, ino_t>> counted;
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (counted.emplace(info.st_dev, info.st_ino).second)
            bytes += static_cast<uint64_t>(info.st_size);
    }
    return bytes;
}
