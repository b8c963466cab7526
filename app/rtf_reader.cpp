#include "app/rtf_reader.h"

#include <QColor>
#include <QFont>
#include <QLatin1String>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/combining_runs.h"
#include "app/rtf_code_pages.h"
#include "app/rtf_control_words.h"

namespace {

// Groups nested deeper than this are read over without showing their content: the group states
// live in a vector, and the bound keeps hostile input from growing it without end.
constexpr size_t kMaxGroupDepth = 1024;
// Numeric parameters are clamped to this magnitude; longer digit strings are read over.
constexpr int64_t kMaxParameter = 1000000000;
constexpr int kWindowsLatin1 = 1252;
constexpr int kDefaultFontSize = 24;  // half-points
// The largest font shown, in half-points (96 points, 128 pixels at 96 dots an inch). The text
// engine's time to lay out text grows with its size, and past some 128 pixels it gets much
// slower: 256 KiB of words at 144 points, wrapped at a page width, take over 100 s in the fuzz
// build, at 96 points 1.3 s. Larger sizes are shown at this one.
constexpr int kMaxFontSize = 192;
constexpr qsizetype kMaxFontNameBytes = 256;
// The text engine finds each inserted run's format in the document's format collection by a hash
// of the format's properties, in which a list of font families counts by its type alone: formats
// that differ only in their font share one hash, and each run would be compared with the formats
// of every other font before it, a time that grows with the square of the body's fonts. Each
// distinct format made here carries its own number, as text, in this property, which the engine
// hashes by value and which nothing shows.
constexpr int kFormatNumberProperty = QTextFormat::UserProperty + 1;
// Pairs of a font (family, size, weight, slant and vertical position) and a script of the text
// shown in it, over one body. The text engine resolves a font anew for every script of the text
// it shows (Latin, digits and symbols count as one): a look-up in the system's font configuration
// and a list of fallback fonts for the script, some 8 ms a pair on an 8-core machine, and past
// 256 fonts in its process-wide cache a scan of that cache for every new one. A body of a few
// kilobytes in a hundred fonts, each over letters of fifty scripts, would hold the window for most
// of a minute. A run whose font would pass the bound is shown in the nearest font already used
// that stays within it, or else in the document's default font (family and size, regular), which
// is never refused: its pairs are bounded by the scripts there are. Mail bodies use a handful of
// fonts over one or two scripts. With this bound the costliest bodies of 256 KiB lay out in some
// 0.5 s, and in under 10 s in the fuzz build (sanitizers make each pair some 50 times slower).
constexpr size_t kMostFontScripts = 32;

enum class Destination : uint8_t {
    Text,        // shown text
    Skip,        // nothing inside is shown or changes the document state
    FontTable,   // font definitions
    ColorTable,  // colour definitions
    Object,      // an embedded object: only its \result part is shown
};

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int8_t vertical = 0;  // -1 subscript, 1 superscript
    int fontSize = kDefaultFontSize;
    int foreground = -1;  // colour table index, -1 for the default colour
    int background = -1;
    int font = -1;  // font table index, -1 for the document's default font

    bool operator==(const CharState&) const = default;
};

struct GroupState {
    Destination destination = Destination::Text;
    CharState chars;
    int unicodeSkip = 1;      // fallback characters that follow each \uN
    bool starMarked = false;  // "\*" seen: the next control word names an ignorable destination
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct FontInfo {
    QString name;
    int codePage = 0;  // 0: the document's code page
};

// What a run's character format is made of: its state with the font and the colours looked up in
// the tables. Runs of equal keys share one format.
struct FormatKey {
    CharState chars;  // font and colour indexes cleared: they are resolved below
    QString family;
    QRgb foreground = 0;
    QRgb background = 0;
    bool hasForeground = false;
    bool hasBackground = false;

    bool operator<(const FormatKey& other) const {
        auto fields = [](const FormatKey& key) {
            const CharState& c = key.chars;
            return std::tie(c.bold, c.italic, c.underline, c.strike, c.hidden, c.vertical,
                            c.fontSize, key.family, key.foreground, key.background,
                            key.hasForeground, key.hasBackground);
        };
        return fields(*this) < fields(other);
    }
};

// The font of a format key: what the text engine resolves and caches as one font.
struct FontKey {
    QString family;
    int fontSize = 0;
    bool bold = false;
    bool italic = false;
    int8_t vertical = 0;

