// Compressed RTF bodies: the LZFu decoder on the published vectors, on values of the test-side
// encoder and on real bodies; "rrrtf.rtf" as the item loader writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/body_files.h"
#include "store/edb_reader.h"
#include "store/lzfu.h"
#include "tests/support/bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_data.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/lzfu_encoder.h"

namespace {

Bytes Hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits.push_back(c);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

class Collect : public ILzfuSink {
  public:
    bool Put(const uint8_t* bytes, size_t length) override {
        out.insert(out.end(), bytes, bytes + length);
        largestPut = std::max(largestPut, length);
        return true;
    }
    Bytes out;
    size_t largestPut = 0;
};

// Decodes the stream of a whole value, handed over in pieces of `piece` bytes.
Bytes Decode(const Bytes& value, size_t piece, uint64_t limit = ~uint64_t{0},
             bool* sawEnd = nullptr, size_t* largestPut = nullptr) {
    Collect sink;
    CLzfuDecoder decoder(&sink, limit);
    for (size_t p = kRtfHeaderSize; p < value.size(); p += piece)
        decoder.Feed(value.data() + p, std::min(piece, value.size() - p));
    decoder.Finish();
    if (sawEnd) *sawEnd = decoder.SawEndMarker();
    if (largestPut) *largestPut = sink.largestPut;
    return sink.out;
}

// The text of an LZFu stream decoded one byte at a time, written from the format alone, for
// comparison with the decoder: the ring of 4096 bytes starts with the 207-byte dictionary and
// zeros, the write position at 207; a control byte's bits, lowest first, tell a literal (0) from
// a big-endian reference (1: position in the top 12 bits, length less 2 in the low 4); a
// reference to the write position ends the stream.
Bytes PlainLzfuDecode(const Bytes& stream) {
    const std::string dictionary =
        "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss "
        "\\fmodern \\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl"
        "\\red0\\green0\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
    Bytes ring(4096, 0);
    std::copy(dictionary.begin(), dictionary.end(), ring.begin());
    size_t write = dictionary.size();
    Bytes out;
    const auto put = [&](uint8_t byte) {
        ring[write] = byte;
        write = (write + 1) % ring.size();
        out.push_back(byte);
    };
    size_t p = 0;
    while (p < stream.size()) {
        const uint8_t control = stream[p++];
        for (int bit = 0; bit < 8 && p < stream.size(); ++bit) {
            if ((control >> bit & 1) == 0) {
                put(stream[p++]);
                continue;
            }
            if (p + 1 >= stream.size()) return out;
            const size_t word = size_t{stream[p]} << 8 | stream[p + 1];
            p += 2;
            if (word >> 4 == write) return out;
            for (size_t k = 0; k < (word & 0xF) + 2; ++k)
                put(ring[((word >> 4) + k) % ring.size()]);
        }
    }
    return out;
}

// One token of `length` (1 to 17) bytes: a literal for one byte, else a reference to bytes
// written just before.
void Token(esewriter::LzfuTokenWriter& tokens, uint32_t length) {
    if (length == 1) {
        tokens.Literal('x');
    } else if (length > 1) {
        tokens.Back(17, length);
    }
}

// Tokens that bring the text to `total` bytes: references of 17 bytes, then one shorter token.
void FillTo(esewriter::LzfuTokenWriter& tokens, uint64_t total) {
    while (tokens.Produced() + 17 <= total) tokens.Back(17, 17);
    Token(tokens, static_cast<uint32_t>(total - tokens.Produced()));
}

// `count` tokens of every length in turn, from all over the ring and from bytes being written.
void MixedTokens(esewriter::LzfuTokenWriter& tokens, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t length = 1 + static_cast<uint32_t>(i) % 17;
        if (length == 1) {
            tokens.Literal(static_cast<uint8_t>('a' + i % 26));
        } else {
            tokens.Back(1 + static_cast<uint32_t>(i) * 7919 % 4000, length);
        }
    }
}

// The value's text from the decoder, in pieces of several sizes, is the plain decoder's, and
// the decoder never hands more than its buffer at once.
void ExpectDecodedAsPlain(const Bytes& value) {
    const Bytes expected = PlainLzfuDecode(Bytes(value.begin() + kRtfHeaderSize, value.end()));
    for (size_t piece : {value.size(), size_t{1}, size_t{2}, size_t{3}, size_t{4093}}) {
        bool sawEnd = false;
        size_t largestPut = 0;
        const Bytes text = Decode(value, piece, ~uint64_t{0}, &sawEnd, &largestPut);
        EXPECT_EQ(text.size(), expected.size()) << piece;
        EXPECT_TRUE(text == expected) << piece;
        EXPECT_TRUE(sawEnd) << piece;
        EXPECT_LE(largestPut, 65536u) << piece;
    }
}

