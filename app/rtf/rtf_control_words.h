// The RTF control words that the RTF reader acts on.
#pragma once

#include <cstdint>
#include <string_view>

enum class RtfWord : uint8_t {
    Unknown,
    // text
    Paragraph,  // \par and the section and page ends
    Line,
    Tab,
    CellEnd,    // \cell, \nestcell
    RowEnd,     // \row, \nestrow (RtfWordEntry::character 1 for a nested row)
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
    InTable,
    TableLevel,
    ParagraphShading,
    LeftIndent,
    FirstIndent,
    // table rows
    RowDefaults,
    RowShading,
    CellShading,
    CellBoundary,
    // lists of the old kind (\pn)
    ListBullet,
    ListNumbered,
    ListNumberStyle,  // RtfWordEntry::character: 'd', 'R', 'r', 'A', 'a'
    ListStart,
    ListIndent,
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
    NestedTableProperties,
    ListNumbering,  // \pn
    ListTextBefore,
    ListTextAfter,
    ListFallback,        // \pntext
    SkippedDestination,  // a destination whose content is never shown
};

struct RtfWordEntry {
    RtfWord word = RtfWord::Unknown;
    char16_t character = 0;
};

// The meaning of a control word given by its letters (without backslash and parameter).
RtfWordEntry LookUpRtfWord(std::string_view name);
