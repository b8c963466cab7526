/*
 * Checks that MakeGuidName gives a braced, upper-case, version 4 GUID string, and that 1000 calls
 * give 1000 different strings.
 */
#include "platform/guid_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}": upper-case hex, version 4, Y one of 8, 9, A, B.
bool IsRegistryFormV4(const std::string& text) {
    // In the pattern, '.' stands for any upper-case hex digit, 'y' for a variant digit, and every
    // other character must match exactly.
    const std::string shape = "{........-....-4...-y...-............}";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char want = shape[i];
        const char got = text[i];
        if (want == '.') {
            if (!IsUpperHex(got)) return false;
        } else if (want == 'y') {
            if (got != '8' && got != '9' && got != 'A' && got != 'B') return false;
        } else if (got != want) {
            return false;
        }
    }
    return true;
}

TEST(GuidNameTest, RegistryFormOfARandomVersion4Guid) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string name = MakeGuidName();
        ASSERT_EQ(name.size(), 38u) << name;
        ASSERT_TRUE(IsRegistryFormV4(name)) << name;
        seen.insert(name);
    }
    // The set drops duplicates, so any repeated name makes its size fall below 1000.
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
