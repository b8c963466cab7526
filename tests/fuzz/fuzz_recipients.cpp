// Fuzz target for the recipient-list and address-list decoders: they never read outside the
// value, and on values up to 4 KiB they give exactly what the plain definition gives, which reads
// a whole string at every byte offset (the reference below, quadratic in the value's length),
// unless that text is so long that the decoders' bound on the characters they build applies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ese/column_value.h"
#include "ese/text_readings.h"
#include "platform/text_codec.h"
#include "platform/text_replace.h"

namespace {

constexpr uint16_t kAnsiMarker = 0x04E4;     // code page 1252
constexpr uint16_t kUnicodeMarker = 0x04B0;  // code page 1200
constexpr size_t kShortestText = 5;

uint8_t ByteAt(const uint8_t* data, int64_t length, int64_t k) {
    return k >= 0 && k < length ? data[k] : 0;
}

std::u16string PickText(const uint8_t* data, int64_t length, int64_t offset, int32_t limit) {
    std::u16string narrow = ReadEightBitText(data, length, offset);
    if (static_cast<int64_t>(narrow.size()) < limit)
        return ReadSixteenBitText(data, length, offset);
    return narrow;
}

// Whether a text of more than five characters looks like an address: an "@" after its first
// character followed later by a ".", or else a "CN" after its first character.
bool Qualifies(const std::u16string& text, bool anyCaseCn) {
    const size_t at = text.find(u'@');
    const size_t dot = text.find(u'.');
    if (at != std::u16string::npos && at >= 1 && dot != std::u16string::npos && dot > at) {
        return true;
    }
    const std::u16string probe = anyCaseCn ? ToUpperAscii(text) : text;
    return probe.find(u"CN", 1) != std::u16string::npos;
}

struct Address {
    std::u16string text;
    bool wide = false;
};

// Steps shared by both scans at offset j: the text there (8-bit, or the picked reading when
// the 8-bit one is short), qualified and valid, lower-cased without apostrophes. False when
// nothing is taken at j.
bool TakeAddress(const uint8_t* data, int64_t length, int64_t j, bool anyCaseCn, Address* out) {
    out->text = ReadEightBitText(data, length, j);
    out->wide = false;
    if (out->text.size() < kShortestText) {
        out->text = PickText(data, length, j, static_cast<int32_t>(length));
        out->wide = true;
    }
    if (out->text.size() <= kShortestText) return false;
    if (!Qualifies(out->text, anyCaseCn) || !IsValidAddress(out->text)) return false;
    out->text = ToLowerAscii(out->text);
    std::erase(out->text, u'\'');
    return true;
}

int64_t Advance(const Address& address) {
    const auto n = static_cast<int64_t>(address.text.size());
    return address.wide ? 2 * n : n;
}

std::u16string ReferenceRecipients(const uint8_t* d, int64_t len) {
    if (len <= 0) return {};
    std::vector<std::u16string> kept;
    std::u16string result;

    // Names: each behind a header that starts with a code-page marker word.
    for (int64_t i = 0; i < len; ++i) {
        const unsigned marker = ByteAt(d, len, i) | (ByteAt(d, len, i + 1) << 8);
        if (marker != kAnsiMarker && marker != kUnicodeMarker) continue;
        const uint8_t n = ByteAt(d, len, i + 2);
        const uint8_t kind = ByteAt(d, len, i + 6);
        const uint8_t narrow = ByteAt(d, len, i + 9);
        std::u16string name;
        if (narrow != 0) {
            const bool longHeader = kind == 0x3E || kind == 0x42 || kind == 0x45 || kind == 0x0A;
            const int64_t start = i + (longHeader ? 6 : 4);
            if (start < len) name = ReadEightBitText(d, len, start + 2);
        } else {
            name = PickText(d, len, i + 6, n);
        }
        if (name.size() > kShortestText) {
            kept.push_back(name);
            result += name;
            result += u';';
        }
        i += n;
    }

    // Addresses: a string read at every byte offset; an accepted one is skipped over.
    Address address;
    for (int64_t j = 0; j < len; ++j) {
        if (!TakeAddress(d, len, j, false, &address)) continue;
        if (address.wide) {
            address.text = StripDuplicateLocalPart(address.text, d, static_cast<int32_t>(j));
        }
        const bool listed = std::any_of(kept.begin(), kept.end(), [&](const std::u16string& k) {
            return ToLowerAscii(k) == address.text;
        });
        if (!listed) {
            kept.push_back(address.text);
            result += address.text;
            result += u';';
        }
        j += Advance(address);
    }

    if (!result.empty()) result.pop_back();
    ReplaceTabs(result);
    return result;
}

std::u16string ReferenceAddressList(const uint8_t* d, int64_t len) {
    if (len < 4) return {};
    // The display name's count stands at byte 4 (form A) or, failing that, at byte 2 (form B).
    bool formA = true;
    int64_t n = ByteAt(d, len, 4);
    if (n >= len) {
        formA = false;
        n = ByteAt(d, len, 2);
        if (n >= len) return {};
    }
    if (n <= 1) return {};

    std::u16string result;
    for (int64_t k = 0; k < n; ++k) {
        if (ByteAt(d, len, k + 5) == 0) continue;
        result.push_back(static_cast<char16_t>(ByteAt(d, len, formA ? k + 5 : k + 3)));
    }

    Address address;
    for (int64_t j = 0; j < len; ++j) {
        if (!TakeAddress(d, len, j, true, &address)) continue;
        result += u'<';
        result += address.text;
        result += u">,";
        j += Advance(address);
    }

    if (result.size() > kShortestText && result.back() == u',') result.pop_back();
    ReplaceTabs(result);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A separate copy (with the value's zero tail) makes reads past the data visible.
    const CColumnValue value(data, static_cast<uint32_t>(size));
    const std::u16string recipients = value.DecodeRecipients();
    const std::u16string addresses = value.DecodeAddressList();
    if (size <= 4096 && size > 0) {
        const std::vector<uint8_t> copy(data, data + size);
        std::vector<uint8_t> padded(copy);
        padded.insert(padded.end(), 3, 0);
        const auto length = static_cast<int64_t>(size);
        // Names may overlap and so exceed the value's length; addresses never do.
        constexpr size_t kBuiltMost = size_t{1} << 18;
        const std::u16string reference = ReferenceRecipients(padded.data(), length);
        if (reference.size() + size < kBuiltMost && recipients != reference) __builtin_trap();
        if (addresses != ReferenceAddressList(padded.data(), length)) __builtin_trap();
    }
    return 0;
}
