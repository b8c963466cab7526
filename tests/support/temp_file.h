// A file holding given bytes in the private temporary folder, removed with the object. Each
// object of the process gets a name of its own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_folders.h"

class TempFile {
  public:
    explicit TempFile(const std::vector<uint8_t>& bytes, const std::string& stem = "file") {
        static int serial = 0;
        path = GetPrivateTempFolder() + stem + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(serial++) + ".edb";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::remove(path.c_str()); }

    std::string path;
};
