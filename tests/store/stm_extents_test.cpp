// MIME content copied out of the streaming file by an item's extent list.
#include "store/stm_extents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "store/edb_reader.h"
#include "tests/support/bytes.h"
#include "tests/support/file_bytes.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

// Little-endian, lowest byte first; a negative value goes through uint64_t as two's complement, so
// -1 gives eight 0xFF bytes.
Bytes Le64(int64_t value) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return out;
}

// Fields in the order ExtentList writes them: length first, then offset.
struct Extent {
    int64_t length;
    int64_t offset;
};

// A 24-byte header of total, count and a zero word, then 24 bytes per extent: length, offset,
// zero. Count is written as given, not taken from extents.size(), so a case can claim more extents
// than the list holds; one extent makes a 48-byte list.
Bytes ExtentList(int64_t total, int64_t count, const std::vector<Extent>& extents) {
    Bytes out = Le64(total) + Le64(count) + Le64(0);
    for (const Extent& e : extents)
        for (const int64_t field : {e.length, e.offset, int64_t{0}}) {
            const Bytes bytes = Le64(field);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    return out;
}

// Byte i of the streaming file.
uint8_t StmByte(int64_t i) {
    // The byte depends on i and on i / 256, so neighbouring offsets differ and the pattern shifts
    // every 256 bytes; a copy from a wrong offset shows up as a mismatch.
    return static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
}

Bytes StmRange(int64_t offset, int64_t length) {
    Bytes out;
    for (int64_t i = offset; i < offset + length; ++i) out.push_back(StmByte(i));
    return out;
}

// The streaming file written in SetUp is 200,000 bytes of the StmByte pattern.
constexpr int64_t kStmSize = 200000;

class StmExtents : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string stmPath = tmp.Path() + "/mail.stm";
        WriteFileBytes(stmPath, StmRange(0, kStmSize));
        ASSERT_TRUE(stm.Open(stmPath, false));
    }
    // The content built from a list, or "<refused>".
    Bytes Build(const Bytes& list) {
        const std::string listPath = tmp.Path() + "/list.eml";
        WriteFileBytes(listPath, list);
        // An empty path counts as refused; any other path must lie in the decoder's work folder
        // and end in ".mht", and its file's bytes are returned.
        const std::string mht = reader.BuildMhtFromStmExtents(listPath, stm);
        if (mht.empty()) return Narrow("<refused>");
        EXPECT_EQ(mht.substr(0, reader.decoder.GetWorkFolder().size()),
                  reader.decoder.GetWorkFolder());
        EXPECT_EQ(mht.substr(mht.size() - 4), ".mht");
        return ReadFileBytes(mht);
    }

    FreshTmpdir tmp;
    CEdbReader reader{tmp.Path() + "/"};
    CRawFile stm;
};

