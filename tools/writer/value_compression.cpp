/*
 * Produces the compressed stored forms of column values. PackSevenBitAscii and PackSevenBitUnicode
 * check that every character fits in 7 bits and pass the characters to PackSevenBit, which packs
 * them behind a scheme byte. PackXpress prefixes a scheme byte and a 16-bit length to the stream
 * from XpressLz77Compress. XpressLz77Compress is a greedy hash-chain matcher that writes 32-bit
 * flag words ahead of the literals and matches they describe. Each packer returns nullopt when the
 * input does not qualify.
 */
#include "tools/writer/value_compression.h"

#include <array>

#include "tools/writer/byte_order.h"

namespace esewriter {

namespace {

// Byte 0 is a placeholder until the bit count of the last byte is known; characters are packed 7
// bits each, least significant bit first, and each full byte is flushed as soon as 8 bits are
// ready.
std::vector<uint8_t> PackSevenBit(const std::vector<uint8_t>& chars, uint8_t scheme) {
    std::vector<uint8_t> out{0};
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t c : chars) {
        acc |= static_cast<uint32_t>(c & 0x7F) << bits;
        bits += 7;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // When the bits end exactly on a byte boundary (8 characters give 56 bits), the last byte is
    // full and counts as 8.
    int usedInLast = 8;
    if (bits > 0) {
        out.push_back(static_cast<uint8_t>(acc));
        usedInLast = bits;
    }
    // For example 3 ASCII characters give 21 bits, that is 3 bytes with 5 bits used in the last
    // one, so the header is (1 << 3) | 4 = 0x0C.
    out[0] = static_cast<uint8_t>((scheme << 3) | (usedInLast - 1));
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> PackSevenBitAscii(const std::vector<uint8_t>& value) {
    if (value.empty()) return std::nullopt;
    for (uint8_t b : value)
        if (b >= 0x80) return std::nullopt;
    return PackSevenBit(value, 1);
}

std::optional<std::vector<uint8_t>> PackSevenBitUnicode(const std::vector<uint8_t>& value) {
    if (value.empty() || value.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> chars;
    for (size_t i = 0; i < value.size(); i += 2) {
        // Reads the code units as little-endian, so the high byte is at i + 1 and must be zero.
        if (value[i + 1] != 0 || value[i] >= 0x80) return std::nullopt;
        chars.push_back(value[i]);
    }
    return PackSevenBit(chars, 2);
}

std::vector<uint8_t> XpressLz77Compress(const std::vector<uint8_t>& in) {
    constexpr size_t kWindow = 8192;
    constexpr size_t kHashSize = 1 << 12;
    std::vector<uint8_t> out;
    out.reserve(in.size() / 2 + 16);
    std::array<int32_t, kHashSize> head;
    head.fill(-1);
    std::vector<int32_t> prev(in.size(), -1);

    uint32_t flags = 0;
    int flagCount = 0;
    // Reserves the first flag word at the start of the output; it is filled in once its 32 items
    // are known.
    size_t flagPos = out.size();
    out.resize(out.size() + 4);
    size_t nibblePos = SIZE_MAX;  // byte whose high half is free for the next length nibble

    // Flags fill from the most significant bit. A new word is reserved on the 33rd push, before
    // that item's bytes are appended, so each flag word comes before the items it describes.
    auto pushFlag = [&](uint32_t bit) {
        if (flagCount == 32) {
            StoreLe32(out.data() + flagPos, flags);
            flagPos = out.size();
            out.resize(out.size() + 4);
            flags = 0;
            flagCount = 0;
        }
        flags = (flags << 1) | bit;
        ++flagCount;
    };
    auto hashAt = [&](size_t i) {
        // Hashes the next 3 bytes into 4096 buckets; callers make sure i + 2 is in range.
        return ((in[i] << 8) ^ (in[i + 1] << 4) ^ in[i + 2]) & (kHashSize - 1);
    };
    auto insert = [&](size_t i) {
        if (i + 2 >= in.size()) return;
        size_t h = hashAt(i);
        prev[i] = head[h];
        head[h] = static_cast<int32_t>(i);
    };

    size_t i = 0;
    while (i < in.size()) {
        size_t bestLen = 0;
        size_t bestDist = 0;
        if (i + 2 < in.size()) {
            int64_t cand = head[hashAt(i)];
            int tries = 16;
            // Follows the hash chain through at most 16 candidates, none more than 8192 bytes
            // back, so that the distance - 1 shifted left by 3 still fits in the 16-bit word.
            while (cand >= 0 && i - static_cast<size_t>(cand) <= kWindow && tries-- > 0) {
                size_t c = static_cast<size_t>(cand);
                size_t len = 0;
                // A match may overlap the current position. Its length is capped at 65537, so the
                // length - 3 written in the 16-bit escape fits.
                while (i + len < in.size() && len < 65535 + 3 - 1 && in[c + len] == in[i + len])
                    ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = i - c;
                }
                cand = prev[c];
            }
        }
        if (bestLen >= 3) {
            pushFlag(1);
            size_t l = bestLen - 3;
            uint16_t word = static_cast<uint16_t>(((bestDist - 1) << 3) | (l < 7 ? l : 7));
            AppendLe16(out, word);
            if (l >= 7) {
                size_t l2 = l - 7;
                uint8_t nibble = static_cast<uint8_t>(l2 < 15 ? l2 : 15);
                // Lengths beyond 7 share one byte between two matches: the first uses the low half
                // of a new byte and the next match fills its high half.
                if (nibblePos == SIZE_MAX) {
                    nibblePos = out.size();
                    out.push_back(nibble);
                } else {
                    out[nibblePos] |= static_cast<uint8_t>(nibble << 4);
                    nibblePos = SIZE_MAX;
                }
                // For example a match length of 30 gives l = 27, so the word holds 7, the nibble
                // holds 15 and an extra byte holds 5 (3 + 7 + 15 + 5 = 30).
                if (l2 >= 15) {
                    size_t l3 = l2 - 15;
                    if (l3 < 255) {
                        out.push_back(static_cast<uint8_t>(l3));
                    } else {
                        out.push_back(255);
                        AppendLe16(out, static_cast<uint16_t>(bestLen - 3));
                    }
                }
            }
            // Every position covered by a match goes into the hash chains, so later matches can
            // start inside it.
            for (size_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            pushFlag(0);
            out.push_back(in[i]);
            insert(i);
            ++i;
        }
    }
    // Fill the remaining flag bits with ones: the reader then sees a match at the end of input.
    if (flagCount == 32) {
        StoreLe32(out.data() + flagPos, flags);
        flagPos = out.size();
        out.resize(out.size() + 4);
        flags = 0;
        flagCount = 0;
    }
    if (flagCount == 0) {
        flags = 0xFFFFFFFFu;
    } else {
        flags = (flags << (32 - flagCount)) | ((1u << (32 - flagCount)) - 1);
    }
    StoreLe32(out.data() + flagPos, flags);
    return out;
}

std::optional<std::vector<uint8_t>> PackXpress(const std::vector<uint8_t>& value) {
    // The uncompressed size is stored in 16 bits, so longer values cannot be represented.
    if (value.size() > 65535) return std::nullopt;
    // 0x18 is 3 << 3, the same scheme-in-bits-3-and-up layout as the 7-bit forms.
    std::vector<uint8_t> out{0x18};
    AppendLe16(out, static_cast<uint16_t>(value.size()));
    std::vector<uint8_t> stream = XpressLz77Compress(value);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

}  // namespace esewriter
