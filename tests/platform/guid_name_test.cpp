#include "platform/guid_name.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

TEST(GuidNameTest, RegistryFormOfARandomVersion4Guid) {
    // Braces, hyphens, upper-case hex; version 4 and the RFC 4122 variant.
    const std::regex form(
        R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string name = MakeGuidName();
        ASSERT_EQ(name.size(), 38u) << name;
        ASSERT_TRUE(std::regex_match(name, form)) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
