// The database file header: revision, page size, checksum, and files that are not databases.
#include "ese/database_header.h"

#include <gtest/gtest.h>

#include "tests/ese/page_builder.h"
#include "tests/ese/test_database.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_file.h"

namespace {

// A header page with the signature, revision and stated page size, checksummed over `size`.
Bytes Header(uint32_t statedSize, uint32_t revision, uint32_t size) {
    // Offset 4 holds the signature, offset 8 the value later read back as the format version, 232
    // the revision and 236 the stated page size.
    Bytes page(size, 0);
    PutU32(page, 4, 0x89ABCDEF);
    PutU32(page, 8, 0x620);
    PutU32(page, 52, 3);
    PutU32(page, 232, revision);
    PutU32(page, 236, statedSize);
    page[size - 1] = 0x5A;  // a byte that only a full-page checksum covers
    // The checksum starts from the signature value and XORs every 32-bit word from offset 4 up to
    // `size`, then is stored at offset 0. Because it covers exactly `size` bytes, a header built
    // over 8192 bytes that states 4096 fails.
    uint32_t sum = 0x89ABCDEF;
    for (uint32_t o = 4; o < size; o += 4) sum ^= ReadU32(page.data() + o);
    PutU32(page, 0, sum);
    return page;
}

TEST(DatabaseHeader, RealFilesGiveTheirRevisionAndPageSize) {
    const std::tuple<const char*, int32_t, int64_t> cases[] = {
        {"dissect-basic.edb", 0x14, 4096},    {"stroz-decompress_test.edb", 0x14, 8192},
        {"goese-qmgr.db", 0x12c, 16384},  // checksum needs the whole 16 KiB page
        {"dissect-large.edb", 0x14, 32768},   {"museum-win10-Windows-clean.edb", 0x6e, 32768},
        {"museum-ntds-temp.edb", 0x14, 8192},
    };
    // For each file, its revision and page size must be read back, along with format version 0x620
    // and no fallback to the shadow copy.
    for (const auto& [file, revision, pageSize] : cases) {
        VANTOR_TEST_DATA_OR_SKIP(path, std::string("ese/") + file);
        EseDatabaseInfo info;
        ASSERT_TRUE(GetDatabaseFileInfo(path, info)) << file;
        EXPECT_EQ(info.formatRevision, revision) << file;
        EXPECT_EQ(info.pageSize, pageSize) << file;
        EXPECT_EQ(info.formatVersion, 0x620u);
        EXPECT_FALSE(info.fromShadow);
    }
}

TEST(DatabaseHeader, WrittenHeaders) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        int64_t pageSize;
    };
    // A single flipped bit at offset 300 breaks this page's checksum. Appending a good page after
    // it gives the reader a second header to fall back on.
    Bytes damaged = Header(8192, 0x14, 8192);
    damaged[300] ^= 1;
    Bytes wrongMagic = Header(4096, 0x14, 4096);
    PutU32(wrongMagic, 4, 0x12345678);
    // With a stated size of 0, the page size follows the size the checksum holds over: 4096 or
    // 8192 in the two cases below.
    const Case cases[] = {
        {"stated 8 KiB", Header(8192, 0x14, 8192), true, 8192},
        {"stated 0 means 4 KiB", Header(0, 0x09, 4096), true, 4096},
        {"stated 0, checksum over 8 KiB", Header(0, 0x09, 8192), true, 8192},
        {"stated size whose checksum fails", Header(4096, 0x14, 8192), false, 0},
        {"unsupported page size", Header(3000, 0x14, 4096), false, 0},
        {"damaged, no shadow", damaged, false, 0},
        {"damaged with a good shadow", damaged + Header(8192, 0x14, 8192), true, 8192},
        {"wrong signature", wrongMagic, false, 0},
        {"too short", Bytes(100, 0), false, 0},
        {"empty", Bytes{}, false, 0},
        {"text", Bytes(5000, 'x'), false, 0},
    };
    for (const Case& c : cases) {
        TempFile file(c.bytes, "header");
        EseDatabaseInfo info;
        EXPECT_EQ(GetDatabaseFileInfo(file.path, info), c.ok) << c.what;
        // On every failure the page size must stay 0, so a rejected file reports no size.
        EXPECT_EQ(info.pageSize, c.pageSize) << c.what;
    }
    EseDatabaseInfo info;
    EXPECT_FALSE(GetDatabaseFileInfo("/nonexistent/file.edb", info));
}

}  // namespace
