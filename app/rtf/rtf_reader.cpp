#include "app/rtf/rtf_reader.h"

#include <QColor>
#include <QFont>
#include <QLatin1String>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextListFormat>
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/rtf/combining_runs.h"
#include "app/rtf/rtf_code_pages.h"
#include "app/rtf/rtf_control_words.h"
#include "app/rtf/rtf_symbol_font.h"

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
// Cells of one table row whose shading is kept: Word writes at most 63 columns; further cells are
// shown in the row's shading.
constexpr size_t kMaxRowCells = 64;
// Table levels (\itapN) told apart; deeper levels count as this one.
constexpr int kMaxTableLevel = 64;
// Characters of the text before and after a list's number (\pntxtb, \pntxta): 32 at most.
constexpr qsizetype kMaxListTextBytes = 32;
// Paragraphs of one list. The text library marks every paragraph of a list for a new layout when
// one is added, a time that grows with the square of a list's length: a longer list goes on in a
// list of its own (numbers restart there where the library cannot set a list's first number).
constexpr int kMaxListItems = 256;
// Indents are given in twips (1440 to the inch); the document lays out in pixels at 96 to the inch.
constexpr double kPixelsPerTwip = 96.0 / 1440.0;
// The indent of a list paragraph that gives none (a quarter inch, as Word writes \pnindent360).
constexpr int kDefaultListIndent = 360;
// Indents farther than this (ten inches) are taken as this.
constexpr int kMaxIndent = 14400;

enum class Destination : uint8_t {
    Text,        // shown text
    Skip,        // nothing inside is shown or changes the document state
    FontTable,   // font definitions
    ColorTable,  // colour definitions
    Object,      // an embedded object: only its \result part is shown
    // The properties of a nested table row (\nesttableprops): nothing is shown, its \nestrow
    // ends the row.
    NestedRowProperties,
    ListNumbering,   // \pn: how the paragraph's list is numbered
    ListTextBefore,  // \pntxtb: the text before the number
    ListTextAfter,   // \pntxta: the text after the number
};

enum class ListKind : uint8_t { None, Bullet, Numbered };

// A paragraph's list of the old kind (\pn).
struct ListProps {
    ListKind kind = ListKind::None;
    char16_t style = u'd';  // numbering: 'd' decimal, 'R'/'r' roman, 'A'/'a' letters
    int start = 1;
    int indent = 0;  // twips
    QString before;
    QString after;

    bool operator==(const ListProps&) const = default;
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
    int shading = -1;     // \cbpat: the paragraph's shading, a colour table index
    int tableLevel = 0;   // 0 outside tables, 1 in a table, 2 and more in nested tables
    int leftIndent = 0;   // twips
    int firstIndent = 0;  // twips, to the left indent
    ListProps list;
    bool listFallback = false;  // inside \pntext
};

// The cell shadings of a table row as its definition (\trowd ... \cellx) gives them.
struct RowDefinition {
    int rowShading = -1;       // \trcbpat
    int nextCellShading = -1;  // \clcbpat of the cell whose \cellx is still to come
    std::vector<int> cellShadings;
};

// Takes a word of a row's definition into `row`; false for any other word.
bool ReadRowDefinitionWord(RtfWord word, int param, RowDefinition* row) {
    switch (word) {
        case RtfWord::RowDefaults:
            *row = RowDefinition{};
            return true;
        case RtfWord::RowShading:
            row->rowShading = param;
            return true;
        case RtfWord::CellShading:
            row->nextCellShading = param;
            return true;
        case RtfWord::CellBoundary:
            if (row->cellShadings.size() < kMaxRowCells)
                row->cellShadings.push_back(row->nextCellShading);
            row->nextCellShading = -1;
            return true;
        default:
            return false;
    }
}

