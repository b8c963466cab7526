// The characters that the Symbol font draws for its bytes: RTF text in a font of the symbol
// character set (\fcharset2) stands for these, not for the letters of a code page.
#pragma once

#include <cstdint>

// The Unicode character that the Symbol font draws for `byte`. Bytes to which the font gives no
// character are returned in the private use area (U+F000 + byte), as Windows gives symbol fonts'
// characters; a character already there (U+F020 to U+F0FF) can be mapped through `byte`'s
// mapping by passing its low byte.
char16_t SymbolFontToUnicode(uint8_t byte);
