// Byte strings for hand-built values: from numbers, from 8-bit and 16-bit text, joined with +.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// One byte per number (each taken modulo 256).
inline Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The bytes of a text, one a character.
inline Bytes Narrow(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// An ASCII text as UTF-16LE: each character followed by a zero byte.
inline Bytes Wide(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// The same as text, as a file written in UTF-16LE reads back.
inline std::string WideText(const std::string& ascii) {
    const Bytes wide = Wide(ascii);
    return std::string(wide.begin(), wide.end());
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
