// Text conversions: Windows-1252 (the code page of western Exchange servers) and UTF-8/UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 bytes to UTF-16; every byte gives one character (the five unassigned bytes map
// to the C1 control of the same value).
std::u16string DecodeWindows1252(const uint8_t* bytes, size_t length);
char16_t Windows1252ToUnicode(uint8_t byte);

// UTF-16 to Windows-1252; `ok` (when given) turns false when a character has no mapping, which
// is then written as '?'.
std::string EncodeWindows1252(std::u16string_view text, bool* ok = nullptr);

// UTF-8 <-> UTF-16. Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// ASCII-only case mapping of UTF-16 text, as used for table names and message classes.
std::u16string ToUpperAscii(std::u16string_view text);
std::u16string ToLowerAscii(std::u16string_view text);