// 3,854 references of 17 bytes and a literal leave 17 bytes of the decoder's 64 KiB buffer; a
// reference of 17 bytes fills it exactly, and more references follow (a stream of about
// 200 KiB).
Bytes WindowFilledBySeventeenBytes() {
    esewriter::LzfuTokenWriter tokens;
    for (int i = 0; i < 3854; ++i) tokens.Back(17, 17);
    tokens.Literal('x');
    for (int i = 0; i < 96000; ++i) tokens.Back(17, 17);
    tokens.End();
    return esewriter::LzfuWrap(tokens.Take(), static_cast<uint32_t>(tokens.Produced()));
}

const Bytes kHelloWorld =
    Hex("2d000000 2b000000 4c5a4675 f1c5c7a7 03000a00 72637067 31323542 320af320 68656c09 00206277 "
        "05b06c64 7d0a800f a0");
const Bytes kWxyz = Hex("1a000000 1c000000 4c5a4675 e2d44b51 41000420 5758595a 0d6e7d01 0eb0");

TEST(LzfuDecoder, PublishedVectorsInPiecesOfAnySize) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{65536}}) {
        bool sawEnd = false;
        EXPECT_EQ(Decode(kHelloWorld, piece, ~uint64_t{0}, &sawEnd),
                  Narrow("{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n"))
            << piece;
        EXPECT_TRUE(sawEnd);
        // A reference that repeats the bytes it writes itself.
        EXPECT_EQ(Decode(kWxyz, piece), Narrow("{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}")) << piece;
    }
}

TEST(LzfuDecoder, TheTestEncoderRoundTripsAndMatchesThePublishedCrc) {
    EXPECT_EQ(esewriter::CompressedRtfCrc(kHelloWorld.data() + 16, kHelloWorld.size() - 16),
              0xA7C7C5F1U);
    Bytes text;
    for (int i = 0; i < 20000; ++i) text.push_back(static_cast<uint8_t>("{\\par abc}\r\n"[i % 12]));
    for (int i = 0; i < 5000; ++i) text.push_back(static_cast<uint8_t>((i * 7919) >> 3));
    const Bytes value = esewriter::LzfuCompress(text);
    EXPECT_LT(value.size(), text.size() / 2);
    bool sawEnd = false;
    EXPECT_EQ(Decode(value, 4093, ~uint64_t{0}, &sawEnd), text);
    EXPECT_TRUE(sawEnd);
}

TEST(LzfuDecoder, DamagedStreamsStayInsideTheirBounds) {
    // A control byte of references only, without an end: each token gives at most 17 bytes.
    Bytes value(16, 0);
    for (int i = 0; i < 100; ++i)
        value = value +
                B({0xFF, 0, 0x0F, 0, 0x1F, 0, 0x2F, 0, 0x3F, 0, 0x4F, 0, 0x5F, 0, 0x6F, 0, 0x7F});
    const Bytes all = Decode(value, 7);
    EXPECT_EQ(all.size(), 100u * 8 * 17);
    EXPECT_EQ(Decode(value, 7, 1000).size(), 1000u);
    // A stream cut anywhere, inside a reference too, gives a beginning of its text.
    const Bytes whole = Decode(kHelloWorld, 65536);
    for (size_t cut = kRtfHeaderSize; cut < kHelloWorld.size(); ++cut) {
        const Bytes text = Decode(Bytes(kHelloWorld.begin(), kHelloWorld.begin() + cut), 3);
        ASSERT_LE(text.size(), whole.size());
        EXPECT_TRUE(std::equal(text.begin(), text.end(), whole.begin())) << cut;
    }
}

// A stream that runs out before its end reference is damaged; one that meets its end, or is
// stopped by the output limit, is not.
TEST(LzfuDecoder, AStreamCutBeforeItsEndIsCountedAsDamaged) {
    const Bytes references = Bytes(16, 0) + B({0xFF, 0, 0x0F, 0, 0x1F, 0, 0x2F, 0, 0x3F});
    struct Case {
        const char* what;
        Bytes value;
        uint64_t limit;
        bool damaged;
    };
    const Case cases[] = {
        {"a whole stream", kHelloWorld, ~uint64_t{0}, false},
        {"cut inside a reference", Bytes(kHelloWorld.begin(), kHelloWorld.end() - 1), ~uint64_t{0},
         true},
        {"references without an end", references, ~uint64_t{0}, true},
        {"references stopped by the limit", references, 20, false},
    };
    for (const Case& c : cases) {
        Collect sink;
        CLzfuDecoder decoder(&sink, c.limit);
        decoder.Feed(c.value.data() + kRtfHeaderSize, c.value.size() - kRtfHeaderSize);
        decoder.Finish();
        EXPECT_EQ(decoder.CutBeforeItsEnd(), c.damaged) << c.what;
    }
}

