// Decompression of tagged values and long-value chunks: the revision-17 selection and stop
// rules, the schemes of later revisions, and real compressed values from the test databases.
#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ese/column_compression.h"
#include "tests/support/bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_data.h"

namespace {

// An Xpress value: the scheme byte, the expected size as a 16-bit word, then the stream.
Bytes XpressValue(uint16_t expectedSize, const Bytes& stream) {
    // Header byte 0x18, then the size as two bytes, low byte first. An expected size of 300
    // (0x12C) gives {0x18, 0x2C, 0x01} before the stream.
    return B({0x18, expectedSize & 0xFF, expectedSize >> 8}) + stream;
}

// Packs 7-bit characters least significant bits first behind a header whose low three bits
// give the bits used in the final byte less one.
Bytes PackSevenBit(const std::string& text, uint8_t scheme) {
    // Up to 7 pending bits plus the next 7 fit in the 32-bit accumulator.
    Bytes packed;
    uint32_t bits = 0;
    unsigned held = 0;
    for (char c : text) {
        // Each character's low 7 bits are placed above the bits still held. For "ab", 0x61 is held
        // as 7 bits, then 0x62 << 7 makes 0x3161 with 14 bits held.
        bits |= static_cast<uint32_t>(c & 0x7F) << held;
        held += 7;
        // Whole bytes are emitted as soon as 8 bits are available. For "ab", 0x61 is emitted,
        // leaving 0x31 and 6 bits.
        while (held >= 8) {
            packed.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
    }
    // When the text ends exactly on a byte boundary, the final byte is fully used. Eight
    // characters give 7 bytes and header bits 7. Empty text gives header bits 7 and no bytes.
    unsigned usedInFinal = 8;
    if (held > 0) {
        packed.push_back(static_cast<uint8_t>(bits));
        // The partial last byte is emitted with its count. "ab" ends with 0x31 and 6 bits used, so
        // its header is scheme | 5.
        usedInFinal = held;
    }
    return B({scheme | static_cast<int>(usedInFinal - 1)}) + packed;
}

// Every offset at which `pattern` starts.
std::vector<size_t> FindAll(const Bytes& haystack, const Bytes& pattern) {
    // Starts the search just past each hit, so overlapping occurrences are all reported.
    std::vector<size_t> at;
    auto it = haystack.begin();
    while ((it = std::search(it, haystack.end(), pattern.begin(), pattern.end())) !=
           haystack.end()) {
        at.push_back(static_cast<size_t>(it - haystack.begin()));
        ++it;
    }
    return at;
}

// Decompresses a tagged value; `unchanged` marks a value that is to be used as stored.
struct Result {
    // The return value of the decompressor: false means the value is to be used as stored.
    bool decompressed = false;
    Bytes out;
};

Result Tagged(const Bytes& value, uint8_t flag, int32_t revision) {
    Result r;
    // Tests compare `out` only when `decompressed` is true.
    r.out = B({0xEE});  // left as it is when the value is not decompressed
    r.decompressed = DecompressColumnValue(value.data(), value.size(), flag, revision, r.out);
    return r;
}

// Unlike Tagged, the output starts empty, so a refused chunk leaves nothing behind.
Result Chunk(const Bytes& value, uint32_t expected, int32_t revision) {
    Result r;
    r.decompressed =
        DecompressLongValueChunk(value.data(), value.size(), expected, revision, r.out);
    return r;
}

// Decompresses to "abc" as 7-bit text at revision 17, as the first selection case checks.
const Bytes kSevenBitAbc = B({0x10, 0x61, 0xF1, 0x18});
// An Xpress value that decompresses to "abcabcabc", with 9 as its expected size.
const Bytes kXpressAbc3 =
    B({0x18, 0x09, 0x00, 0x00, 0x00, 0x00, 0x10, 0x61, 0x62, 0x63, 0x13, 0x00});
// MS-XCA plain LZ77 sample streams.
const Bytes kAlphabetStream = B({0x3f, 0, 0, 0}) + Narrow("abcdefghijklmnopqrstuvwxyz");
const Bytes kAbc100Stream =
    B({0xff, 0xff, 0xff, 0x1f, 0x61, 0x62, 0x63, 0x17, 0x00, 0x0f, 0xff, 0x26, 0x01});

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += text;
    return out;
}

}  // namespace