// Each case also says how many pieces of the list were passed over as damaged: a refused list
// is one, as is each extent skipped or not held (whole) by the streaming file.
TEST_F(StmExtents, ListsAcceptedClippedAndRefused) {
    // kMax makes offset plus length, or total plus count, overflow int64_t.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const Bytes refused = Narrow("<refused>");
    struct Case {
        const char* what;
        Bytes list;
        Bytes expected;
        uint64_t damaged;
    };
    // The expectations show a list refused when it is not exactly 24 bytes plus 24 per counted
    // extent, when total or count is zero or negative, or when total plus count is not below the
    // file size (kStmSize - 1 with count 1 reaches it). An extent's length uses up the total even
    // when it is skipped, so after {20, kStmSize} only 10 bytes of the next extent fit in a total
    // of 30, and after {kMax, kMax} nothing does.
    const Case cases[] = {
        {"one extent", ExtentList(100, 1, {{100, 5}}), StmRange(5, 100), 0},
        {"out of order and apart", ExtentList(30, 3, {{10, 5000}, {10, 100}, {10, 90000}}),
         StmRange(5000, 10) + StmRange(100, 10) + StmRange(90000, 10), 0},
        {"the last extent clipped to the total", ExtentList(100, 2, {{70, 0}, {50, 1000}}),
         StmRange(0, 70) + StmRange(1000, 30), 0},
        {"extents that end early", ExtentList(100, 1, {{40, 0}}), StmRange(0, 40), 0},
        {"chunks and a remainder", ExtentList(131077, 1, {{131077, 3}}), StmRange(3, 131077), 0},
        {"ending at the end of the file", ExtentList(10, 1, {{10, kStmSize - 10}}),
         StmRange(kStmSize - 10, 10), 0},
        {"one byte beyond the end: a gap", ExtentList(20, 2, {{10, kStmSize - 9}, {10, 0}}),
         StmRange(0, 10), 1},
        {"a negative length is skipped and not counted",
         ExtentList(20, 3, {{-1000, 0}, {10, 50}, {10, 70}}), StmRange(50, 10) + StmRange(70, 10),
         1},
        {"a negative offset is skipped", ExtentList(20, 2, {{10, -5}, {10, 70}}), StmRange(70, 10),
         1},
        {"an offset and length that overflow: skipped, counted",
         ExtentList(30, 2, {{kMax, kMax}, {10, 70}}), Bytes{}, 1},
        {"an extent beyond the file counts toward the total",
         ExtentList(30, 2, {{20, kStmSize}, {50, 70}}), StmRange(70, 10), 1},
        {"23 bytes", Bytes(23, 1), refused, 1},
        {"a trailing byte", ExtentList(100, 1, {{100, 5}}) + B({0}), refused, 1},
        {"a count the file does not hold", ExtentList(100, 2, {{100, 5}}), refused, 1},
        {"total 0", ExtentList(0, 1, {{100, 5}}), refused, 1},
        {"a negative total", ExtentList(-1, 1, {{100, 5}}), refused, 1},
        {"count 0", ExtentList(100, 0, {}), refused, 1},
        {"a negative count", ExtentList(100, -1, {{100, 5}}), refused, 1},
        {"a total as large as the file", ExtentList(kStmSize, 1, {{100, 5}}), refused, 1},
        {"total and count reach the file size", ExtentList(kStmSize - 1, 1, {{100, 5}}), refused,
         1},
        {"total and count overflow", ExtentList(kMax, 1, {{100, 5}}), refused, 1},
        {"a count whose list size overflows", ExtentList(100, kMax / 24, {{100, 5}}), refused, 1},
    };
    for (const Case& c : cases) {
        // Damage is measured as the difference of the value counter before and after each case,
        // since the counter keeps growing across cases.
        const uint64_t before = reader.decoder.Damage().Of(DamageKind::kValue);
        EXPECT_EQ(Build(c.list), c.expected) << c.what;
        EXPECT_EQ(reader.decoder.Damage().Of(DamageKind::kValue) - before, c.damaged) << c.what;
    }
    // No case, refused or clipped, may count page or record damage.
    EXPECT_EQ(reader.decoder.Damage().Of(DamageKind::kPage), 0u);
    EXPECT_EQ(reader.decoder.Damage().Of(DamageKind::kRecord), 0u);
}

// A closed streaming file, a list file that does not exist and a work folder that cannot be made
// each give "".
TEST_F(StmExtents, NoStreamingFileOrNoOutputGivesNoPath) {
    const std::string listPath = tmp.Path() + "/list.eml";
    WriteFileBytes(listPath, ExtentList(100, 1, {{100, 5}}));
    CRawFile closed;
    EXPECT_EQ(reader.BuildMhtFromStmExtents(listPath, closed), "");
    EXPECT_EQ(reader.BuildMhtFromStmExtents(tmp.Path() + "/none.eml", stm), "");
    // A work folder that cannot be made.
    WriteFileBytes(tmp.Path() + "/plain", {1});
    // "plain" is a regular file, so a folder below it cannot be created.
    reader.decoder.workFolder = tmp.Path() + "/plain/work/";
    EXPECT_EQ(reader.BuildMhtFromStmExtents(listPath, stm), "");
}

TEST_F(StmExtents, CopyRangeAppendsOnlyWhatItRead) {
    const std::string path = tmp.Path() + "/out.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    CStmRangeCopier copier(stm, fd);
    // The return is the byte count appended: a range past the end of the file, as (kStmSize - 1,
    // 2), appends nothing and gives 0, which is why it is absent from the expected file.
    EXPECT_EQ(copier.CopyStmRange(10, 5), 5);
    EXPECT_EQ(copier.CopyStmRange(kStmSize, 0), 0);
    EXPECT_EQ(copier.CopyStmRange(kStmSize - 1, 2), 0);
    EXPECT_EQ(copier.CopyStmRange(kStmSize - 1, 1), 1);
    // Ranges that fill the buffer more than once, starting where it is not empty.
    EXPECT_EQ(copier.CopyStmRange(100, 2 * kStmCopyChunk + 7), 2 * kStmCopyChunk + 7);
    EXPECT_EQ(copier.CopyStmRange(3, 2), 2);
    // Finish writes out what is still buffered; the file is read only after it.
    EXPECT_TRUE(copier.Finish());
    ::close(fd);
    EXPECT_EQ(ReadFileBytes(path), StmRange(10, 5) + StmRange(kStmSize - 1, 1) +
                                       StmRange(100, 2 * kStmCopyChunk + 7) + StmRange(3, 2));

    // A descriptor that cannot be written: the failure comes with the first buffer written.
    CStmRangeCopier unwritable(stm, -1);
    // Ten bytes stay in the buffer, so no write is tried yet and the count is reported; the bad
    // descriptor only shows at Finish.
    EXPECT_EQ(unwritable.CopyStmRange(0, 10), 10);
    EXPECT_FALSE(unwritable.Finish());
    CStmRangeCopier unwritableLong(stm, -1);
    // A range over one chunk forces a write, so -1 comes at once and stays for later calls.
    EXPECT_EQ(unwritableLong.CopyStmRange(0, kStmCopyChunk + 1), -1);
    EXPECT_EQ(unwritableLong.CopyStmRange(0, 1), -1);
}

