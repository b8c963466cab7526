// Files read through descriptors: the bounds of the small-file and whole-file readers, and the
// reads at the descriptor's position that carry on after a short read.
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

TEST(DescriptorIo, ReadsAtThePositionCarryOnAfterShortReadsUpToTheEnd) {
    // A pipe whose writer sends two pieces apart: the first read returns the first piece alone.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    FileDescriptor readEnd(ends[0]);
    std::thread writer([writeEnd = ends[1]] {
        const uint8_t first[] = {'a', 'b', 'c'};
        const uint8_t second[] = {'d', 'e', 'f', 'g'};
        WriteAllBytes(writeEnd, first, sizeof first);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteAllBytes(writeEnd, second, sizeof second);
        ::close(writeEnd);
    });
    uint8_t buffer[16] = {};
    bool failed = true;
    EXPECT_EQ(ReadBytes(readEnd.Get(), buffer, 6, &failed), 6u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(buffer, buffer + 6), "abcdef");
    // The position moved past them; the end of the file is no failure.
    EXPECT_EQ(ReadBytes(readEnd.Get(), buffer, sizeof buffer, &failed), 1u);
    EXPECT_EQ(buffer[0], 'g');
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadBytes(readEnd.Get(), buffer, sizeof buffer, &failed), 0u);
    EXPECT_FALSE(failed);
    writer.join();

    // A descriptor not open for reading: nothing read, and the failure told.
    FreshTmpdir tmp;
    FileDescriptor writeOnly(::open((tmp.Path() + "/w").c_str(), O_WRONLY | O_CREAT, 0600));
    ASSERT_GE(writeOnly.Get(), 0);
    EXPECT_EQ(ReadBytes(writeOnly.Get(), buffer, 4, &failed), 0u);
    EXPECT_TRUE(failed);
}

}  // namespace