TEST(LzfuDecoder, AFullBufferIsHandedOnBeforeTheNextToken) {
    const Bytes filled = WindowFilledBySeventeenBytes();
    EXPECT_GT(filled.size(), 200000u);
    ExpectDecodedAsPlain(filled);
    // The buffer left exactly full by a token of each length, then more text across the next
    // buffer's end.
    for (uint32_t length = 1; length <= 17; ++length) {
        SCOPED_TRACE(length);
        esewriter::LzfuTokenWriter tokens;
        FillTo(tokens, 65536 - length);
        Token(tokens, length);
        ASSERT_EQ(tokens.Produced(), 65536u);
        MixedTokens(tokens, 10000);
        tokens.End();
        ExpectDecodedAsPlain(esewriter::LzfuWrap(tokens.Take(), 0));
    }
}

class RtfFile : public ::testing::Test {
  protected:
    // The text file made from `value`, or "<kept>" when the body's own path comes back.
    std::string Run(const Bytes& value) {
        const std::string body = reader.decoder.GetWorkFolder() + "body.txt";
        WriteFileBytes(body, value);
        const std::string shown = reader.DecompressRtfToFile(body);
        if (shown == body) return "<kept>";
        EXPECT_EQ(shown, reader.decoder.GetWorkFolder() + "rrrtf.rtf");
        const Bytes bytes = ReadFileBytes(shown);
        return std::string(bytes.begin(), bytes.end());
    }
    FreshTmpdir tmp;
    CEdbReader reader{tmp.Path() + "/"};
};

