/*
 * Measures and reads zero-terminated text at a byte offset, as 8-bit Windows-1252 or 16-bit
 * little-endian units. Each reader first takes the length, then converts just that many bytes or
 * units.
 */
#include "ese/text_readings.h"

#include <cstring>

#include "platform/text_codec.h"

size_t EightBitTextLength(const uint8_t* data, int64_t length, int64_t offset) {
    // An offset at or past the end gives 0. With no zero byte left, the length is every remaining
    // byte.
    if (data == nullptr || offset < 0 || offset >= length) return 0;
    const uint8_t* start = data + offset;
    const auto available = static_cast<size_t>(length - offset);
    const void* zero = std::memchr(start, 0, available);
    return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : available;
}

size_t SixteenBitTextLength(const uint8_t* data, int64_t length, int64_t offset) {
    // An offset at or past the length skips the loop and gives 0.
    if (data == nullptr || offset < 0) return 0;
    size_t count = 0;
    for (int64_t q = offset; q < length; q += 2) {
        // An odd final byte is read alone as a unit; for example, with length 5 and offset 0, the
        // unit at 4 has only its low byte.
        if (SixteenBitUnitAt(data, length, q) == 0) break;
        ++count;
    }
    return count;
}

std::u16string ReadEightBitText(const uint8_t* data, int64_t length, int64_t offset) {
    const size_t count = EightBitTextLength(data, length, offset);
    // Empty text skips the conversion.
    if (count == 0) return {};
    return DecodeWindows1252(data + offset, count);
}

std::u16string ReadSixteenBitText(const uint8_t* data, int64_t length, int64_t offset) {
    const size_t count = SixteenBitTextLength(data, length, offset);
    std::u16string text(count, u'\0');
    for (size_t k = 0; k < count; ++k) {
        text[k] = static_cast<char16_t>(
            SixteenBitUnitAt(data, length, offset + static_cast<int64_t>(2 * k)));
    }
    return text;
}