    FontKey() = default;
    explicit FontKey(const FormatKey& key)
        : family(key.family),
          fontSize(key.chars.fontSize),
          bold(key.chars.bold),
          italic(key.chars.italic),
          vertical(key.chars.vertical) {}
    bool operator<(const FontKey& other) const {
        return std::tie(family, fontSize, bold, italic, vertical) <
               std::tie(other.family, other.fontSize, other.bold, other.italic, other.vertical);
    }
};

// The scripts the text engine resolves a font for.
using ScriptSet = std::bitset<QChar::ScriptCount>;

// The scripts of `text`, as the text engine tells them apart when it picks a font for each: those
// up to Latin are one (the engine shows them all in the font's own face).
ScriptSet ScriptsOf(QStringView text) {
    ScriptSet scripts;
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t ucs4 = text[at].unicode();
        if (QChar::isHighSurrogate(ucs4) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(text[at].unicode(), text[at + 1].unicode());
            ++at;
        }
        const QChar::Script script = QChar::script(ucs4);
        scripts.set(script <= QChar::Script_Latin ? QChar::Script_Common : script);
    }
    return scripts;
}

// How far the font `to` is from `from` as its stand-in, compared as a tuple: weight and slant
// first (they carry emphasis), then vertical position, size and family.
auto StandInDistance(const FontKey& from, const FontKey& to) {
    return std::tuple(int{from.bold != to.bold} + int{from.italic != to.italic},
                      from.vertical != to.vertical, std::abs(from.fontSize - to.fontSize),
                      from.family != to.family);
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Bytes that plain text runs are made of: printable ASCII other than the RTF specials.
bool IsPlainTextByte(uint8_t c) {
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

class RtfReader {
  public:
    RtfReader(const QByteArray& rtf, QTextDocument* document)
        : data_(reinterpret_cast<const uint8_t*>(rtf.constData())),
          size_(static_cast<size_t>(rtf.size())),
          cursor_(document) {}

    // Reads the body into the document as RTF.
    void Read();

  private:
    // Tokens.
    size_t ReadControl(size_t pos);
    void OpenGroup();
    void CloseGroup();
    void ControlWord(std::string_view name, bool hasParam, int param);
    void ControlSymbol(uint8_t symbol);
    void TextByte(uint8_t byte);
    void PlainTextRun(const uint8_t* text, size_t length);

    // Output.
    int CurrentCodePage() const;
    void FlushBytes();
    template <typename Text>
    void EmitText(const Text& text);
    void EmitChar(char16_t character) { EmitText(QString(QChar(character))); }
    void EmitParagraph();
    void EmitLineBreak();
    void FlushRun();
    FormatKey FormatKeyOf(const CharState& chars) const;
    const QTextCharFormat& FormatOf(const CharState& chars, const ScriptSet& scripts);
    size_t PairsAddedBy(const FontKey& font, const ScriptSet& scripts) const;
    static QTextCharFormat MakeFormat(const FormatKey& key);
    void ApplyBlockAlignment();

    // Tables.
    void FinishFont();
    void FinishColor();
    bool Shows() const { return excessDepth_ == 0; }

    const uint8_t* data_;
    size_t size_;
    QTextCursor cursor_;
    RtfCodePageDecoder decoder_;

    GroupState state_;
    std::vector<GroupState> stack_;
    size_t excessDepth_ = 0;  // open groups beyond kMaxGroupDepth
    bool finished_ = false;   // the outermost group has closed
    int pendingSkip_ = 0;     // fallback characters of the last \uN still to drop

    int documentCodePage_ = kWindowsLatin1;
    int defaultFont_ = -1;
    // Ordered: the font numbers come from the body, which could choose them to fall into one
    // bucket of a hash table.
    std::map<int, FontInfo> fonts_;
    bool fontPending_ = false;
    int fontIndex_ = 0;
    int fontCharset_ = -1;
    int fontCodePage_ = 0;
    QByteArray fontNameBytes_;
    std::vector<QColor> colors_;  // invalid: the default colour
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    QByteArray pendingBytes_;           // 8-bit text not yet decoded
    QString run_;                       // shown text of one character format not yet inserted
    CCombiningRunBound combiningRuns_;  // over all the shown text, reset at each paragraph
    CharState runChars_;
    Qt::Alignment blockAlignment_ = Qt::AlignLeft;
    std::map<FormatKey, QTextCharFormat> formats_;  // every format made, by what it is made of
    std::map<FontKey, ScriptSet> shownFonts_;       // the fonts of these formats, with scripts
    size_t fontScripts_ = 0;                        // pairs of a font and a script in them
};

void RtfReader::Read() {
    cursor_.beginEditBlock();
    size_t pos = 0;
    while (pos < size_ && !finished_) {
        const uint8_t c = data_[pos];
        if (c == '{') {
            OpenGroup();
            ++pos;
        } else if (c == '}') {
            CloseGroup();
            ++pos;
        } else if (c == '\\') {
            pos = ReadControl(pos);
        } else if (c == '\r' || c == '\n') {
            ++pos;
        } else if (!Shows() || state_.destination == Destination::Skip ||
                   state_.destination == Destination::Object) {
            ++pos;
            while (pos < size_ && data_[pos] != '{' && data_[pos] != '}' && data_[pos] != '\\') {
                ++pos;
            }
        } else if (pendingSkip_ == 0 && pendingBytes_.isEmpty() && IsPlainTextByte(c) &&
                   state_.destination == Destination::Text) {
            size_t end = pos + 1;
            while (end < size_ && IsPlainTextByte(data_[end])) ++end;
            PlainTextRun(data_ + pos, end - pos);
            pos = end;
        } else {
            TextByte(c);
            ++pos;
        }
    }
    FlushBytes();
    if (fontPending_) FinishFont();
    if (!finished_) {
        FlushRun();
        ApplyBlockAlignment();
    }
    cursor_.endEditBlock();
}

// Reads the control word or symbol at `pos` (a backslash) and returns the position after it.
size_t RtfReader::ReadControl(size_t pos) {
    size_t next = pos + 1;
    if (next >= size_) return size_;
    const uint8_t first = data_[next];
    if (!IsLetter(first)) {
        if (first == '\'') {
            size_t hexPos = next + 1;
            int high = hexPos < size_ ? HexValue(data_[hexPos]) : -1;
            if (high < 0) return hexPos;
            int low = hexPos + 1 < size_ ? HexValue(data_[hexPos + 1]) : -1;
            if (low < 0) return hexPos + 1;  // a damaged escape is dropped
            if (Shows()) {
                if (pendingSkip_ > 0) {
                    --pendingSkip_;
                } else {
                    TextByte(static_cast<uint8_t>(high * 16 + low));
                }
            }
            return hexPos + 2;
        }
        ControlSymbol(first);
        return next + 1;
    }
    size_t end = next;
    while (end < size_ && IsLetter(data_[end])) ++end;
    const std::string_view name(reinterpret_cast<const char*>(data_ + next), end - next);
    // A control word runs up to the first byte that is no part of it. One that reaches the end of
    // the data may have been cut there (the preview reads a prefix of a long body): "\u1234" cut
    // as "\u123" or "\u-4096" as "\u-4" would show another character, "\pard" cut as "\par"
    // would add a paragraph. It is dropped, as a cut "\'h" escape is.
    if (end == size_ || (data_[end] == '-' && end + 1 == size_)) return size_;
    bool negative = false;
    if (end + 1 < size_ && data_[end] == '-' && IsDigit(data_[end + 1])) {
        negative = true;
        ++end;
    }
    bool hasParam = false;
    int64_t value = 0;
    while (end < size_ && IsDigit(data_[end])) {
        hasParam = true;
        if (value <= kMaxParameter) value = value * 10 + (data_[end] - '0');
        ++end;
    }
    if (end == size_) return size_;
    value = std::min(value, kMaxParameter);
    const int param = static_cast<int>(negative ? -value : value);
    if (end < size_ && data_[end] == ' ') ++end;
    if (name == "bin") {
        // Binary data: read over it whatever the destination.
        const size_t length = param > 0 ? static_cast<size_t>(param) : 0;
        return length >= size_ - end ? size_ : end + length;
    }
    ControlWord(name, hasParam, param);
    return end;
}

void RtfReader::OpenGroup() {
    FlushBytes();
    pendingSkip_ = 0;
    if (excessDepth_ > 0 || stack_.size() >= kMaxGroupDepth) {
        ++excessDepth_;
        return;
    }
    stack_.push_back(state_);
    state_.starMarked = false;
}

void RtfReader::CloseGroup() {
    FlushBytes();
    pendingSkip_ = 0;
    if (excessDepth_ > 0) {
        --excessDepth_;
        return;
    }
    if (state_.destination == Destination::FontTable && fontPending_) FinishFont();
    if (stack_.empty()) {
        finished_ = true;
        return;
    }
    if (stack_.size() == 1) {
        // The last paragraph takes the paragraph format in effect at the document's end.
        FlushRun();
        ApplyBlockAlignment();
    }
    state_ = stack_.back();
    stack_.pop_back();
    // What follows the end of the outermost group is not part of the document.
    if (stack_.empty()) finished_ = true;
}

void RtfReader::ControlSymbol(uint8_t symbol) {
    if (!Shows() || state_.destination == Destination::Skip) return;
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    switch (symbol) {
        case '\\':
        case '{':
        case '}':
            TextByte(symbol);
            break;
        case '*':
            FlushBytes();
            state_.starMarked = true;
            break;
        case '~':
            FlushBytes();
            EmitChar(0x00A0);
            break;
        case '_':
            FlushBytes();
            EmitChar(0x2011);
            break;
        case '\r':
        case '\n':
            FlushBytes();
            EmitParagraph();
            break;
        default:  // optional hyphen, index subentry, formula character and the like
            break;
    }
}

void RtfReader::ControlWord(std::string_view name, bool hasParam, int param) {
    FlushBytes();
    if (!Shows() || state_.destination == Destination::Skip) return;
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    const RtfWordEntry entry = LookUpRtfWord(name);
    if (state_.starMarked) {
        // An ignorable destination: none is shown.
        state_.starMarked = false;
        state_.destination = Destination::Skip;
        return;
    }
    const bool on = !hasParam || param != 0;
    Destination& destination = state_.destination;
    CharState& chars = state_.chars;

    if (destination == Destination::FontTable) {
        switch (entry.word) {
            case RtfWord::Font:
                if (fontPending_) FinishFont();
                fontPending_ = true;
                fontIndex_ = param;
                fontCharset_ = -1;
                fontCodePage_ = 0;
                fontNameBytes_.clear();
                break;
            case RtfWord::FontCharset:
                fontCharset_ = param;
                break;
            case RtfWord::FontCodePage:
                fontCodePage_ = param;
                break;
            case RtfWord::Unicode:
                pendingSkip_ = state_.unicodeSkip;
                break;
            case RtfWord::UnicodeSkip:
                state_.unicodeSkip = std::clamp(param, 0, 255);
                break;
            case RtfWord::SkippedDestination:
                destination = Destination::Skip;
                break;
            default:
                break;
        }
        return;
    }
    if (destination == Destination::ColorTable) {
        const int component = std::clamp(param, 0, 255);
        switch (entry.word) {
            case RtfWord::Red:
                red_ = component;
                colorSet_ = true;
                break;
            case RtfWord::Green:
                green_ = component;
                colorSet_ = true;
                break;
            case RtfWord::Blue:
                blue_ = component;
                colorSet_ = true;
                break;
            default:
                break;
        }
        return;
    }

    switch (entry.word) {
        case RtfWord::Unknown:
        case RtfWord::Binary:
        case RtfWord::FontCharset:
        case RtfWord::FontCodePage:
        case RtfWord::Red:
        case RtfWord::Green:
        case RtfWord::Blue:
            break;
        case RtfWord::Paragraph:
            EmitParagraph();
            break;
        case RtfWord::Line:
            EmitLineBreak();
            break;
        case RtfWord::Tab:
            EmitChar(u'\t');
            break;
        case RtfWord::Character:
            EmitChar(entry.character);
            break;
        case RtfWord::Unicode: {
            // A 16-bit code unit, written signed by many writers.
            const int unit = param < 0 ? param + 0x10000 : param;
            if (unit >= 0x20 && unit <= 0xFFFF) EmitChar(static_cast<char16_t>(unit));
            if (unit == u'\t') EmitChar(u'\t');
            pendingSkip_ = state_.unicodeSkip;
            break;
        }
        case RtfWord::UnicodeSkip:
            state_.unicodeSkip = std::clamp(param, 0, 255);
            break;
        case RtfWord::Plain:
            chars = CharState{};
            break;
        case RtfWord::Bold:
            chars.bold = on;
            break;
        case RtfWord::Italic:
            chars.italic = on;
            break;
        case RtfWord::Underline:
            chars.underline = on;
            break;
        case RtfWord::UnderlineNone:
            chars.underline = false;
            break;
        case RtfWord::Strike:
            chars.strike = on;
            break;
        case RtfWord::Hidden:
            chars.hidden = on;
            break;
        case RtfWord::FontSize:
            chars.fontSize = param > 0 ? std::min(param, kMaxFontSize) : kDefaultFontSize;
            break;
        case RtfWord::Foreground:
            chars.foreground = param;
            break;
        case RtfWord::Background:
        case RtfWord::Highlight:
            // Index 0 stands for no background.
            chars.background = param > 0 ? param : -1;
            break;
        case RtfWord::Font:
            chars.font = param;
            break;
        case RtfWord::Superscript:
            chars.vertical = 1;
            break;
        case RtfWord::Subscript:
            chars.vertical = -1;
            break;
        case RtfWord::NoSuperSub:
            chars.vertical = 0;
            break;
        case RtfWord::ParagraphDefault:
        case RtfWord::AlignLeft:
            state_.alignment = Qt::AlignLeft;
            break;
        case RtfWord::AlignCenter:
            state_.alignment = Qt::AlignHCenter;
            break;
        case RtfWord::AlignRight:
            state_.alignment = Qt::AlignRight;
            break;
        case RtfWord::AlignJustify:
            state_.alignment = Qt::AlignJustify;
            break;
        case RtfWord::Ansi:
            documentCodePage_ = kWindowsLatin1;
            break;
        case RtfWord::Mac:
            documentCodePage_ = 10000;
            break;
        case RtfWord::Pc:
            documentCodePage_ = 437;
            break;
        case RtfWord::Pca:
            documentCodePage_ = 850;
            break;
        case RtfWord::AnsiCodePage:
            if (param > 0 && param <= 0xFFFF) documentCodePage_ = param;
            break;
        case RtfWord::DefaultFont:
            defaultFont_ = param;
            break;
        case RtfWord::FontTable:
            destination = Destination::FontTable;
            fontPending_ = false;
            break;
        case RtfWord::ColorTable:
            destination = Destination::ColorTable;
            red_ = green_ = blue_ = 0;
            colorSet_ = false;
            break;
        case RtfWord::Object:
            destination = Destination::Object;
            break;
        case RtfWord::Result:
            if (destination == Destination::Object) destination = Destination::Text;
            break;
        case RtfWord::SkippedDestination:
            destination = Destination::Skip;
            break;
    }
}

// One byte of text (a literal byte, an escaped special or a \'hh escape).
void RtfReader::TextByte(uint8_t byte) {
    if (!Shows()) return;
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    switch (state_.destination) {
        case Destination::FontTable:
            if (!fontPending_) break;
            if (byte == ';') {
                FinishFont();
            } else if (fontNameBytes_.size() < kMaxFontNameBytes) {
                fontNameBytes_.append(static_cast<char>(byte));
            }
            break;
        case Destination::ColorTable:
            if (byte == ';') FinishColor();
            break;
        case Destination::Text:
            if (byte == '\t') {
                FlushBytes();
                EmitChar(u'\t');
            } else if (byte >= 0x20) {
                // Kept undecoded until the run ends, so that double-byte characters stay whole.
                pendingBytes_.append(static_cast<char>(byte));
            }
            break;
        case Destination::Skip:
        case Destination::Object:
            break;
    }
}

void RtfReader::PlainTextRun(const uint8_t* text, size_t length) {
    EmitText(QLatin1String(reinterpret_cast<const char*>(text), static_cast<qsizetype>(length)));
}

int RtfReader::CurrentCodePage() const {
    const int font = state_.chars.font >= 0 ? state_.chars.font : defaultFont_;
    auto found = fonts_.find(font);
    if (found != fonts_.end() && found->second.codePage > 0) return found->second.codePage;
    return documentCodePage_;
}

void RtfReader::FlushBytes() {
    if (pendingBytes_.isEmpty()) return;
    QString text;
    decoder_.Decode(pendingBytes_, CurrentCodePage(), text);
    pendingBytes_.clear();
    EmitText(text);
}

template <typename Text>
void RtfReader::EmitText(const Text& text) {
    if (state_.destination == Destination::Text && !state_.chars.hidden) {
        if (!run_.isEmpty() && !(runChars_ == state_.chars)) FlushRun();
        runChars_ = state_.chars;
        run_.append(text);
    }
}

void RtfReader::EmitParagraph() {
    if (state_.destination != Destination::Text) return;
    FlushRun();
    ApplyBlockAlignment();
    cursor_.insertBlock();
    combiningRuns_.Reset();
}

void RtfReader::EmitLineBreak() {
    EmitChar(QChar::LineSeparator);
}

void RtfReader::FlushRun() {
    if (run_.isEmpty()) return;
    QString shown;
    combiningRuns_.Append(run_, &shown);
    run_.clear();
    if (!shown.isEmpty()) cursor_.insertText(shown, FormatOf(runChars_, ScriptsOf(shown)));
}

FormatKey RtfReader::FormatKeyOf(const CharState& chars) const {
    FormatKey key;
    key.chars = chars;
    key.chars.font = key.chars.foreground = key.chars.background = -1;
    const int font = chars.font >= 0 ? chars.font : defaultFont_;
    auto found = fonts_.find(font);
    if (found != fonts_.end()) key.family = found->second.name;
    auto color = [this](int index) {
        return index >= 0 && static_cast<size_t>(index) < colors_.size() ? colors_[index]
                                                                         : QColor();
    };
    const QColor foreground = color(chars.foreground);
    key.hasForeground = foreground.isValid();
    if (key.hasForeground) key.foreground = foreground.rgba();
    const QColor background = color(chars.background);
    key.hasBackground = background.isValid();
    if (key.hasBackground) key.background = background.rgba();
    return key;
}

size_t RtfReader::PairsAddedBy(const FontKey& font, const ScriptSet& scripts) const {
    auto found = shownFonts_.find(font);
    return found == shownFonts_.end() ? scripts.count() : (scripts & ~found->second).count();
}

const QTextCharFormat& RtfReader::FormatOf(const CharState& chars, const ScriptSet& scripts) {
    FormatKey key = FormatKeyOf(chars);
    const FontKey wanted(key);
    FontKey font = wanted;
    if (fontScripts_ + PairsAddedBy(wanted, scripts) > kMostFontScripts) {
        font = FontKey(FormatKey{});  // the document's default font
        bool found = false;
        for (const auto& [shown, shownScripts] : shownFonts_) {
            if (fontScripts_ + PairsAddedBy(shown, scripts) > kMostFontScripts) continue;
            if (!found || StandInDistance(wanted, shown) < StandInDistance(wanted, font)) {
                font = shown;
                found = true;
            }
        }
        key.family = font.family;
        key.chars.fontSize = font.fontSize;
        key.chars.bold = font.bold;
        key.chars.italic = font.italic;
        key.chars.vertical = font.vertical;
    }
    fontScripts_ += PairsAddedBy(font, scripts);
    shownFonts_[font] |= scripts;
    auto found = formats_.find(key);
    if (found != formats_.end()) return found->second;
    QTextCharFormat format = MakeFormat(key);
    format.setProperty(kFormatNumberProperty, QString::number(formats_.size()));
    return formats_.emplace(std::move(key), std::move(format)).first->second;
}

QTextCharFormat RtfReader::MakeFormat(const FormatKey& key) {
    const CharState& chars = key.chars;
    QTextCharFormat format;
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    format.setFontStrikeOut(chars.strike);
    format.setFontPointSize(chars.fontSize / 2.0);
    if (chars.vertical != 0) {
        format.setVerticalAlignment(chars.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignSubScript);
    }
    if (!key.family.isEmpty()) format.setFontFamilies(QStringList{key.family});
    if (key.hasForeground) format.setForeground(QColor::fromRgba(key.foreground));
    if (key.hasBackground) format.setBackground(QColor::fromRgba(key.background));
    return format;
}

void RtfReader::ApplyBlockAlignment() {
    if (state_.alignment == blockAlignment_) return;
    QTextBlockFormat format;
    format.setAlignment(state_.alignment);
    cursor_.mergeBlockFormat(format);
    blockAlignment_ = state_.alignment;
}

void RtfReader::FinishFont() {
    fontPending_ = false;
    int codePage = fontCodePage_;
    if (codePage <= 0 && fontCharset_ >= 0) codePage = RtfCharsetToCodePage(fontCharset_);
    QString name;
    decoder_.Decode(fontNameBytes_, codePage > 0 ? codePage : documentCodePage_, name);
    name = name.trimmed();
    // Bodies converted from HTML keep the font-family's quotes: "Courier New" names Courier New.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).trimmed();
    fonts_[fontIndex_] = FontInfo{name, codePage > 0 ? codePage : 0};
    fontNameBytes_.clear();
}

void RtfReader::FinishColor() {
    colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
}

}  // namespace

bool LoadRtfIntoDocument(const QByteArray& rtf, QTextDocument* document) {
    if (document == nullptr || !rtf.startsWith("{\\rtf")) return false;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    {
        RtfReader reader(rtf, document);
        reader.Read();
    }
    document->setUndoRedoEnabled(undo);
    return true;
}