TEST_F(RtfFile, FormsAndBounds) {
    const Bytes hello = Narrow("{\\rtf1 hello}\n{x}");
    Bytes badCrc = esewriter::LzfuCompress(hello);
    badCrc[12] ^= 0x55;
    // The raw size is only a hint: the whole stream is decoded, under its other bounds.
    Bytes longer = Narrow("{\\rtf1 ");
    for (int i = 0; i < 40; ++i) longer = longer + Narrow("word " + std::to_string(i) + " ");
    longer = longer + Narrow("}");
    ASSERT_GT(longer.size(), 200u);
    const auto withRawSize = [](Bytes value, uint32_t rawSize) {
        for (int i = 0; i < 4; ++i) value[4 + i] = static_cast<uint8_t>(rawSize >> (8 * i));
        return value;
    };
    const std::string longerText(longer.begin(), longer.end());
    Bytes magicLater = esewriter::LzfuCompress(hello);
    std::copy_n("XXXX", 4, magicLater.begin() + 8);
    magicLater = magicLater + Narrow("LZFu!");
    Bytes hugeRaw(16, 0);
    std::copy_n("LZFu", 4, hugeRaw.begin() + 8);
    hugeRaw[7] = 0x7F;  // raw size about 2 GiB: eight times the stream is the bound
    hugeRaw =
        hugeRaw + B({0xFF, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F});
    struct Case {
        const char* what;
        Bytes value;
        std::string expected;
    };
    const Case cases[] = {
        {"LZFu: the text with LF as CR LF, then }}", esewriter::LzfuCompress(hello),
         "{\\rtf1 hello}\r\n{x}}}"},
        {"a bad CRC is decoded all the same", badCrc, "{\\rtf1 hello}\r\n{x}}}"},
        {"a raw size of 20 cuts nothing", withRawSize(esewriter::LzfuCompress(longer), 20),
         longerText + "}}"},
        {"nor does a raw size of 0", withRawSize(esewriter::LzfuCompress(longer), 0),
         longerText + "}}"},
        {"MELA with a raw size of 0: the whole RTF",
         withRawSize(esewriter::MelaWrap(Narrow("{\\rtf1 plain}")), 0), "{\\rtf1 plain}"},
        {"MELA with a raw size of 5", withRawSize(esewriter::MelaWrap(Narrow("{\\rtf1 plain}")), 5),
         "{\\rtf1 plain}"},
        {"LZFu anywhere else: decoded from byte 16", magicLater, "{\\rtf1 hello}\r\n{x}}}"},
        {"the text ends at its first zero byte",
         esewriter::LzfuCompress(Narrow("{a}\r\n") + B({0}) + Narrow("{b}")), "{a}\r\n"},
        {"MELA: the RTF from byte 16", esewriter::MelaWrap(Narrow("{\\rtf1 plain}")),
         "{\\rtf1 plain}"},
        {"no header: the bytes up to the first zero", Narrow("{\\rtf1 raw}") + B({0, 'x'}),
         "{\\rtf1 raw}"},
        {"a value without text keeps its own file", B({0, 1, 2}), "<kept>"},
        {"so does a compressed value that decodes to nothing", esewriter::LzfuCompress(B({0, 'a'})),
         "<kept>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.value), c.expected) << c.what;
    // A header that claims 2 GiB: eight times the stream is the bound.
    EXPECT_EQ(Run(hugeRaw).size(), 8u * 17 + 2);
    // The text of a stream that leaves the decoder's buffer exactly full, then goes on (it holds
    // no zero byte and no line feed).
    const Bytes full = WindowFilledBySeventeenBytes();
    const Bytes text = PlainLzfuDecode(Bytes(full.begin() + kRtfHeaderSize, full.end()));
    ASSERT_EQ(std::count(text.begin(), text.end(), 0) + std::count(text.begin(), text.end(), '\n'),
              0);
    EXPECT_TRUE(Run(full) == std::string(text.begin(), text.end()) + "}}");
    EXPECT_EQ(reader.DecompressRtfToFile(""), "");
    const std::string missing = tmp.Path() + "/missing.txt";
    EXPECT_EQ(reader.DecompressRtfToFile(missing), missing);
}

// A body whose stream is cut before its end reference is shown as far as it goes and counted
// with the database's damage; a whole one, a MELA body and one stopped by its bound are not.
TEST_F(RtfFile, ACutStreamIsCountedWithTheDatabasesDamage) {
    const Bytes whole = esewriter::LzfuCompress(Narrow("{\\rtf1 hello}"));
    Bytes hugeRaw(16, 0);
    std::copy_n("LZFu", 4, hugeRaw.begin() + 8);
    hugeRaw =
        hugeRaw + B({0xFF, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F});
    struct Case {
        const char* what;
        Bytes value;
        uint64_t damaged;
    };
    const Case cases[] = {
        {"a whole stream", whole, 0},
        {"the same stream cut before its end", Bytes(whole.begin(), whole.end() - 2), 1},
        {"references stopped by eight times the stream", hugeRaw, 0},
        {"MELA", esewriter::MelaWrap(Narrow("{\\rtf1 plain}")), 0},
    };
    for (const Case& c : cases) {
        const uint64_t before = reader.decoder.Damage().Of(DamageKind::kValue);
        EXPECT_NE(Run(c.value), "<kept>") << c.what;
        EXPECT_EQ(reader.decoder.Damage().Of(DamageKind::kValue) - before, c.damaged) << c.what;
        EXPECT_EQ(reader.decoder.Damage().Total() - before, c.damaged) << c.what;
    }
}

TEST_F(RtfFile, RealBodiesDecodeByteForByte) {
    VANTOR_TEST_DATA_OR_SKIP(index, "mail/rtf/index.tsv");
    std::ifstream lines(index);
    std::string line;
    std::getline(lines, line);  // column names
    int bodies = 0;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        const Bytes value = ReadFileBytes(TestDataFile("mail/rtf/" + name + ".bin"));
        const Bytes expected = ReadFileBytes(TestDataFile("mail/rtf/" + name + ".rtf"));
        ASSERT_FALSE(value.empty()) << name;
        RtfHeader header;
        ASSERT_TRUE(ReadRtfHeader(value.data(), value.size(), &header));
        if (header.compressionType == kRtfTypeLzfu) {
            EXPECT_EQ(Decode(value, 65536), expected) << name;
            EXPECT_EQ(Decode(value, 1), expected) << name;
        }
        // The file: the RTF up to its first zero byte; "}}" follows a compressed text without one.
        std::string text(expected.begin(), expected.end());
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) {
            text.resize(zero);
        } else if (header.compressionType == kRtfTypeLzfu) {
            text += "}}";
        }
        EXPECT_EQ(Run(value), text) << name;
        ++bodies;
    }
    EXPECT_EQ(bodies, 20);
}

TEST(BodyFileUtilities, LzfuMagic) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool found;
    };
    const Case cases[] = {
        {"five bytes, the magic at the end", Narrow("xLZFu"), false},
        {"six bytes, the magic at the start", Narrow("LZFuxx"), true},
        {"five bytes, the magic at the start", Narrow("LZFux"), true},
        {"four bytes", Narrow("LZFu"), false},
        {"inside", Narrow("abLZFucd"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsLzfuMagic(c.bytes.data(), c.bytes.size()), c.found) << c.what;
}

}  // namespace
