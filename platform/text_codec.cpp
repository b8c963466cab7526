/*
 * Converts text between Windows-1252 bytes, UTF-8 and UTF-16, and maps ASCII letter case.
 * Windows-1252 is treated as Latin-1 except in 0x80..0x9F, so both directions pass other values
 * through unchanged and consult the 32-entry table for that range alone. The UTF converters decode
 * one code point at a time and put U+FFFD in place of anything malformed.
 */
#include "platform/text_codec.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones keep their C1 value.
constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t Windows1252ToUnicode(uint8_t byte) {
    // Any other byte is its own code point, as in Latin-1.
    if (byte >= 0x80 && byte <= 0x9F) return kHigh1252[byte - 0x80];
    return static_cast<char16_t>(byte);
}

std::u16string DecodeWindows1252(const uint8_t* bytes, size_t length) {
    std::u16string out;
    out.resize(length);
    for (size_t i = 0; i < length; ++i) out[i] = Windows1252ToUnicode(bytes[i]);
    return out;
}

std::string EncodeWindows1252(std::u16string_view text, bool* ok) {
    if (ok) *ok = true;
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // ASCII and U+00A0..U+00FF become the byte of the same value.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        bool found = false;
        // Any other unit is searched for in the table, and a match at index i is written as byte
        // 0x80 + i. Each UTF-16 unit is handled alone, so a surrogate pair is looked up as two
        // separate units.
        for (int i = 0; i < 32; ++i) {
            if (kHigh1252[i] == c) {
                out.push_back(static_cast<char>(0x80 + i));
                found = true;
                break;
            }
        }
        if (!found) {
            out.push_back('?');
            if (ok) *ok = false;
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b0 = static_cast<uint8_t>(text[i]);
        uint32_t cp = 0xFFFD;
        // need counts the continuation bytes the lead byte announces; cp starts from the lead
        // byte's payload bits.
        size_t need = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            need = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            need = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            need = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives one U+FFFD and ends decoding, so its
        // remaining bytes are dropped.
        if (i + need >= text.size() && need > 0) {
            out.push_back(0xFFFD);
            break;
        }
        bool bad = false;
        for (size_t k = 1; k <= need; ++k) {
            auto b = static_cast<uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            // For C3 A9, cp starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects overlong forms (C0 80 gives cp 0 with need 1), values past U+10FFFF and encoded
        // surrogates. Advancing only one byte lets the following bytes be decoded afresh as leads.
        if (bad || (need == 1 && cp < 0x80) || (need == 2 && cp < 0x800) ||
            (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += need + 1;
        // Above U+FFFF a surrogate pair is written: U+1F600 leaves 0xF600, giving 0xD83D and
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate followed by a low one is joined into one code point; any other
        // surrogate becomes U+FFFD, written as three bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string ToUpperAscii(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return out;
}

std::u16string ToLowerAscii(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}
