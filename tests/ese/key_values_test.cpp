// Key values built from branch and long-value keys.
#include "ese/key_values.h"

#include <gtest/gtest.h>

#include "ese/page_decoder.h"
#include "tests/support/bytes.h"

namespace {

// A leading 0x7F mark is dropped and the rest is read big-endian and zero-filled. For example, 7F
// 80 00 00 01 gives 0x8000000100000000. A leading 00 is kept as a value byte, and an empty key
// gives 0.
TEST(KeyValues, SeparatorKeysSkipTheirMarks) {
    const std::pair<Bytes, int64_t> cases[] = {
        {{0x7F, 0x01, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0x05}, 5},
        {{0x7F, 0, 0, 0, 0, 0, 0, 0, 0x09}, 9},
        {{0x00, 0, 0, 0, 0, 0, 0, 0x0A}, 10},
        {{0x7F, 0x80, 0, 0, 0x01}, static_cast<int64_t>(0x8000000100000000ULL)},
        {{0x12}, 0x1200000000000000LL},
        {{}, 0},
    };
    for (const auto& [key, value] : cases)
        EXPECT_EQ(SeparatorKeyToInt64(key.data(), static_cast<uint32_t>(key.size())), value);
}

// At most eight bytes are read: the ninth is ignored, and two bytes fill the top of the value with
// zeros below.
TEST(KeyValues, SuffixesReadBigEndianAndZeroFilled) {
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(KeySuffixToInt64(key.data(), 9), 0x0102030405060708LL);
    EXPECT_EQ(KeySuffixToInt64(key.data(), 2), 0x0102000000000000LL);
    EXPECT_EQ(KeySuffixToInt64(nullptr, 0), 0);
}

TEST(KeyValues, AssembledFromPrefixAndSuffix) {
    const Bytes prefix = {0x7F, 0x80, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    const Bytes suffix = {0xAA, 0xBB};
    // Prefix length 3: 7F 80 00 AA BB, then zeros; the leading 7F is skipped.
    EXPECT_EQ(AssembleSeparatorKey64(prefix.data(), 10, suffix.data(), 2, 3),
              static_cast<int64_t>(0x8000AABB00000000ULL));
    // Prefix length above 8: the prefix alone.
    EXPECT_EQ(AssembleSeparatorKey64(prefix.data(), 10, suffix.data(), 2, 9),
              static_cast<int64_t>(0x800000123456789AULL));

    const Bytes lvPrefix = {0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x10, 0x00};
    const Bytes lvSuffix = {0x20, 0x00};
    // The key takes the first prefix-length bytes of the prefix, then the suffix. With length 6,
    // 00 00 00 07 00 00 followed by 20 00 gives 0x0000000700002000, and its high 32 bits are 7.
    EXPECT_EQ(CEsePageDecoder::AssembleKey64(lvPrefix.data(), 8, lvSuffix.data(), 2, 6),
              0x0000000700002000LL);
    EXPECT_EQ(CEsePageDecoder::AssembleKey64(lvPrefix.data(), 8, lvSuffix.data(), 2, 8),
              0x0000000700001000LL);  // seven prefix bytes and a zero byte
    EXPECT_EQ(CEsePageDecoder::GetHighPart(0x0000000700002000LL), 7u);
}

TEST(KeyValues, SwapReversesTheEightBytes) {
    // Swapping twice restores the value, negative values included.
    EXPECT_EQ(SwapInt64Bytes(0x0102030405060708LL), 0x0807060504030201LL);
    EXPECT_EQ(SwapInt64Bytes(SwapInt64Bytes(-5)), -5);
}

}  // namespace

// The key is written as the prefix's first nodePrefixLength bytes (capped at the prefix's length),
// then the suffix, then zeros up to capacity. The return value is the full key length even when
// capacity cuts the key short, as in the last case.
TEST(KeyValues, NodeKeysTakeThePrefixTheNodeUsesThenTheSuffix) {
    const Bytes prefix = {0x80, 0, 0, 0, 0, 0, 0, 0x05};
    const Bytes suffix = {0, 0, 0x10, 0};
    struct Case {
        const char* what;
        uint32_t nodePrefixLength;
        uint32_t capacity;
        Bytes key;
        uint32_t length;
    };
    const Case cases[] = {
        {"all of the prefix", 8, 12, {0x80, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0x10, 0}, 12},
        {"part of the prefix, zero-filled", 2, 12, {0x80, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0}, 6},
        {"no more prefix than the page holds",
         30,
         16,
         {0x80, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0x10, 0, 0, 0, 0, 0},
         12},
        {"cut at the capacity", 8, 4, {0x80, 0, 0, 0}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pre-filling with 0xEE makes any byte the function left unwritten show up in the
        // comparison.
        Bytes key(c.capacity, 0xEE);
        EXPECT_EQ(AssembleNodeKey(prefix.data(), static_cast<uint32_t>(prefix.size()),
                                  c.nodePrefixLength, suffix.data(),
                                  static_cast<uint32_t>(suffix.size()), key.data(), c.capacity),
                  c.length);
        EXPECT_EQ(key, c.key);
    }
}