// The text of a table row that takes its cells' shading when the row ends: nested rows give their
// definitions after their cells.
struct PendingRow {
    int cell = 0;  // the cell that text is shown in now
    struct Range {
        int cell;
        int start;
        int end;
    };
    std::vector<Range> unshaded;  // document ranges shown without a background of their own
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
    bool HasColor(int index) const;
    int TableLevelOf(const GroupState& state) const;
    void EndCell();
    void EndRow(bool nested);
    void ApplyParagraphFormat();
    void ApplyList();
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
    int runTableLevel_ = 0;
    RowDefinition rowDefinition_;            // of the rows of the outermost tables
    RowDefinition nestedRowDefinition_;      // of the nested row whose properties are read
    std::map<int, PendingRow> pendingRows_;  // by table level
    ListProps listBeingRead_;                // inside \pn
    QTextList* list_ = nullptr;              // the list the last paragraph was added to
    ListProps listProps_;                    // what that list was made of
    int listStart_ = 1;                      // its first number
    int listItems_ = 0;                      // its paragraphs
    // Where the \pntext fallback of the paragraph being read was shown: it is taken out when the
    // paragraph turns out to be a list item.
    int fallbackStart_ = -1;
    int fallbackEnd_ = -1;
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
                   state_.destination == Destination::Object ||
                   state_.destination == Destination::NestedRowProperties ||
                   state_.destination == Destination::ListNumbering) {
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
        ApplyParagraphFormat();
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
        ApplyParagraphFormat();
    }
    const Destination closing = state_.destination;
    const bool closingFallback = state_.listFallback && !stack_.back().listFallback;
    state_ = stack_.back();
    stack_.pop_back();
    if (closing == Destination::ListNumbering && state_.destination != closing) {
        // The numbering read in \pn is the paragraph's, beyond the destination's group.
        state_.list = listBeingRead_;
        if (fallbackEnd_ >= 0) {
            // The paragraph's fallback text, shown before its \pn, is not shown twice.
            FlushRun();
            QTextCursor fallback(cursor_);
            fallback.setPosition(fallbackStart_);
            fallback.setPosition(fallbackEnd_, QTextCursor::KeepAnchor);
            fallback.removeSelectedText();
            // Table text read after it moves back by as much.
            const int removed = fallbackEnd_ - fallbackStart_;
            for (auto& levelRow : pendingRows_) {
                PendingRow& row = levelRow.second;
                for (auto range = row.unshaded.rbegin();
                     range != row.unshaded.rend() && range->end > fallbackStart_; ++range) {
                    auto moved = [&](int position) {
                        return position >= fallbackEnd_    ? position - removed
                               : position > fallbackStart_ ? fallbackStart_
                                                           : position;
                    };
                    range->start = moved(range->start);
                    range->end = moved(range->end);
                }
            }
            fallbackStart_ = fallbackEnd_ = -1;
        }
    } else if (closingFallback) {
        FlushRun();
        if (fallbackStart_ >= 0) fallbackEnd_ = cursor_.position();
    }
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
        state_.starMarked = false;
        // An ignorable destination: none is shown, but the properties of nested rows and of old
        // lists are read.
        if (entry.word != RtfWord::NestedTableProperties && entry.word != RtfWord::ListNumbering) {
            state_.destination = Destination::Skip;
            return;
        }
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
    if (destination == Destination::NestedRowProperties) {
        if (ReadRowDefinitionWord(entry.word, param, &nestedRowDefinition_)) return;
        switch (entry.word) {
            case RtfWord::RowEnd:
                EndRow(true);
                break;
            case RtfWord::SkippedDestination:
                destination = Destination::Skip;
                break;
            default:
                break;
        }
        return;
    }
    if (destination == Destination::ListNumbering || destination == Destination::ListTextBefore ||
        destination == Destination::ListTextAfter) {
        ListProps& list = listBeingRead_;
        switch (entry.word) {
            case RtfWord::ListBullet:
                list.kind = ListKind::Bullet;
                break;
            case RtfWord::ListNumbered:
                list.kind = ListKind::Numbered;
                break;
            case RtfWord::ListNumberStyle:
                list.style = entry.character;
                break;
            case RtfWord::ListStart:
                list.start = std::clamp(param, 0, 32767);
                break;
            case RtfWord::ListIndent:
                list.indent = std::clamp(param, 0, kMaxIndent);
                break;
            case RtfWord::ListTextBefore:
                destination = Destination::ListTextBefore;
                list.before.clear();
                break;
            case RtfWord::ListTextAfter:
                destination = Destination::ListTextAfter;
                list.after.clear();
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
        case RtfWord::CellEnd:
            EndCell();
            break;
        case RtfWord::RowEnd:
            // A nested row ends in its properties (handled above); a \nestrow outside them ends
            // the row as well.
            if (destination == Destination::Text) EndRow(entry.character != 0);
            break;
        case RtfWord::Character:
            EmitChar(entry.character);
            break;
        case RtfWord::Unicode: {
            // A 16-bit code unit, written signed by many writers.
            int unit = param < 0 ? param + 0x10000 : param;
            // Writers give a symbol font's characters in the private use area (U+F020 to U+F0FF).
            if (unit >= 0xF020 && unit <= 0xF0FF && CurrentCodePage() == kRtfSymbolCodePage)
                unit = SymbolFontToUnicode(static_cast<uint8_t>(unit - 0xF000));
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
            state_.alignment = Qt::AlignLeft;
            state_.shading = -1;
            state_.tableLevel = 0;
            state_.leftIndent = state_.firstIndent = 0;
            state_.list = ListProps{};
            break;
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
        case RtfWord::InTable:
            state_.tableLevel = std::max(state_.tableLevel, 1);
            break;
        case RtfWord::TableLevel:
            state_.tableLevel = std::clamp(param, 0, kMaxTableLevel);
            break;
        case RtfWord::ParagraphShading:
            state_.shading = param;
            break;
        case RtfWord::LeftIndent:
            state_.leftIndent = std::clamp(param, -kMaxIndent, kMaxIndent);
            break;
        case RtfWord::FirstIndent:
            state_.firstIndent = std::clamp(param, -kMaxIndent, kMaxIndent);
            break;
        case RtfWord::RowDefaults:
        case RtfWord::RowShading:
        case RtfWord::CellShading:
        case RtfWord::CellBoundary:
            ReadRowDefinitionWord(entry.word, param, &rowDefinition_);
            break;
        case RtfWord::ListBullet:
        case RtfWord::ListNumbered:
        case RtfWord::ListNumberStyle:
        case RtfWord::ListStart:
        case RtfWord::ListIndent:
        case RtfWord::ListTextBefore:
        case RtfWord::ListTextAfter:
            break;  // outside \pn: no meaning
        case RtfWord::NestedTableProperties:
            // Only a shown row ends in them: in an embedded object's data they show nothing.
            if (destination != Destination::Text) {
                destination = Destination::Skip;
                break;
            }
            destination = Destination::NestedRowProperties;
            nestedRowDefinition_ = RowDefinition{};
            break;
        case RtfWord::ListNumbering:
            destination = Destination::ListNumbering;
            listBeingRead_ = ListProps{};
            listBeingRead_.kind = ListKind::Numbered;
            break;
        case RtfWord::ListFallback:
            if (state_.list.kind != ListKind::None) {
                // The paragraph is shown as a list item: its fallback text is not.
                destination = Destination::Skip;
            } else if (!state_.listFallback) {
                FlushRun();
                state_.listFallback = true;
                fallbackStart_ = cursor_.position();
                fallbackEnd_ = -1;
            }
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
        case Destination::ListTextBefore:
        case Destination::ListTextAfter: {
            QString& text = state_.destination == Destination::ListTextBefore
                                ? listBeingRead_.before
                                : listBeingRead_.after;
            if (byte >= 0x20 && text.size() < kMaxListTextBytes) text.append(QChar(byte));
            break;
        }
        case Destination::Skip:
        case Destination::Object:
        case Destination::NestedRowProperties:
        case Destination::ListNumbering:
            break;
    }
}

void RtfReader::PlainTextRun(const uint8_t* text, size_t length) {
    const char* bytes = reinterpret_cast<const char*>(text);
    const auto size = static_cast<qsizetype>(length);
    if (CurrentCodePage() == kRtfSymbolCodePage) {
        // A symbol font draws its own characters for ASCII letters too.
        QString symbols;
        decoder_.Decode(QByteArray::fromRawData(bytes, size), kRtfSymbolCodePage, symbols);
        EmitText(symbols);
        return;
    }
    EmitText(QLatin1String(bytes, size));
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
        // Text without a background of its own is shown on its paragraph's shading.
        CharState shown = state_.chars;
        if (!HasColor(shown.background) && HasColor(state_.shading))
            shown.background = state_.shading;
        const int level = TableLevelOf(state_);
        if (!run_.isEmpty() && (!(runChars_ == shown) || runTableLevel_ != level)) FlushRun();
        runChars_ = shown;
        runTableLevel_ = level;
        run_.append(text);
    }
}

