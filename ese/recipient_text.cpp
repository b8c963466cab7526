// Recipient-list and address-list texts: display names behind code-page headers and the
// addresses found by reading a string at every byte offset of the value. Every read is bounded
// to the data: a header is read only as far as the data holds it, and a reading (a string up to
// its first zero) that runs to the data's end ends there. The readings at all offsets are examined
// without building them (a text is built only when it is taken), so that a value is decoded in time
// that grows with its length.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "ese/column_value.h"
#include "ese/text_readings.h"
#include "platform/coding.h"
#include "platform/text_codec.h"
#include "platform/text_replace.h"

namespace {

constexpr uint16_t kAnsiMarker = 0x04E4;     // code page 1252
constexpr uint16_t kUnicodeMarker = 0x04B0;  // code page 1200
constexpr size_t kShortestText = 5;

// A name's header: the code-page marker word, the name's length at byte 2, its kind at byte 6
// and at byte 9 a byte that is not zero for an 8-bit name.
constexpr int64_t kNameHeaderSize = 10;

std::u16string PickText(const uint8_t* data, int64_t length, int64_t offset, int32_t limit) {
    std::u16string narrow = ReadEightBitText(data, length, offset);
    if (static_cast<int64_t>(narrow.size()) < limit)
        return ReadSixteenBitText(data, length, offset);
    return narrow;
}

// A character that an address may hold, letters in either case (none beyond ASCII).
bool AddressCharacter(uint32_t c) {
    static constexpr std::u16string_view kMarks = u"!$&*-=^`|~#%'+/\\?_{}@.";
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c < 0x80 && kMarks.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

// The characters of the readings of a value at every byte offset, without building the texts:
// the 8-bit reading at k is bytes k, k+1, ... up to a zero byte; the 16-bit reading at k is the
// units at k, k+2, ... up to a zero unit. Each question "the first position at or after j, in
// steps of one character, where ... holds" is answered by a finder that remembers its last
// answer; the scans ask with positions that only grow (or step back by less than a header), so
// that all answers together read each byte a bounded number of times.
class ReadingScan {
  public:
    ReadingScan(const uint8_t* data, int64_t length, bool wide)
        : d_(data), len_(length), step_(wide ? 2 : 1) {}

    // Position one past the reading at j: its first zero character (or the end).
    int64_t End(int64_t j) {
        return Find(zero_, j, [&](int64_t k) { return Char(k) == 0; });
    }
    // Number of characters of the reading at j.
    int64_t Count(int64_t j) { return j >= len_ ? 0 : (End(j) - j) / step_; }
    // Position of the first character c at or after j, or the end of data.
    int64_t NextAt(int64_t j) {
        return Find(at_, j, [&](int64_t k) { return Char(k) == '@'; });
    }
    int64_t NextDot(int64_t j) {
        return Find(dot_, j, [&](int64_t k) { return Char(k) == '.'; });
    }
    // Position of the first "CN" (or, with `anyCase`, "cn" in any case) at or after j.
    int64_t NextCn(int64_t j, bool anyCase) {
        return Find(anyCase ? cnAny_ : cn_, j, [&](int64_t k) {
            uint32_t c = Char(k);
            uint32_t n = Char(k + step_);
            if (anyCase) {
                if (c == 'c') c = 'C';
                if (n == 'n') n = 'N';
            }
            return c == 'C' && n == 'N';
        });
    }
    // Position of the first character an address cannot hold (a zero ends no search).
    int64_t NextBad(int64_t j) {
        return Find(bad_, j, [&](int64_t k) {
            const uint32_t c = Char(k);
            return c != 0 && !AddressCharacter(c);
        });
    }
    // Far beyond every position of the data.
    int64_t Beyond() const { return len_ + 2; }

  private:
    struct Finder {
        int64_t from = -1;  // the answer is the first match at or after `from`
        int64_t found = -1;
    };
    // The character at k (never before the data); beyond the data it is zero.
    uint32_t Char(int64_t k) const {
        if (k >= len_) return 0;
        return step_ == 1 ? d_[k] : SixteenBitUnitAt(d_, len_, k);
    }
    template <typename Match>
    int64_t Find(Finder (&finders)[2], int64_t j, Match match) {
        Finder& f = finders[step_ == 2 ? (j & 1) : 0];
        if (f.from >= 0 && j >= f.from && j <= f.found) return f.found;
        int64_t stop = Beyond();
        if (f.from >= 0 && j < f.from) stop = f.from;  // between j and `from` only
        for (int64_t k = j; k < len_ && k < stop; k += step_) {
            if (match(k)) {
                f.from = j;
                f.found = k;
                return k;
            }
        }
        if (stop != Beyond()) {
            f.from = j;
            return f.found;
        }
        // No match in the data: the reading's end lies where the data ends, on its step.
        int64_t end = j;
        if (end < len_) end += ((len_ - j) + step_ - 1) / step_ * step_;
        f.from = j;
        f.found = end;
        return end;
    }

    const uint8_t* d_;
    int64_t len_;
    int64_t step_;
    Finder zero_[2], at_[2], dot_[2], cn_[2], cnAny_[2], bad_[2];
};

// Whether the reading at j (of `count` characters, ending at `end`) looks like an address: an
// "@" after its first character followed later by a ".", or else a "CN" after its first
// character; and whether every character may stand in an address.
bool QualifiesAndValid(ReadingScan& scan, int64_t j, int64_t end, int64_t step, bool anyCaseCn) {
    const int64_t at = scan.NextAt(j);
    const int64_t dot = scan.NextDot(j);
    bool qualifies = at < end && at > j && dot < end && dot > at;
    if (!qualifies) qualifies = scan.NextCn(j + step, anyCaseCn) + step < end;
    return qualifies && scan.NextBad(j) >= end;
}

// Characters that the readings of one value may build at most (names and addresses taken): a
// hostile value could otherwise make a text that grows with the square of its length. Far more
// than the recipients of any real item.
constexpr int64_t kMaxBuiltCharacters = int64_t{1} << 18;

struct Address {
    std::u16string text;
    bool wide = false;
};

// The scan of addresses over a value: at each offset j the 8-bit reading, or the 16-bit one when
// the 8-bit one is short, qualified and valid, lower-cased without apostrophes. False when
// nothing is taken at j.
class AddressScan {
  public:
    AddressScan(const uint8_t* data, int64_t length, bool anyCaseCn)
        : d_(data),
          len_(length),
          anyCaseCn_(anyCaseCn),
          narrow_(data, length, false),
          wide_(data, length, true) {}

    bool Take(int64_t j, Address* out) {
        int64_t count = narrow_.Count(j);
        bool wide = false;
        ReadingScan* scan = &narrow_;
        if (count < static_cast<int64_t>(kShortestText)) {
            wide = true;
            // The 16-bit reading, unless the 8-bit one has as many characters as the value.
            if (count < len_) {
                scan = &wide_;
                count = wide_.Count(j);
            }
        }
        if (count <= static_cast<int64_t>(kShortestText)) return false;
        const int64_t step = scan == &wide_ ? 2 : 1;
        const int64_t end = j + count * step;
        if (!QualifiesAndValid(*scan, j, end, step, anyCaseCn_)) return false;
        if (count > kMaxBuiltCharacters - built_) return false;
        built_ += count;
        out->text =
            scan == &wide_ ? ReadSixteenBitText(d_, len_, j) : ReadEightBitText(d_, len_, j);
        out->wide = wide;
        out->text = ToLowerAscii(out->text);
        std::erase(out->text, u'\'');
        return true;
    }

  private:
    const uint8_t* d_;
    int64_t len_;
    bool anyCaseCn_;
    ReadingScan narrow_;
    ReadingScan wide_;
    int64_t built_ = 0;
};

int64_t Advance(const Address& address) {
    const auto n = static_cast<int64_t>(address.text.size());
    return address.wide ? 2 * n : n;
}

}  // namespace

std::u16string CColumnValue::PickRecipientText(const uint8_t* start, int32_t limit) const {
    if (length_ <= 0 || start == nullptr) return {};
    const auto base = reinterpret_cast<uintptr_t>(Buffer());
    const auto at = reinterpret_cast<uintptr_t>(start);
    if (at < base || at - base >= static_cast<uintptr_t>(length_)) return {};
    return PickText(Buffer(), length_, static_cast<int64_t>(at - base), limit);
}

bool IsValidAddress(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return AddressCharacter(c); });
}

