// Text, hexadecimal, number and date forms of a column value.
#include <string>

#include "ese/column_value.h"
#include "ese/text_readings.h"
#include "platform/date_text.h"
#include "platform/local_time.h"
#include "platform/text_codec.h"

namespace {

constexpr int kLastHiddenYear = 1900;

// The date test: the number converts to a local date, and the local year is after 1900.
bool ShownDate(uint64_t number, CivilTime* local) {
    return FileTimeToLocalCivil(number, local) && local->year > kLastHiddenYear;
}

std::u16string SignedNumberText(uint64_t number) {
    return Utf8ToUtf16(std::to_string(static_cast<int64_t>(number)));
}

}  // namespace

std::u16string CColumnValue::ToString() const {
    if (length_ <= 0) return {};
    const uint8_t* data = Buffer();
    const size_t narrow = EightBitTextLength(data, length_, 0);
    const size_t wide = SixteenBitTextLength(data, length_, 0);
    if (narrow > wide) return DecodeWindows1252(data, narrow);
    return ReadSixteenBitText(data, length_, 0);
}

std::u16string CColumnValue::ToHex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Three characters a byte, " hh", written in place.
    const auto write = [this](char16_t* at) {
        const uint8_t* data = Buffer();
        for (int32_t k = 0; k < length_; ++k, at += 3) {
            at[0] = u' ';
            at[1] = static_cast<char16_t>(kDigits[data[k] >> 4]);
            at[2] = static_cast<char16_t>(kDigits[data[k] & 0x0F]);
        }
    };
    if (length_ <= 0) return {};
    // Short values (ids and keys) are written on the stack and copied once.
    constexpr int32_t kShortMost = 32;
    if (length_ <= kShortMost) {
        char16_t text[kShortMost * 3];
        write(text);
        return std::u16string(text, static_cast<size_t>(length_) * 3);
    }
    std::u16string out(static_cast<size_t>(length_) * 3, u' ');
    write(out.data());
    return out;
}

uint64_t CColumnValue::ToFileTime() const {
    if (length_ != 8) return 0;
    uint64_t number = 0;
    CivilTime local;
    if (!GetHighOrderNumber(&number) || !FileTimeToLocalCivil(number, &local)) {
        return 0;
    }
    return number;
}

std::u16string CColumnValue::FileTimeNumberText() const {
    if (length_ != 8) return {};
    uint64_t number = 0;
    CivilTime local;
    if (!GetHighOrderNumber(&number) || !ShownDate(number, &local)) return {};
    return SignedNumberText(number);
}

std::u16string CColumnValue::ToDateText(bool numeric) const {
    uint64_t number = 0;
    CivilTime local;
    if (!GetHighOrderNumber(&number) || !ShownDate(number, &local)) return {};
    if (numeric) return SignedNumberText(number);
    return FormatDateText(local);
}