// Counts the calls of the progress callback and asks to stop from call `stopAt` on (never when
// 0), noting how much of the output file was written by then.
struct StopProbe {
    std::string workFolder;
    int stopAt = 0;
    int calls = 0;
    int64_t writtenAtStop = -1;

    // Returns true, asking to stop, at call stopAt and every call after it; with stopAt 0 it never
    // stops. Only at call stopAt does it sum the sizes of the ".mht" files in the work folder.
    static bool Check(void* context) {
        auto* self = static_cast<StopProbe*>(context);
        if (++self->calls != self->stopAt) return self->stopAt != 0 && self->calls > self->stopAt;
        self->writtenAtStop = 0;
        for (const auto& entry : std::filesystem::directory_iterator(self->workFolder))
            if (entry.path().extension() == ".mht")
                self->writtenAtStop += static_cast<int64_t>(entry.file_size());
        return true;
    }
};

TEST_F(StmExtents, AStopEndsALongCopyAndLeavesNoFile) {
    // A streaming file of 3 MiB.
    constexpr int64_t kBigStm = 3 << 20;
    const std::string stmPath = tmp.Path() + "/big.stm";
    WriteFileBytes(stmPath, StmRange(0, kBigStm));
    ASSERT_TRUE(stm.Open(stmPath, false));
    constexpr int64_t kOneByteExtents = 10000;
    std::vector<Extent> oneByteExtents;
    // One-byte extents at the even offsets 0, 2, ... 19998.
    for (int64_t i = 0; i < kOneByteExtents; ++i) oneByteExtents.push_back({1, 2 * i});
    Bytes everySecondByte;
    for (int64_t i = 0; i < kOneByteExtents; ++i) everySecondByte.push_back(StmByte(2 * i));

    struct Case {
        const char* what;
        Bytes list;
        Bytes content;
        int stopAt;
        int64_t writtenAtStop;  // the buffers written before the stop
    };
    // The long extent stops at the fifth check with four chunks already written, so the check
    // comes with each buffer; the one-byte extents stop at the third check with nothing written
    // yet, their bytes still in the buffer.
    const Case cases[] = {
        {"one long extent", ExtentList(2 << 20, 1, {{2 << 20, 7}}), StmRange(7, 2 << 20), 5,
         4 * kStmCopyChunk},
        {"many one-byte extents", ExtentList(kOneByteExtents, kOneByteExtents, oneByteExtents),
         everySecondByte, 3, 0},
    };
    const std::string listPath = tmp.Path() + "/list.eml";
    const std::string workFolder = reader.decoder.GetWorkFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(listPath, c.list);
        StopProbe probe{workFolder, c.stopAt};
        reader.cancelCheck = &StopProbe::Check;
        reader.cancelContext = &probe;
        EXPECT_EQ(reader.BuildMhtFromStmExtents(listPath, stm), "");
        // A count equal to stopAt shows the copy ended at the stop without asking again.
        EXPECT_EQ(probe.calls, c.stopAt);  // not asked again: the copy ended at the stop
        EXPECT_EQ(probe.writtenAtStop, c.writtenAtStop);
        // The stopped copy leaves no ".mht" behind in the work folder.
        for (const auto& entry : std::filesystem::directory_iterator(workFolder))
            EXPECT_NE(entry.path().extension(), ".mht") << entry.path();

        // Without a stop the copy asks along the way and gives the whole content.
        StopProbe asked{workFolder, 0};
        // The callback stays installed; only its context changes, to a probe whose stopAt 0 never
        // stops.
        reader.cancelContext = &asked;
        const std::string mht = reader.BuildMhtFromStmExtents(listPath, stm);
        ASSERT_NE(mht, "");
        EXPECT_EQ(ReadFileBytes(mht), c.content);
        // More calls than stopAt show the callback is asked repeatedly along a whole copy.
        EXPECT_GT(asked.calls, c.stopAt);
        // Removed so the next case's check for leftover ".mht" files starts from an empty work
        // folder.
        std::filesystem::remove(mht);
    }
}

}  // namespace
