// The folder a seed writer fills: named by its one argument, emptied and made afresh.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// Empties and makes the folder of `argv[1]` in `folder`; false, with a message on stderr naming
// `writer`, on a wrong argument count or a folder that cannot be made.
inline bool MakeSeedFolder(int argc, char** argv, const char* writer,
                           std::filesystem::path* folder) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", writer);
        return false;
    }
    *folder = argv[1];
    std::error_code error;
    std::filesystem::remove_all(*folder, error);
    std::filesystem::create_directories(*folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", argv[1], error.message().c_str());
        return false;
    }
    return true;
}