// Only flags 0x02 and 0x03 lead to decompression here. Flags 0x00, 0x01 and 0xFF, an empty value
// and revisions below 17 leave the value as stored. A 7-bit header with nothing after it still
// counts as decompressed, with empty output.
TEST(CompressionRevision17, SelectsTheFormByFlagLengthAndFirstByte) {
    struct Case {
        const char* name;
        Bytes value;
        uint8_t flag;
        int32_t revision;
        bool decompressed;
        Bytes out;
    };
    const Case cases[] = {
        {"7-bit", kSevenBitAbc, 0x02, 17, true, Narrow("abc")},
        {"xpress", kXpressAbc3, 0x02, 17, true, Narrow("abcabcabc")},
        {"7-bit, other flag bits too", kSevenBitAbc, 0x03, 17, true, Narrow("abc")},
        {"7-bit, flag 0", kSevenBitAbc, 0x00, 17, false, {}},
        {"7-bit, flag 0xFF", kSevenBitAbc, 0xFF, 17, false, {}},
        {"xpress, flag 0", kXpressAbc3, 0x00, 17, false, {}},
        {"xpress, flag 0xFF", kXpressAbc3, 0xFF, 17, false, {}},
        {"xpress, flag 0x01", kXpressAbc3, 0x01, 17, false, {}},
        {"empty value", {}, 0x02, 17, false, {}},
        {"header only: empty 7-bit output", B({0x10}), 0x02, 17, true, {}},
        {"3 bytes from 0x18", B({0x18, 0x05, 0x00}), 0x02, 17, false, {}},
        {"expected size 0",
         B({0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61}),
         0x02,
         17,
         true,
         {}},
        {"revision 16 never decompresses", kXpressAbc3, 0x02, 16, false, {}},
        {"revision 12 never decompresses", kSevenBitAbc, 0x02, 12, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Tagged(c.value, c.flag, c.revision);
        EXPECT_EQ(r.decompressed, c.decompressed);
        if (c.decompressed) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

// At revision 17, length alone picks the form. This 896-byte value is read as 7-bit text even
// though its Xpress bytes follow. One byte more switches it to Xpress, and the zero bytes after
// the stream do not change the result.
TEST(CompressionRevision17, ValuesUpTo896BytesAreSevenBitAndLongerOnesXpress) {
    // A header byte other than 0x18, then an Xpress size and stream giving "abcabcabc".
    Bytes value = kXpressAbc3;
    // Any first byte but 0x18 keeps the value away from the Xpress header form.
    value[0] = 0x42;
    value.resize(896, 0);
    const Result sevenBit = Tagged(value, 0x02, 17);
    ASSERT_TRUE(sevenBit.decompressed);
    // 895 bytes hold 7160 bits, which is 1022 whole 7-bit characters.
    EXPECT_EQ(sevenBit.out.size(), 1022u);  // 895 bytes of 7-bit characters

    value.push_back(0);
    const Result xpress = Tagged(value, 0x02, 17);
    ASSERT_TRUE(xpress.decompressed);
    EXPECT_EQ(xpress.out, Narrow("abcabcabc"));
}

TEST(CompressionRevision17, SevenBitOutputIsOneByteEachWhateverTheHeader) {
    // At revision 17 the header byte is not interpreted: a 7-bit Unicode header gives bytes,
    // and bits left over in the final byte give a last character.
    const Bytes unicodeHeader = PackSevenBit("Record", 0x10);
    // A header meant for 7-bit Unicode still gives one byte per character at revision 17.
    EXPECT_EQ(Tagged(unicodeHeader, 0x02, 17).out, Narrow("Record"));
    EXPECT_EQ(Tagged(B({0x00, 0xFF, 0xFF}), 0x02, 17).out, B({0x7F, 0x7F, 0x03}));
    // Two data bytes form 0x1FF: the low 7 bits give 0x7F, and the next bits give 0x03.
    EXPECT_EQ(Tagged(B({0x00, 0xFF, 0x01}), 0x02, 17).out, B({0x7F, 0x03}));
    // Seven bytes hold eight characters exactly.
    EXPECT_EQ(Tagged(B({0x00}) + Bytes(7, 0xFF), 0x02, 17).out, Bytes(8, 0x7F));
}

// Each stream is decoded at revision 17 and at revision 20, and the two expected outputs may
// differ. Revision 17 stops by stream position and can keep bytes past the expected size, while
// revision 20 holds to the size. A cut or invalid stream still counts as decompressed and keeps
// what was decoded before the stop.
TEST(XpressDecoding, FollowsTheStreamAndItsStopRulesAtBothRevisionGroups) {
    struct Case {
        const char* name;
        uint16_t expected;
        Bytes stream;
        Bytes revision17;
        Bytes later;
    };
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    const Case cases[] = {
        {"literals only; revision 17 stops once the stream position passes the size", 26,
         kAlphabetStream, Narrow(alphabet.substr(0, 23)), Narrow(alphabet)},
        {"long match through nibble, byte and word", 300, kAbc100Stream, Narrow(Repeat("abc", 100)),
         Narrow(Repeat("abc", 100))},
        {"match running past the expected size", 8,
         B({0x00, 0x00, 0x00, 0x20, 'a', 'b', 0x07, 0x00, 0x00}), Narrow("abbbbbbb") + Bytes(4, 0),
         Narrow("abbbbbbb")},
        {"revision 17 stops before a match word once the stream passes the size", 5,
         B({0x00, 0x00, 0x00, 0x20, 'a', 'b', 0x07, 0x00, 0x00}), Narrow("ab"), Narrow("abbbb")},
        {"two length nibbles share one byte", 24,
         B({0x00, 0x00, 0x00, 0x60, 'a', 0x07, 0x00, 0x21, 0x07, 0x00}),
         Narrow(std::string(24, 'a')), Narrow(std::string(24, 'a'))},
        {"length word 22 is the shortest valid one", 100,
         B({0x00, 0x00, 0x00, 0x40, 'a', 0x07, 0x00, 0x0F, 0xFF, 0x16, 0x00}),
         Narrow(std::string(26, 'a')), Narrow(std::string(26, 'a'))},
        {"length word 21 stops decoding", 100,
         B({0x00, 0x00, 0x00, 0x40, 'a', 0x07, 0x00, 0x0F, 0xFF, 0x15, 0x00}), Narrow("a"),
         Narrow("a")},
        {"length word 0 (32-bit length) stops decoding", 100,
         B({0x00, 0x00, 0x00, 0x40, 'a', 0x07, 0x00, 0x0F, 0xFF, 0x00, 0x00, 0x00, 0x10, 0, 0}),
         Narrow("a"), Narrow("a")},
        {"match reaching before the output stops decoding",
         10,
         B({0x00, 0x00, 0x00, 0x80, 0, 0}),
         {},
         {}},
        {"match word cut off by the end of the value", 300,
         Bytes(kAbc100Stream.begin(), kAbc100Stream.begin() + 8), Narrow("abc"), Narrow("abc")},
        {"length byte missing", 300, Bytes(kAbc100Stream.begin(), kAbc100Stream.begin() + 10),
         Narrow("abc"), Narrow("abc")},
        {"flag word cut off", 10, B({0x00, 0x00}), {}, {}},
        {"one byte of stream", 10, B({0x00}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected size goes in front of each stream, so only the stream and the revision
        // change between the two decodes.
        const Bytes value = XpressValue(c.expected, c.stream);
        const Result r17 = Tagged(value, 0x02, 17);
        const Result r20 = Tagged(value, 0x02, 20);
        EXPECT_TRUE(r17.decompressed);
        EXPECT_TRUE(r20.decompressed);
        EXPECT_EQ(r17.out, c.revision17);
        EXPECT_EQ(r20.out, c.later);
    }
}

// The length word gives a match far longer than the expected size.
TEST(XpressDecoding, OutputStaysWithin65536BytesAtRevision17) {
    // Expected size 65535; a literal then a match of 65535 + 3 bytes from a length word.
    const Bytes value =
        XpressValue(0xFFFF, B({0x00, 0x00, 0x00, 0x40, 'x', 0x07, 0x00, 0x0F, 0xFF, 0xFF, 0xFF}));
    const Result r17 = Tagged(value, 0x02, 17);
    // Revision 17 fills exactly 65536 bytes: 65535 of 'x', then a zero byte. Revision 20 stops at
    // the expected 65535.
    ASSERT_EQ(r17.out.size(), 65536u);
    EXPECT_EQ(r17.out[65534], 'x');
    EXPECT_EQ(r17.out[65535], 0);
    EXPECT_EQ(Tagged(value, 0x02, 20).out, Narrow(std::string(65535, 'x')));
}

// Lengths 0 to 40 cover every count of leftover bits in the final byte. The same packed bytes
// decode to one byte per character under header 0x08, and two bytes per character under 0x10 with
// flag 0x03.
TEST(SchemeDecoding, SevenBitTextHasExactlyItsCharacterCount) {
    std::string text;
    for (int n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const Result ascii = Tagged(PackSevenBit(text, 0x08), 0x02, 20);
        ASSERT_TRUE(ascii.decompressed);
        EXPECT_EQ(ascii.out, Narrow(text));
        const Result wide = Tagged(PackSevenBit(text, 0x10), 0x03, 20);
        ASSERT_TRUE(wide.decompressed);
        EXPECT_EQ(wide.out, Wide(text));
        // Characters of value 0 are kept: the count comes from the header, not the bits.
        text.push_back(n % 3 == 2 ? '\0' : static_cast<char>('A' + n % 26));
    }
}

// Because 37 and 128 share no factor, i * 37 mod 128 takes every value once over 128 positions.
// The 128-character text therefore holds every 7-bit value, and the other lengths shift them
// across positions.
TEST(SchemeDecoding, SevenBitTextKeepsEveryBitOfEveryCharacter) {
    // Every 7-bit value at every position of an eight-character group, at lengths that end on
    // and between group boundaries.
    for (size_t n : {7u, 8u, 9u, 15u, 16u, 17u, 127u, 128u, 135u}) {
        SCOPED_TRACE(n);
        std::string text;
        for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>((i * 37 + n) % 128));
        EXPECT_EQ(Tagged(PackSevenBit(text, 0x08), 0x02, 20).out, Narrow(text));
        EXPECT_EQ(Tagged(PackSevenBit(text, 0x10), 0x03, 20).out, Wide(text));
    }
}

// At revision 20, the first byte picks 7-bit ASCII, 7-bit Unicode or Xpress, but only when the
// flag allows it. First bytes 0x00, 0x20, 0x28 and 0x30 are not decoded. Xpress and LZ4 headers
// shorter than three bytes are refused.
TEST(SchemeDecoding, SelectsByTheFirstByteOnlyWhenTheFlagSaysCompressed) {
    struct Case {
        const char* name;
        Bytes value;
        uint8_t flag;
        bool decompressed;
        Bytes out;
    };
    const Case cases[] = {
        {"7-bit ASCII", PackSevenBit("abc", 0x08), 0x02, true, Narrow("abc")},
        {"7-bit Unicode", PackSevenBit("abc", 0x10), 0x02, true, Wide("abc")},
        {"xpress", kXpressAbc3, 0x02, true, Narrow("abcabcabc")},
        {"flag without 0x02", PackSevenBit("abc", 0x08), 0x01, false, {}},
        {"flag 0xFF", PackSevenBit("abc", 0x08), 0xFF, false, {}},
        {"scheme byte 0x00", B({0x00, 0x61, 0x62}), 0x02, false, {}},
        {"scrubbed", B({0x20, 0x61, 0x62, 0x63}), 0x02, false, {}},
        {"xpress9", B({0x28, 0x61, 0x62, 0x63, 0x64, 0x65}), 0x02, false, {}},
        {"xpress10", B({0x30, 0x61, 0x62, 0x63, 0x64, 0x65}), 0x02, false, {}},
        {"xpress header cut short", B({0x18, 0x05}), 0x02, false, {}},
        {"lz4 header cut short", B({0x38, 0x05}), 0x02, false, {}},
        {"7-bit header only", B({0x0F}), 0x02, true, {}},
        {"897 bytes of 7-bit text stay 7-bit", PackSevenBit(std::string(1024, 'q'), 0x08), 0x02,
         true, Narrow(std::string(1024, 'q'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Tagged(c.value, c.flag, 20);
        EXPECT_EQ(r.decompressed, c.decompressed);
        if (c.decompressed) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST(SchemeDecoding, Lz4BlocksRoundTripAndDamagedOnesGiveNothing) {
    // 45 characters times 40 gives 1800 bytes, well within the 16-bit declared size.
    const std::string text = Repeat("The quick brown fox jumps over the lazy dog. ", 40);
    std::vector<char> block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(text.size()))));
    const int size = LZ4_compress_default(text.data(), block.data(), static_cast<int>(text.size()),
                                          static_cast<int>(block.size()));
    ASSERT_GT(size, 0);
    const Bytes raw(block.begin(), block.begin() + size);
    const auto declared = static_cast<uint16_t>(text.size());
    // An LZ4 value: the scheme byte 0x38, the declared output size low byte first, then the raw
    // block.
    const Bytes value = B({0x38, declared & 0xFF, declared >> 8}) + raw;

    const Result tagged = Tagged(value, 0x02, 20);
    ASSERT_TRUE(tagged.decompressed);
    EXPECT_EQ(tagged.out, Narrow(text));
    const Result chunk = Chunk(value, declared, 20);
    ASSERT_TRUE(chunk.decompressed);
    EXPECT_EQ(chunk.out, Narrow(text));

    // A declared size too small for the block, and a block cut short.
    Bytes small = value;
    // Declares 10 bytes for an 1800-byte block. The value still counts as decompressed, but the
    // output is empty rather than partial.
    small[1] = 10;
    small[2] = 0;
    const Result tooSmall = Tagged(small, 0x02, 20);
    EXPECT_TRUE(tooSmall.decompressed);
    EXPECT_TRUE(tooSmall.out.empty());
    // Dropping the last five bytes cuts the block short, with the same empty result.
    const Bytes cut(value.begin(), value.end() - 5);
    const Result truncated = Tagged(cut, 0x02, 20);
    EXPECT_TRUE(truncated.decompressed);
    EXPECT_TRUE(truncated.out.empty());
}

// Revision 16 never decompresses a chunk. Revision 17 decides by the Xpress first byte alone.
// Revision 20 decompresses only when the chunk is shorter than a known expected size, and it
// bounds the output by that size. An expected size of 8 keeps four UTF-16 characters.
TEST(LongValueChunks, AreCompressedByRevisionAndSize) {
    const Bytes packed = PackSevenBit("Record", 0x10);
    struct Case {
        const char* name;
        Bytes chunk;
        uint32_t expected;
        int32_t revision;
        bool decompressed;
        Bytes out;
    };
    const Case cases[] = {
        {"revision 16: never", kXpressAbc3, 9, 16, false, {}},
        {"revision 17: xpress by its first byte", kXpressAbc3, 9, 17, true, Narrow("abcabcabc")},
        {"revision 17: xpress even when as long as expected", kXpressAbc3, 12, 17, true,
         Narrow("abcabcabc")},
        {"revision 17: other first bytes are stored plain", packed, 12, 17, false, {}},
        {"revision 20: shorter than expected", kXpressAbc3, 9 + 4, 20, true, Narrow("abcabcabc")},
        {"revision 20: as long as expected is plain", kXpressAbc3, 12, 20, false, {}},
        {"revision 20: size unknown", kXpressAbc3, 0, 20, false, {}},
        {"revision 20: 7-bit Unicode chunk", packed, 12, 20, true, Wide("Record")},
        {"revision 20: output bounded by the expected size", packed, 8, 20, true, Wide("Reco")},
        {"revision 20: unknown scheme is plain", B({0x20, 1, 2}), 12, 20, false, {}},
        {"empty chunk", {}, 12, 20, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Chunk(c.chunk, c.expected, c.revision);
        EXPECT_EQ(r.decompressed, c.decompressed);
        if (c.decompressed) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST(RealDatabases, SevenBitValuesDecodeToTheirKnownText) {
    // dissect-text.edb, column MaxLongCompressedASCII: 838 stored bytes, header 0x0b.
    VANTOR_TEST_DATA_OR_SKIP(textFile, "ese/dissect-text.edb");
    const Bytes text = ReadFileBytes(textFile);
    ASSERT_FALSE(text.empty());
    // The low bits of the header depend on the full text length, so the search uses only packed
    // bytes 1 to 15 of the known prefix, which do not.
    const Bytes ascii = PackSevenBit("Max long compressed ASCII", 0x08);
    const std::vector<size_t> hits =
        FindAll(text, Bytes(ascii.begin() + 1, ascii.begin() + 16));  // packed bytes only
    ASSERT_EQ(hits.size(), 1u);
    // The stored value starts one byte before the hit, at its header.
    const Bytes stored(text.begin() + static_cast<ptrdiff_t>(hits[0]) - 1,
                       text.begin() + static_cast<ptrdiff_t>(hits[0]) - 1 + 838);
    EXPECT_EQ(stored[0], 0x0b);
    // Flag 0x03 at revision 0x14, that is 20. The 0x0b header is decoded as 7-bit ASCII to the
    // full known text.
    EXPECT_EQ(
        Tagged(stored, 0x03, 0x14).out,
        Narrow("Max long compressed ASCII text that can be a bit longer " + std::string(900, 'a')));

    // stroz-decompress_test.edb: "Record" + 10 blanks + a digit, as 7-bit ASCII (0x0e) and
    // as 7-bit Unicode (0x16), 16 bytes each.
    VANTOR_TEST_DATA_OR_SKIP(strozFile, "ese/stroz-decompress_test.edb");
    const Bytes stroz = ReadFileBytes(strozFile);
    const Bytes prefix = PackSevenBit("Record    ", 0x08);
    std::set<char> asciiDigits;
    std::set<char> wideDigits;
    // "Record" plus four blanks packs into nine bytes. Bytes 1 to 7 hold exactly the first eight
    // characters, so they match whatever the final digit and header are.
    for (size_t at : FindAll(stroz, Bytes(prefix.begin() + 1, prefix.begin() + 8))) {
        const Bytes stored(stroz.begin() + static_cast<ptrdiff_t>(at) - 1,
                           stroz.begin() + static_cast<ptrdiff_t>(at) + 15);
        const Result r = Tagged(stored, 0x03, 0x14);
        ASSERT_TRUE(r.decompressed);
        // Header 0x0e gives 17 single-byte characters. Header 0x16 gives 17 UTF-16 units, with the
        // digit's low byte at index 32.
        if (stored[0] == 0x0e) {
            ASSERT_EQ(r.out.size(), 17u);
            EXPECT_EQ(Bytes(r.out.begin(), r.out.end() - 1),
                      Narrow("Record" + std::string(10, ' ')));
            asciiDigits.insert(static_cast<char>(r.out.back()));
        } else if (stored[0] == 0x16) {
            ASSERT_EQ(r.out.size(), 34u);
            EXPECT_EQ(Bytes(r.out.begin(), r.out.end() - 2), Wide("Record" + std::string(10, ' ')));
            EXPECT_EQ(r.out.back(), 0);
            wideDigits.insert(static_cast<char>(r.out[32]));
        }
    }
    // Each digit from 0 to 9 was seen under both headers.
    EXPECT_EQ(asciiDigits, (std::set<char>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    EXPECT_EQ(wideDigits, asciiDigits);
}

TEST(RealDatabases, XpressChunksDecodeToTheirKnownText) {
    // dissect-text.edb, LongCompressedASCII: one 41-byte chunk of a 1051-byte long value.
    VANTOR_TEST_DATA_OR_SKIP(textFile, "ese/dissect-text.edb");
    const Bytes text = ReadFileBytes(textFile);
    // 0x041B is 1051, written low byte first as in XpressValue, so this pattern marks the chunk's
    // header.
    const std::vector<size_t> hits = FindAll(text, B({0x18, 0x1B, 0x04}));
    ASSERT_FALSE(hits.empty());
    for (size_t at : hits) {
        const Bytes chunk(text.begin() + static_cast<ptrdiff_t>(at),
                          text.begin() + static_cast<ptrdiff_t>(at) + 41);
        const Bytes expected = Narrow("Long compressed ASCII text " + std::string(1024, 'a'));
        EXPECT_EQ(Chunk(chunk, 1051, 0x14).out, expected);
        // The same chunk decodes identically at revision 17 and revision 20, and is left as stored
        // at 16.
        EXPECT_EQ(Chunk(chunk, 1051, 17).out, expected);
        EXPECT_FALSE(Chunk(chunk, 1051, 16).decompressed);
    }

    // stroz-decompress_test2.edb: 28-byte chunks of 4110 bytes, "Record" + 2048 blanks + a
    // digit in UTF-16.
    VANTOR_TEST_DATA_OR_SKIP(strozFile, "ese/stroz-decompress_test2.edb");
    const Bytes stroz = ReadFileBytes(strozFile);
    // Bytes 0x0E and 0x10 give 0x100E, which is 4110, the expected size of these chunks.
    const std::vector<size_t> chunks =
        FindAll(stroz, B({0x18, 0x0E, 0x10, 0xFF, 0xFF, 0x04, 0x00}));
    ASSERT_GE(chunks.size(), 10u);
    for (size_t at : chunks) {
        const Bytes stored(stroz.begin() + static_cast<ptrdiff_t>(at),
                           stroz.begin() + static_cast<ptrdiff_t>(at) + 28);
        const Result r = Chunk(stored, 4110, 0x14);
        ASSERT_EQ(r.out.size(), 4110u);
        // 4110 bytes are 2055 UTF-16 units: "Record", 2048 blanks and the digit at byte 4108.
        EXPECT_EQ(Bytes(r.out.begin(), r.out.end() - 2), Wide("Record" + std::string(2048, ' ')));
        EXPECT_GE(r.out[4108], '0');
        EXPECT_LE(r.out[4108], '9');
    }
}

// Every prefix of a real chunk, and every byte set to five values, is decoded at both revisions.
// Only output bounds are checked, not content.
TEST(DamagedStreams, EveryCutAndByteChangeStaysBounded) {
    VANTOR_TEST_DATA_OR_SKIP(baseFile, "ese/stroz-decompress_test2.edb");
    const Bytes base = ReadFileBytes(baseFile);
    const std::vector<size_t> at = FindAll(base, B({0x18, 0x0E, 0x10, 0xFF, 0xFF, 0x04, 0x00}));
    ASSERT_FALSE(at.empty());
    const Bytes chunk(base.begin() + static_cast<ptrdiff_t>(at[0]),
                      base.begin() + static_cast<ptrdiff_t>(at[0]) + 28);
    // One output vector is reused across all calls, as when a walk decodes many values in a row.
    Bytes out;
    for (size_t cut = 0; cut <= chunk.size(); ++cut) {
        const Bytes shorter(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(cut));
        for (int32_t revision : {17, 20}) {
            DecompressColumnValue(shorter.data(), shorter.size(), 0x02, revision, out);
            // No cut makes tagged output exceed 65536 bytes at either revision.
            EXPECT_LE(out.size(), 65536u);
        }
    }
    for (size_t k = 0; k < chunk.size(); ++k) {
        for (int v : {0x00, 0x07, 0x0F, 0x80, 0xFF}) {
            Bytes changed = chunk;
            changed[k] = static_cast<uint8_t>(v);
            for (int32_t revision : {17, 20}) {
                DecompressColumnValue(changed.data(), changed.size(), 0x02, revision, out);
                EXPECT_LE(out.size(), 65536u);
                // Only a chunk accepted at revision 20 is checked against its expected size,
                // because revision 17 does not bound chunk output that way.
                if (DecompressLongValueChunk(changed.data(), changed.size(), 4110, revision, out) &&
                    revision == 20) {
                    EXPECT_LE(out.size(), 4110u);
                }
            }
        }
    }
}
