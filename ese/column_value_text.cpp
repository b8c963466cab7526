// Text, hexadecimal, number and date forms of a column value.
#include <cstdio>
#include <string>

#include "ese/column_value.h"
#include "ese/text_readings.h"
#include "platform/local_time.h"
#include "platform/text_codec.h"

namespace {

constexpr int kLastHiddenYear = 1900;

std::u16string AsciiToText(const char* text) {
    std::u16string out;
    for (; *text != '\0'; ++text) out.push_back(static_cast<char16_t>(*text));
    return out;
}

// The value as a FILETIME number: 8 bytes as stored; 1 to 7 bytes fill the high-order end in
// their stored order. False for an empty value or one longer than 8 bytes.
bool FileTimeNumber(const uint8_t* data, int32_t length, uint64_t* number) {
    if (length <= 0 || length > 8) return false;
    uint64_t v = 0;
    for (int32_t k = length - 1; k >= 0; --k) v = (v << 8) | data[k];
    *number = v << (8 * (8 - length));
    return true;
}

// The date test: the number converts to a local date, and the local year is after 1900.
bool ShownDate(uint64_t number, CivilTime* local) {
    return FileTimeToLocalCivil(number, local) && local->year > kLastHiddenYear;
}

std::u16string SignedNumberText(uint64_t number) {
    return AsciiToText(std::to_string(static_cast<int64_t>(number)).c_str());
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
    std::u16string out;
    if (length_ <= 0) return out;
    out.reserve(static_cast<size_t>(length_) * 3);
    const uint8_t* data = Buffer();
    for (int32_t k = 0; k < length_; ++k) {
        out.push_back(u' ');
        out.push_back(static_cast<char16_t>(kDigits[data[k] >> 4]));
        out.push_back(static_cast<char16_t>(kDigits[data[k] & 0x0F]));
    }
    return out;
}

uint64_t CColumnValue::ToFileTime() const {
    if (length_ != 8) return 0;
    uint64_t number = 0;
    CivilTime local;
    if (!FileTimeNumber(Buffer(), length_, &number) || !FileTimeToLocalCivil(number, &local)) {
        return 0;
    }
    return number;
}

std::u16string CColumnValue::FileTimeNumberText() const {
    if (length_ != 8) return {};
    uint64_t number = 0;
    CivilTime local;
    if (!FileTimeNumber(Buffer(), length_, &number) || !ShownDate(number, &local)) return {};
    return SignedNumberText(number);
}

std::u16string CColumnValue::ToDateText(bool numeric) const {
    static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    uint64_t number = 0;
    CivilTime local;
    if (!FileTimeNumber(Buffer(), length_, &number) || !ShownDate(number, &local)) return {};
    if (numeric) return SignedNumberText(number);
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d/%02d/%04d %02d:%02d %s",
                  kDays[((local.dayOfWeek % 7) + 7) % 7], local.month, local.day, local.year,
                  local.hour, local.minute, local.hour < 12 ? "AM" : "PM");
    return AsciiToText(text);
}
