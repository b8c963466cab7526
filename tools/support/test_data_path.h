// The real reference corpora (ESE databases written by Microsoft's engine, real mail content) are
// never part of the project: tests and benchmarks find them through the environment variable
// VANTOR_TESTDATA, which names a folder holding ese/ and mail/.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

// The path of a corpus file ("ese/dissect-basic.edb", "mail/rtf/..."), or "" when
// VANTOR_TESTDATA is not set or the file does not exist there.
inline std::string TestDataFile(const std::string& relative) {
    const char* root = std::getenv("VANTOR_TESTDATA");
    if (root == nullptr || *root == '\0') return {};
    std::string path = std::string(root) + "/" + relative;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return path;
}

// The one message of a missing corpus file.
inline std::string TestDataSkipMessage(const std::string& relative) {
    return "real test data '" + relative +
           "' not available: set VANTOR_TESTDATA to a folder holding ese/ and mail/";
}