void RtfReader::EmitParagraph() {
    if (state_.destination != Destination::Text) return;
    FlushRun();
    ApplyParagraphFormat();
    cursor_.insertBlock();
    combiningRuns_.Reset();
    fallbackStart_ = fallbackEnd_ = -1;
}

void RtfReader::EmitLineBreak() {
    EmitChar(QChar::LineSeparator);
}

void RtfReader::FlushRun() {
    if (run_.isEmpty()) return;
    QString shown;
    combiningRuns_.Append(run_, &shown);
    run_.clear();
    if (shown.isEmpty()) return;
    const int start = cursor_.position();
    cursor_.insertText(shown, FormatOf(runChars_, ScriptsOf(shown)));
    if (runTableLevel_ > 0 && !HasColor(runChars_.background)) {
        // Shown on its cell's shading once the row's definition is known.
        PendingRow& row = pendingRows_[runTableLevel_];
        row.unshaded.push_back({row.cell, start, cursor_.position()});
    }
}

bool RtfReader::HasColor(int index) const {
    return index >= 0 && static_cast<size_t>(index) < colors_.size() && colors_[index].isValid();
}

// The table level of text read in `state`: \intbl without \itap is the outermost level.
int RtfReader::TableLevelOf(const GroupState& state) const {
    return state.tableLevel;
}