std::u16string StripDuplicateLocalPart(const std::u16string& address, const uint8_t* bytes,
                                       int32_t offset) {
    const size_t at = address.find(u'@');
    if (at == std::u16string::npos || bytes == nullptr) return address;
    const std::u16string local = at > 1 ? address.substr(1, at - 1) : std::u16string();
    const int64_t size = static_cast<int64_t>(local.size());
    if (offset - size - 1 <= 0) return address;
    // The bytes are a value's buffer, so the reading ends at the latest in its zero tail.
    const uint8_t* text = bytes + (offset - size + 1);
    size_t count = 0;
    while (text[count] != 0) ++count;
    if (ToLowerAscii(DecodeWindows1252(text, count)) == local) return address.substr(1);
    return address;
}

std::u16string CColumnValue::DecodeRecipients() const {
    if (length_ <= 0) return {};
    const uint8_t* d = Buffer();
    const int64_t len = length_;
    // The kept texts, lower-cased: a repeat of one of them is not listed again.
    std::unordered_set<std::u16string> kept;
    std::u16string result;

    // Names: each behind a header that starts with a code-page marker word.
    ReadingScan narrowNames(d, len, false);
    ReadingScan wideNames(d, len, true);
    int64_t built = 0;
    for (int64_t i = 0; 2 <= len - i; ++i) {
        const unsigned marker = ReadU16(d + i);
        if (marker != kAnsiMarker && marker != kUnicodeMarker) continue;
        // The part of the header the value holds; the rest reads as zero.
        uint8_t header[kNameHeaderSize] = {};
        std::memcpy(header, d + i, static_cast<size_t>(std::min(kNameHeaderSize, len - i)));
        const uint8_t n = header[2];
        const uint8_t kind = header[6];
        const uint8_t narrow = header[9];
        // The name's reading: its place, width and length, before any text is built.
        int64_t at = -1;
        bool wide = false;
        int64_t count = 0;
        if (narrow != 0) {
            const bool longHeader = kind == 0x3E || kind == 0x42 || kind == 0x45 || kind == 0x0A;
            const int64_t start = i + (longHeader ? 6 : 4);
            if (start < len) {
                at = start + 2;
                count = narrowNames.Count(at);
            }
        } else if (6 < len - i) {
            at = i + 6;
            count = narrowNames.Count(at);
            if (count < n) {
                wide = true;
                count = wideNames.Count(at);
            }
        }
        if (count > static_cast<int64_t>(kShortestText) && count <= kMaxBuiltCharacters - built) {
            built += count;
            const std::u16string name =
                wide ? ReadSixteenBitText(d, len, at) : ReadEightBitText(d, len, at);
            kept.insert(ToLowerAscii(name));
            result += name;
            result += u';';
        }
        i += n;
    }

    // Addresses: a string read at every byte offset; an accepted one is skipped over.
    AddressScan scan(d, len, false);
    Address address;
    for (int64_t j = 0; j < len; ++j) {
        if (!scan.Take(j, &address)) continue;
        if (address.wide) {
            address.text = StripDuplicateLocalPart(address.text, d, static_cast<int32_t>(j));
        }
        if (kept.insert(address.text).second) {
            result += address.text;
            result += u';';
        }
        j += Advance(address);
    }

    if (!result.empty()) result.pop_back();
    ReplaceTabs(result);
    return result;
}

std::u16string CColumnValue::DecodeAddressList() const {
    const int64_t len = length_;
    // The display name's count stands at byte 4 (form A) or, failing that, at byte 2 (form B);
    // a value that ends before byte 4 names nobody.
    if (len < 5) return {};
    const uint8_t* d = Buffer();
    bool formA = true;
    int64_t n = d[4];
    if (n >= len) {
        formA = false;
        n = d[2];
        if (n >= len) return {};
    }
    if (n <= 1) return {};

    // The name's characters at bytes 5 on (form B: 3 on), each taken where byte k + 5 is not zero;
    // the value's end ends the name.
    std::u16string result;
    for (int64_t k = 0; k < n && 5 < len - k; ++k) {
        if (d[k + 5] == 0) continue;
        result.push_back(static_cast<char16_t>(d[formA ? k + 5 : k + 3]));
    }

    AddressScan scan(d, len, true);
    Address address;
    for (int64_t j = 0; j < len; ++j) {
        if (!scan.Take(j, &address)) continue;
        result += u'<';
        result += address.text;
        result += u">,";
        j += Advance(address);
    }

    if (result.size() > kShortestText && result.back() == u',') result.pop_back();
    ReplaceTabs(result);
    return result;
}
