// The real reference corpora (ESE databases written by Microsoft's engine, real mail content) are
// never part of the project: tests find them through the environment variable VANTOR_TESTDATA,
// which names a folder holding ese/ and mail/. Without it, the tests that need them are skipped.
#pragma once

#include <gtest/gtest.h>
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

// The one message of a skipped corpus test.
inline std::string TestDataSkipMessage(const std::string& relative) {
    return "real test data '" + relative +
           "' not available: set VANTOR_TESTDATA to a folder holding ese/ and mail/";
}

// In a test body (or SetUp): declares `var` as the path of the corpus file, or skips the test.
#define VANTOR_TEST_DATA_OR_SKIP(var, relative)                               \
    const std::string var = TestDataFile(relative);                           \
    if (var.empty()) GTEST_SKIP() << TestDataSkipMessage(relative)
