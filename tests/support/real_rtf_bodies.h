// The real compressed RTF bodies of the mail corpus (mail/rtf/*.bin, found through
// VANTOR_TESTDATA), for tools and seed writers that link no test framework.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tools/support/test_data_path.h"

struct RealRtfBody {
    std::string name;  // the file's name without ".bin"
    Bytes value;       // the stored value: its 16-byte header, then the stream
};

// The bodies in name order; empty without the corpus.
inline std::vector<RealRtfBody> RealRtfBodies() {
    std::vector<RealRtfBody> bodies;
    const std::string folder = TestDataFile("mail/rtf");
    if (folder.empty()) return bodies;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".bin") continue;
        bodies.push_back({entry.path().stem().string(), ReadFileBytes(entry.path().string())});
    }
    std::sort(bodies.begin(), bodies.end(),
              [](const RealRtfBody& a, const RealRtfBody& b) { return a.name < b.name; });
    return bodies;
}
