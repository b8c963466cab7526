// Small bodies whose text costs the text engine far more to lay out than their size suggests:
// many looks over letters of many scripts (each look loads fallback fonts for every script),
// many sizes over complex-script letters, the largest font size over a whole body, and long runs
// of combining marks on one base letter (shaped as one cluster). Each body is made to a given
// length in bytes, so that the same shape can be measured at several sizes. Shared by the RTF
// reader's tests, its fuzz seeds and its benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One letter from each of many scripts, most of them shaped with the help of fallback fonts.
inline const std::vector<char16_t>& LettersOfManyScripts() {
    static const std::vector<char16_t> letters = {
        0x0915, 0x0995, 0x0A15, 0x0A95, 0x0B15, 0x0B95, 0x0C15, 0x0C95, 0x0D15, 0x0D9A,
        0x0E01, 0x0E81, 0x0F40, 0x1000, 0x1780, 0x0628, 0x05D0, 0x0531, 0x0710, 0x0780,
        0x07CA, 0x03B1, 0x0430, 0x10D0, 0xAC00, 0x1200, 0x13A0, 0x1401, 0x1681, 0x16A0,
        0x1820, 0x1900, 0x1950, 0x1A00, 0x1B05, 0x1B83, 0x1C00, 0x1C5A, 0x2C00, 0x2D30,
        0x3042, 0x30A2, 0x3105, 0x4E00, 0xA000, 0xA500, 0xA6A0, 0xA800, 0xA840, 0xA882,
        0xA90A, 0xA930, 0xA984, 0xAA00, 0xAA80, 0xABC0,
    };
    return letters;
}

// The first 16 of them: letters of complex scripts (Indic, Thai, Lao, Tibetan, Myanmar, Khmer,
// Arabic).
constexpr size_t kComplexScriptLetters = 16;

inline std::string UnicodeEscape(char16_t unit) {
    return "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
}

struct HeavyLayoutShape {
    const char* name;
    std::string (*make)(size_t bytes);  // a body of about `bytes` bytes (never more)
};

namespace heavy_layout_detail {

// Closes `body` (made of whole units, each appended only while it fits) with "}".
inline std::string Closed(std::string body) {
    return body + "}";
}

// A body of `bytes` at most: `head`, then units made by `unit(i)` while they fit.
template <typename Unit>
std::string Repeated(const std::string& head, size_t bytes, Unit unit) {
    std::string body = head;
    for (int i = 0;; ++i) {
        const std::string next = unit(i);
        if (body.size() + next.size() + 1 > bytes) break;
        body += next;
    }
    return Closed(std::move(body));
}

inline std::string FontTable(int fonts) {
    std::string table = "{\\fonttbl";
    for (int i = 0; i < fonts; ++i)
        table += "{\\f" + std::to_string(i) + " Face " + std::to_string(i) + ";}";
    return table + "}";
}

}  // namespace heavy_layout_detail

inline std::vector<HeavyLayoutShape> HeavyLayoutShapes() {
    using namespace heavy_layout_detail;
    return {
        // Runs in many fonts, each with a letter of every script above.
        {"LooksTimesScripts",
         [](size_t bytes) {
             std::string letters;
             for (char16_t letter : LettersOfManyScripts()) letters += UnicodeEscape(letter);
             return Repeated("{\\rtf1\\ansi" + FontTable(128), bytes, [&](int i) {
                 return "{\\f" + std::to_string(i % 128) + " " + letters + "}";
             });
         }},
        // As many fonts over Latin text as are shown in fonts of their own, then runs in further
        // fonts, each with a letter of every script: these go to the default font.
        {"LatinLooksThenScripts",
         [](size_t bytes) {
             std::string letters;
             for (char16_t letter : LettersOfManyScripts()) letters += UnicodeEscape(letter);
             std::string head = "{\\rtf1\\ansi" + FontTable(128);
             for (int i = 0; i < 64; ++i) head += "{\\f" + std::to_string(i) + " x}";
             return Repeated(head, bytes, [&](int i) {
                 return "{\\f" + std::to_string(64 + i % 64) + " " + letters + "}";
             });
         }},
        // Runs in many sizes, each with the complex-script letters.
        {"SizesTimesComplexLetters",
         [](size_t bytes) {
             std::string letters;
             for (size_t i = 0; i < kComplexScriptLetters; ++i)
                 letters += UnicodeEscape(LettersOfManyScripts()[i]);
             return Repeated("{\\rtf1\\ansi ", bytes, [&](int i) {
                 return "{\\fs" + std::to_string(2 + i % 3000) + " " + letters + "}";
             });
         }},
        // Runs in many sizes of one Devanagari letter.
        {"SizesOfOneLetter",
         [](size_t bytes) {
             return Repeated("{\\rtf1\\ansi ", bytes, [](int i) {
                 return "{\\fs" + std::to_string(2 + i % 3000) + " \\u2325?}";
             });
         }},
        // Words in the largest size, one paragraph.
        {"HugeSize",
         [](size_t bytes) {
             return Repeated("{\\rtf1\\ansi\\fs3276 ", bytes,
                             [](int i) { return "word" + std::to_string(i % 10) + " "; });
         }},
        // Paragraphs of words in the largest size.
        {"HugeSizeParagraphs",
         [](size_t bytes) {
             return Repeated("{\\rtf1\\ansi\\fs3276 ", bytes, [](int i) {
                 return "word" + std::to_string(i % 10) + (i % 8 == 7 ? "\\par " : " ");
             });
         }},
        // One base letter, then combining acute accents as bytes of code page 1258 (0xEC).
        {"MarksInCodePage1258",
         [](size_t bytes) {
             return Repeated("{\\rtf1\\ansi\\ansicpg1258 a", bytes,
                             [](int) { return std::string("\xEC"); });
         }},
        // One base letter, then combining acute accents as \u escapes.
        {"MarksAsUnicodeEscapes",
         [](size_t bytes) {
             return Repeated("{\\rtf1\\ansi\\uc0 a", bytes,
                             [](int) { return std::string("\\u769 "); });
         }},
    };
}

// A text body in UTF-16LE of `bytes` bytes: one base letter, then combining acute accents.
inline std::string TextBodyOfMarks(size_t bytes) {
    std::string body = std::string("a\0", 2);
    while (body.size() + 2 <= bytes) body += std::string("\x01\x03", 2);
    return body;
}