void RtfReader::EndCell() {
    EmitChar(u'\t');
    const int level = std::max(TableLevelOf(state_), 1);
    FlushRun();
    ++pendingRows_[level].cell;
}

// Ends the table row at the paragraph's level (the outermost for \row): its text takes the
// shading of its cells, then of the row, where it has none of its own; the row is a paragraph.
void RtfReader::EndRow(bool nested) {
    FlushRun();
    const int level = nested ? std::max(TableLevelOf(state_), 2) : 1;
    const RowDefinition& row = nested ? nestedRowDefinition_ : rowDefinition_;
    auto pending = pendingRows_.find(level);
    if (pending != pendingRows_.end()) {
        QTextCursor shade(cursor_);
        for (const PendingRow::Range& range : pending->second.unshaded) {
            const size_t cell = static_cast<size_t>(range.cell);
            const int shading = cell < row.cellShadings.size() && HasColor(row.cellShadings[cell])
                                    ? row.cellShadings[cell]
                                    : row.rowShading;
            if (!HasColor(shading)) continue;
            QTextCharFormat background;
            background.setBackground(colors_[shading]);
            shade.setPosition(range.start);
            shade.setPosition(range.end, QTextCursor::KeepAnchor);
            shade.mergeCharFormat(background);
        }
    }
    // Rows left open inside this one (damaged input) end with it.
    pendingRows_.erase(pendingRows_.lower_bound(level), pendingRows_.end());
    ApplyParagraphFormat();
    cursor_.insertBlock();
    fallbackStart_ = fallbackEnd_ = -1;
}

void RtfReader::ApplyParagraphFormat() {
    ApplyBlockAlignment();
    ApplyList();
}

// Makes the paragraph an item of a list when it has a \pn numbering: of the list of the
// paragraph before when that one was numbered alike, of a new list otherwise. The number hangs in
// the paragraph's left indent.
void RtfReader::ApplyList() {
    const ListProps& props = state_.list;
    const QTextBlock block = cursor_.block();
    if (props.kind == ListKind::None) {
        list_ = nullptr;
        // A new paragraph takes the format of the one before it, its list among it.
        if (QTextList* inherited = block.textList()) {
            inherited->remove(block);
            QTextBlockFormat format;
            format.setLeftMargin(0);
            format.setIndent(0);
            cursor_.mergeBlockFormat(format);
        }
        return;
    }
    const bool alike = list_ != nullptr && listProps_ == props && block.previous().isValid() &&
                       block.previous().textList() == list_;
    if (alike && listItems_ < kMaxListItems) {
        if (block.textList() != list_) list_->add(block);
        ++listItems_;
    } else {
        // A long list goes on in a list of its own, numbered on where the text library can.
        const int start = alike ? listStart_ + listItems_ : std::max(props.start, 1);
        QTextListFormat format;
        format.setIndent(0);
        if (props.kind == ListKind::Bullet) {
            format.setStyle(QTextListFormat::ListDisc);
        } else {
            switch (props.style) {
                case u'R':
                    format.setStyle(QTextListFormat::ListUpperRoman);
                    break;
                case u'r':
                    format.setStyle(QTextListFormat::ListLowerRoman);
                    break;
                case u'A':
                    format.setStyle(QTextListFormat::ListUpperAlpha);
                    break;
                case u'a':
                    format.setStyle(QTextListFormat::ListLowerAlpha);
                    break;
                default:
                    format.setStyle(QTextListFormat::ListDecimal);
                    break;
            }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            format.setStart(start);
#endif
            format.setNumberPrefix(props.before);
            format.setNumberSuffix(props.after);
        }
        list_ = cursor_.createList(format);
        listProps_ = props;
        listStart_ = start;
        listItems_ = 1;
    }
    // The text stands at the left indent (or the numbering's indent) and the number hangs
    // before it.
    int indent = props.indent > 0 ? props.indent : kDefaultListIndent;
    if (state_.leftIndent > 0) indent = state_.leftIndent;
    QTextBlockFormat format;
    format.setLeftMargin(indent * kPixelsPerTwip);
    format.setTextIndent(0);
    cursor_.mergeBlockFormat(format);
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
    // A symbol font's name is written in the document's code page, not in the font's symbols.
    const int nameCodePage =
        codePage > 0 && codePage != kRtfSymbolCodePage ? codePage : documentCodePage_;
    decoder_.Decode(fontNameBytes_, nameCodePage, name);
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
