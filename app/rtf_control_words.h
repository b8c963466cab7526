// The RTF control words that the RTF reader acts on.
#pragma once

#include <cstdint>
#include <string_view>

enum class RtfWord : uint8_t {
    Unknown,
    // text
    Paragraph,  // \par and the section, page and table-row ends
    Line,
    Tab,        // \tab and the table-cell ends
    Character,  // a control word that stands for one character (RtfWordEntry::character)
    Unicode,
    UnicodeSkip,
    Binary,
    // character formatting
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    Foreground,
    Background,
    Highlight,
    Font,
    Superscript,
    Subscript,
    NoSuperSub,
    // paragraph formatting
    ParagraphDefault,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    // tables
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // destinations
    FontTable,
    ColorTable,
    Object,
    Result,
    SkippedDestination,  // a destination whose content is never shown
};

struct RtfWordEntry {
    RtfWord word = RtfWord::Unknown;
    char16_t character = 0;
};

// The meaning of a control word given by its letters (without backslash and parameter).
RtfWordEntry LookUpRtfWord(std::string_view name);
