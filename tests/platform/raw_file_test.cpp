#include "platform/raw_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tools/support/fresh_tmpdir.h"

namespace {

class RawFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        content_.resize(10000);
        for (size_t i = 0; i < content_.size(); ++i)
            content_[i] = static_cast<uint8_t>(i * 7 % 251);
        path_ = WriteFile("data.edb", content_);
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = tmp_.Path() + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Whether a fresh process can open the file with the exclusive lock.
    static bool OtherProcessCanOpen(const std::string& path) {
        pid_t pid = ::fork();
        if (pid == 0) {
            CRawFile file;
            ::_exit(file.Open(path) ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    FreshTmpdir tmp_;
    std::vector<uint8_t> content_;
    std::string path_;
};

TEST_F(RawFileTest, ReadsSeeksAndReadsAtOffsets) {
    CRawFile file;
    ASSERT_TRUE(file.Open(path_));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10000);

    std::vector<uint8_t> buf(200);
    ASSERT_EQ(file.Read(buf.data(), 100), 100u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 100, content_.begin()));
    EXPECT_EQ(file.Seek(0, CRawFile::MoveMethod::Current), 100);

    EXPECT_EQ(file.Seek(5000, CRawFile::MoveMethod::Begin), 5000);
    EXPECT_EQ(file.Seek(-1000, CRawFile::MoveMethod::Current), 4000);
    ASSERT_EQ(file.Read(buf.data(), 10), 10u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, content_.begin() + 4000));

    // ReadAt leaves the position alone and stops at the end of the file.
    ASSERT_EQ(file.ReadAt(9990, buf.data(), 200), 10u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, content_.begin() + 9990));
    EXPECT_EQ(file.Seek(0, CRawFile::MoveMethod::Current), 4010);
    EXPECT_EQ(file.ReadAt(10000, buf.data(), 1), 0u);
    EXPECT_EQ(file.ReadAt(-1, buf.data(), 1), 0u);

    // A short read at the end, then nothing.
    EXPECT_EQ(file.Seek(-10, CRawFile::MoveMethod::End), 9990);
    EXPECT_EQ(file.Read(buf.data(), 200), 10u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, content_.begin() + 9990));
    EXPECT_EQ(file.Read(buf.data(), 200), 0u);

    // Before the start is a failure; past the end is a valid position.
    EXPECT_EQ(file.Seek(-1, CRawFile::MoveMethod::Begin), -1);
    EXPECT_EQ(file.Seek(20000, CRawFile::MoveMethod::Begin), 20000);
}

TEST_F(RawFileTest, ClosedFileRefusesEveryOperation) {
    CRawFile file;
    uint8_t byte = 0;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.Seek(0, CRawFile::MoveMethod::Begin), -1);
    EXPECT_EQ(file.ReadAt(0, &byte, 1), 0u);

    ASSERT_TRUE(file.Open(path_));
    file.Close();
    file.Close();  // twice is harmless
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST_F(RawFileTest, ExclusiveOpenIsRefusedWhileAnotherHoldsTheFile) {
    CRawFile first;
    ASSERT_TRUE(first.Open(path_));

    CRawFile second;  // another open file description in this process
    EXPECT_FALSE(second.Open(path_));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(OtherProcessCanOpen(path_));

    first.Close();
    EXPECT_TRUE(OtherProcessCanOpen(path_));
    EXPECT_TRUE(second.Open(path_));
    EXPECT_FALSE(first.Open(path_));
}

TEST_F(RawFileTest, LockIsReleasedByDestructionAndByOpeningAnotherFile) {
    std::string other = WriteFile("other.edb", {1, 2, 3});
    {
        CRawFile scoped;
        ASSERT_TRUE(scoped.Open(path_));
    }
    CRawFile holder;
    ASSERT_TRUE(holder.Open(path_));
    ASSERT_TRUE(holder.Open(other));  // drops the first file and its lock
    EXPECT_EQ(holder.Size(), 3);
    CRawFile probe;
    EXPECT_TRUE(probe.Open(path_));
    CRawFile probeOther;
    EXPECT_FALSE(probeOther.Open(other));

    // A failed open also drops the file held before.
    ASSERT_FALSE(holder.Open(tmp_.Path() + "/missing.edb"));
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_TRUE(probeOther.Open(other));
}

