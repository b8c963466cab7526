// Tests that need the real reference corpora skip without them (see test_data_path.h).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/support/test_data_path.h"

// In a test body (or SetUp): declares `var` as the path of the corpus file, or skips the test.
#define VANTOR_TEST_DATA_OR_SKIP(var, relative)     \
    const std::string var = TestDataFile(relative); \
    if (var.empty()) GTEST_SKIP() << TestDataSkipMessage(relative)
