// The writer's encoders checked against real databases and against the published format: page
// and header checksums must reproduce those stored in real files, 7-bit packing must produce the
// bytes a real engine stored, and the Xpress stream must decode (by the published algorithm,
// written out here) to its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_data.h"
#include "tests/writer/xpress_reference_decoder.h"
#include "tools/writer/byte_order.h"
#include "tools/writer/ese_checksum.h"
#include "tools/writer/value_compression.h"

namespace esewriter {
namespace {

// Reads the whole file as bytes. A path that cannot be opened yields an empty vector, which the
// size assertion or search in the caller then fails on.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// True when needle occurs as one contiguous run inside hay. std::search finds an empty needle at
// the start, so an empty needle always counts as found.
bool Contains(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

struct ChecksumCase {
    const char* file;
    uint32_t pageSize;
    uint32_t page;
};

TEST(WriterChecksum, ReproducesTheChecksumsOfRealPages) {
    for (const ChecksumCase& c : {ChecksumCase{"dissect-basic.edb", 4096, 4},
                                  ChecksumCase{"stroz-decompress_test.edb", 8192, 4},
                                  ChecksumCase{"dissect-large.edb", 32768, 4},
                                  ChecksumCase{"dissect-large.edb", 32768, 20}}) {
        VANTOR_TEST_DATA_OR_SKIP(path, std::string("ese/") + c.file);
        std::vector<uint8_t> file = ReadFile(path);
        // The file must reach the end of the checked page. For page 4 at 4096 bytes that is 6 ×
        // 4096 = 24576 bytes.
        ASSERT_GE(file.size(), (c.page + 2) * size_t{c.pageSize}) << c.file;
        // Page n starts at (n + 1) × pageSize. For page 20 at 32768 bytes that is offset 688128.
        const uint8_t* real = file.data() + size_t{c.page + 1} * c.pageSize;
        // The copy keeps the real page contents, so the recomputed checksum covers exactly the
        // bytes the engine summed; only the checksum words are overwritten.
        std::vector<uint8_t> page(real, real + c.pageSize);
        StorePageChecksum(page.data(), c.pageSize, c.page, true);
        // XOR and ECC words of every block.
        for (int slot : {0, 4, 40, 44, 48, 52, 56, 60}) {
            // Pages up to 8 KiB hold only the XOR word at 0 and the ECC word at 4. Larger pages
            // also keep three 8-byte XOR/ECC pairs at offsets 40 to 63.
            if (slot > 4 && c.pageSize <= 8192) break;
            EXPECT_EQ(LoadLe32(page.data() + slot), LoadLe32(real + slot))
                << c.file << " page " << c.page << " slot " << slot;
        }
        // The file's first page is the database header, whose checksum word is compared the same
        // way.
        std::vector<uint8_t> header(file.begin(), file.begin() + c.pageSize);
        StoreHeaderChecksum(header.data(), c.pageSize);
        EXPECT_EQ(LoadLe32(header.data()), LoadLe32(file.data())) << c.file;
    }
}

TEST(WriterChecksum, OldFormatSeedsTheXorAndStoresThePageNumber) {
    std::vector<uint8_t> page(4096, 0);
    page[100] = 0x5A;
    // The old form writes the page number at offset 4 before summing, so it joins the XOR. With
    // only 0x5A at byte 100 and 7 at offset 4, the word at 0 is the seed ^ 7 ^ 0x5A.
    StorePageChecksum(page.data(), page.size(), 7, false);
    EXPECT_EQ(LoadLe32(page.data() + 4), 7u);
    EXPECT_EQ(LoadLe32(page.data()), 0x89ABCDEFu ^ 7u ^ 0x5Au);
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Meant for ASCII input: each char becomes its byte followed by a zero byte, which gives
// little-endian UTF-16.
std::vector<uint8_t> Utf16(const std::string& s) {
    std::vector<uint8_t> out;
    for (char ch : s) {
        out.push_back(static_cast<uint8_t>(ch));
        out.push_back(0);
    }
    return out;
}

TEST(WriterSevenBit, PacksAsTheEngineDid) {
    // Values whose 7-bit forms a real engine stored in these files.
    VANTOR_TEST_DATA_OR_SKIP(textFile, "ese/dissect-text.edb");
    VANTOR_TEST_DATA_OR_SKIP(strozFile, "ese/stroz-decompress_test.edb");
    std::vector<uint8_t> text = ReadFile(textFile);
    auto ascii = PackSevenBitAscii(
        Bytes("Max long compressed ASCII text that can be a bit longer " + std::string(900, 'a')));
    ASSERT_TRUE(ascii);
    EXPECT_EQ((*ascii)[0], 0x0b);
    // The value has 56 + 900 = 956 characters. At 7 bits each that is 6692 bits, which rounds up
    // to 837 bytes, plus the leading byte gives 838.
    EXPECT_EQ(ascii->size(), 838u);
    // Finding the packed bytes anywhere in the real file shows the engine stored this very form.
    EXPECT_TRUE(Contains(text, *ascii));

    std::vector<uint8_t> stroz = ReadFile(strozFile);
    // Each value is "Record", ten spaces and one digit, which makes 17 UTF-16 code units.
    for (int n : {0, 5, 9}) {
        auto unicode =
            PackSevenBitUnicode(Utf16("Record" + std::string(10, ' ') + std::to_string(n)));
        ASSERT_TRUE(unicode);
        EXPECT_EQ((*unicode)[0], 0x16);
        EXPECT_TRUE(Contains(stroz, *unicode)) << n;
    }
}

TEST(WriterSevenBit, RefusesWhatDoesNotPack) {
    EXPECT_FALSE(PackSevenBitAscii(Bytes("caf\xe9")));
    // Empty input is refused too.
    EXPECT_FALSE(PackSevenBitAscii({}));
    EXPECT_FALSE(PackSevenBitUnicode({0x41}));        // odd length
    EXPECT_FALSE(PackSevenBitUnicode({0x41, 0x01}));  // code unit above 0x7F
    // A low byte above 0x7F is refused even though the high byte is zero.
    EXPECT_FALSE(PackSevenBitUnicode({0xE9, 0x00}));
}

TEST(WriterXpress, TheDecoderHereReadsThePublishedExample) {
    // The published example: a 13-byte stream that expands to "abc" repeated 100 times, 300 bytes
    // in all.
    std::vector<uint8_t> stream{0xff, 0xff, 0xff, 0x1f, 'a',  'b', 'c',
                                0x17, 0x00, 0x0f, 0xff, 0x26, 0x01};
    std::string abc;
    for (int i = 0; i < 100; ++i) abc += "abc";
    EXPECT_EQ(XpressDecode(stream, 300), Bytes(abc));
}

TEST(WriterXpress, StreamsDecodeToTheirInput) {
    // The fixed seed gives the same random inputs on every run.
    std::mt19937 rng(7);
    // Cases: empty input, one byte, short repeats, long runs, and 65535 bytes, one below the size
    // PackXpress refuses at the end of this test.
    std::vector<std::vector<uint8_t>> inputs{{},
                                             Bytes("a"),
                                             Bytes("abcabcabcabc"),
                                             std::vector<uint8_t>(20, 'x'),
                                             std::vector<uint8_t>(300, 'y'),
                                             std::vector<uint8_t>(65535, 'z')};
    std::vector<uint8_t> random(9000);
    // Random bytes rarely repeat, so this input is mostly literals and their flag words.
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    inputs.push_back(random);
    std::vector<uint8_t> mixed;
    // Words drawn from 50 variants give many short back-references at varying distances.
    for (int i = 0; i < 3000; ++i) {
        std::string word = "word" + std::to_string(rng() % 50) + " ";
        mixed.insert(mixed.end(), word.begin(), word.end());
    }
    inputs.push_back(mixed);
    // Exactly 32 literals: the end marker needs a fresh flag word.
    inputs.push_back(std::vector<uint8_t>(random.begin(), random.begin() + 32));
    for (const auto& in : inputs) {
        std::vector<uint8_t> stream = XpressLz77Compress(in);
        EXPECT_EQ(XpressDecode(stream, in.size()), in) << in.size();
    }
    auto packed = PackXpress(std::vector<uint8_t>(4000, 'q'));
    ASSERT_TRUE(packed);
    EXPECT_EQ((*packed)[0], 0x18);
    // The packed form is a leading byte, then the unpacked length as a little-endian 16-bit value,
    // then the stream.
    EXPECT_EQ(LoadLe16(packed->data() + 1), 4000);
    EXPECT_LT(packed->size(), 40u);
    // 65536 does not fit that 16-bit length, so packing is refused.
    EXPECT_FALSE(PackXpress(std::vector<uint8_t>(65536, 'q')));
}

}  // namespace
}  // namespace esewriter
