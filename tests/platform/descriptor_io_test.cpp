// Whole files read through descriptors: the bounds of the small-file and whole-file readers.
#include "platform/descriptor_io.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/bytes.h"
#include "tests/support/file_bytes.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

TEST(DescriptorIo, SmallAndWholeFiles) {
    FreshTmpdir tmp;
    static uint8_t buffer[kSmallFileMost];
    const std::string path = tmp.Path() + "/small";
    WriteFileBytes(path, Bytes(65536, 'a'));
    EXPECT_EQ(ReadSmallFile(path, buffer), 65536u);
    int64_t length = -1;
    EXPECT_NE(ReadWholeFile(path, &length), nullptr);
    EXPECT_EQ(length, 65536);
    buffer[0] = 'z';
    WriteFileBytes(path, Bytes(65537, 'a'));
    EXPECT_EQ(ReadSmallFile(path, buffer), 0u);
    EXPECT_EQ(buffer[0], 'z');  // nothing read
    WriteFileBytes(path, {});
    EXPECT_EQ(ReadWholeFile(path, &length), nullptr);
    EXPECT_EQ(length, 0);
    length = 7;
    EXPECT_EQ(ReadWholeFile(tmp.Path() + "/none", &length), nullptr);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(ReadSmallFile(tmp.Path() + "/none", buffer), 0u);
}

}  // namespace