TEST_F(RawFileTest, OnlyRegularFilesOpenAndNothingBlocks) {
    ASSERT_EQ(::mkdir((tmp_.Path() + "/folder.edb").c_str(), 0700), 0);
    // A FIFO without a writer: a plain open would wait for ever.
    ASSERT_EQ(::mkfifo((tmp_.Path() + "/fifo.edb").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((tmp_.Path() + "/fifo.edb").c_str(), (tmp_.Path() + "/link.edb").c_str()),
              0);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"folder", tmp_.Path() + "/folder.edb"},
        {"FIFO", tmp_.Path() + "/fifo.edb"},
        {"link to a FIFO", tmp_.Path() + "/link.edb"},
        {"character device", "/dev/null"},
        {"missing file", tmp_.Path() + "/missing.edb"},
        {"missing folder", tmp_.Path() + "/no/such/folder/x.edb"},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool exclusive : {true, false}) {
            CRawFile file;
            EXPECT_FALSE(file.Open(c.path, exclusive));
            EXPECT_FALSE(file.IsOpen());
        }
    }

    // A link to a regular file opens it, and reads block as usual afterwards.
    ASSERT_EQ(::symlink(path_.c_str(), (tmp_.Path() + "/data-link.edb").c_str()), 0);
    CRawFile linked;
    ASSERT_TRUE(linked.Open(tmp_.Path() + "/data-link.edb"));
    uint8_t byte = 0;
    EXPECT_EQ(linked.ReadAt(3, &byte, 1), 1u);
    EXPECT_EQ(byte, content_[3]);
}

// Reads in every pattern a walk makes (through the file in steps of a page, across the ends
// of what was read ahead, back, far away, past the end, larger than a read-ahead) give the
// file's bytes; a file opened anew by the same object is read afresh.
TEST_F(RawFileTest, ReadsThroughTheFileGiveItsBytesWhateverWasReadAhead) {
    const size_t size = 3 * CRawFile::kReadAheadBytes + 123;
    std::vector<uint8_t> big(size);
    for (size_t i = 0; i < size; ++i) big[i] = static_cast<uint8_t>((i * 131 + i / 977) % 253);
    std::vector<uint8_t> other(big.rbegin(), big.rend());
    const std::string first = WriteFile("first.edb", big);
    const std::string second = WriteFile("second.edb", other);

    CRawFile file;
    ASSERT_TRUE(file.Open(first));
    std::vector<uint8_t> buf(CRawFile::kReadAheadBytes + 1);
    auto check = [&](int64_t offset, size_t count, const std::vector<uint8_t>& expected) {
        const size_t wanted = offset >= static_cast<int64_t>(expected.size())
                                  ? 0
                                  : std::min(count, expected.size() - static_cast<size_t>(offset));
        ASSERT_EQ(file.ReadAt(offset, buf.data(), count), wanted) << offset << "+" << count;
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(wanted),
                               expected.begin() + offset))
            << offset << "+" << count;
    };
    for (const size_t step : {size_t{4096}, size_t{1000}, size_t{32768}}) {
        for (int64_t offset = 0; offset < static_cast<int64_t>(size); offset += step)
            check(offset, step, big);
    }
    const struct {
        int64_t offset;
        size_t count;
    } reads[] = {{100, 10},
                 {90, 10},  // back
                 {static_cast<int64_t>(size) - 50, 4096},
                 {static_cast<int64_t>(size) - 50 + 4096, 10},  // past the end after a short read
                 {7, CRawFile::kReadAheadBytes / 2},
                 {7 + CRawFile::kReadAheadBytes / 2, CRawFile::kReadAheadBytes / 2},
                 {3, CRawFile::kReadAheadBytes + 1},
                 {3 + CRawFile::kReadAheadBytes + 1, 4096},
                 {static_cast<int64_t>(size), 1}};
    for (const auto& read : reads) check(read.offset, read.count, big);

    // Read ahead from 4096 in the first file; a read one byte longer than what was read ahead.
    check(0, 4096, big);
    check(4096, 4096, big);
    check(4096 + static_cast<int64_t>(CRawFile::kReadAheadBytes) - 10, 11, big);
    // Read ahead again, then the same reads in the second file.
    check(0, 4096, big);
    check(4096, 4096, big);
    ASSERT_TRUE(file.Open(second));
    check(8192, 4096, other);
    check(12288, 4096, other);
    file.Close();
    EXPECT_EQ(file.ReadAt(12288, buf.data(), 4096), 0u);
}

}  // namespace
