#include "app/rtf_html_font_families.h"

#include <QChar>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/rtf_html_entities.h"
#include "platform/text_codec.h"

using namespace Qt::StringLiterals;

namespace {

// How the text engine reads HTML, as far as families can come of it:
// - Every "<" opens a tag; white space may follow it. "<!--" to "-->" is a comment and "<!" up
//   to ">" a declaration; after either the engine skips white space unless the text keeps it.
//   "</" and a word end an element, up to the next ">". Otherwise a word names an element (in
//   lower case) and, when white space follows the name, attributes follow: a word as the key (in
//   lower case), and after "=" a word as the value, until ">" or "/"; the tag ends at the next
//   ">", and a "/" before it closes the element at once.
// - A word is in double quotes (character references read), in single quotes (up to a quote
//   without a backslash before it, read as it stands), or bare up to white space, "=", "<", ">"
//   or "/>" (character references read).
// - A character reference is "&", at most eight characters without white space, and ";" (or the
//   end of the text): a name the engine knows or "#" and a number, decimal or after "x" hex.
// - Text is read with its character references. While a <style> element is the last element
//   opened (up to the next tag other than a comment or an end tag that ends nothing), its text
//   is read as a style sheet at every end tag, all of it so far each time.
// - A style attribute is read as the declarations of the rule "* {" value "}"; the face attribute
//   of <font> is a comma-separated list of families.
// - HTML that holds "<!--StartFragment-->" is read from there up to "<!--EndFragment-->" (or the
//   end), after the tag below when the HTML holds that tag anywhere.
constexpr QStringView kStartFragment = u"<!--StartFragment-->";
constexpr QStringView kEndFragment = u"<!--EndFragment-->";
constexpr QStringView kQt3Header = u"<meta name=\"qrichtext\" content=\"1\" />";
// An end-of-fragment comment that the engine does not take for one: the same comment.
constexpr QStringView kEndFragmentComment = u"<!--EndFragment -->";

// How the text engine reads a style sheet:
// - First it replaces each "\" with the one to six hex digits after it by the character of that
//   code when the code fits 16 bits (a space after them stays); the result is scanned.
// - The scanner reads white space (space, tab, line ends, form feed), comments "/*" to "*/" (an
//   open one ends before the text's last character, which is read on its own), strings in double
//   or single quotes (a line end, a NUL or a backslash that escapes nothing ends one early),
//   identifiers (letters, digits, "_", "-", code points from U+0100, and a backslash with any
//   character but a line end, a NUL, a digit or a-f), and single characters. A character it
//   cannot start a token with (such as "%", "&" or U+0080 to U+00FF) ends its reading.
// - A declaration follows "{" or ";" and white space: its property name is an identifier, which
//   counts without backslashes and regardless of case, then ":" and the value, which ends at the
//   next ";" or "}" outside parentheses and brackets. A declaration that a "{" follows, or that
//   an open parenthesis or bracket comes before, is never used.

bool IsCssSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsAsciiHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether a backslash and `c` are read as one escaped character.
bool CssEscapes(char16_t c) {
    return c != 0 && c != u'\n' && c != u'\r' && c != u'\f' && !(c >= u'0' && c <= u'9') &&
           !(c >= u'a' && c <= u'f');
}

// Characters of identifiers; from U+0080 rather than U+0100, which only makes more names odd.
bool IsCssNameCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-' || c >= 0x80;
}

bool IsPlainPropertyCharacter(QChar c) {
    const char16_t code = c.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
           (code >= u'0' && code <= u'9') || code == u'_' || code == u'-';
}

// The style sheet text that the scanner reads: hex escapes replaced.
QString CssWithHexEscapesReplaced(QStringView css) {
    QString scanned;
    scanned.reserve(css.size());
    qsizetype pos = 0;
    while (pos < css.size()) {
        if (css[pos] != u'\\') {
            scanned += css[pos++];
            continue;
        }
        qsizetype digits = 0;
        while (digits < 7 && pos + 1 + digits < css.size() &&
               IsAsciiHexDigit(css[pos + 1 + digits].unicode())) {
            ++digits;
        }
        digits = std::min<qsizetype>(digits, 6);
        bool fits = false;
        const ushort code = digits > 0 ? css.mid(pos + 1, digits).toUShort(&fits, 16) : 0;
        if (fits) {
            scanned += QChar(code);
            pos += 1 + digits;
        } else {
            scanned += u'\\';  // the digits after it are read as they stand
            ++pos;
        }
    }
    return scanned;
}

// The text that the engine's hex-escape step turns into `css`: each backslash as "\00005c"
// (six digits, so that a digit after it stays a character of its own).
QString CssWithBackslashesEscaped(QStringView css) {
    QString escaped;
    escaped.reserve(css.size());
    for (QChar c : css) {
        if (c == u'\\') {
            escaped += u"\\00005c";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The end of the string token whose quote is at `quote`.
qsizetype CssStringEnd(QStringView css, qsizetype quote) {
    const QChar mark = css[quote];
    qsizetype pos = quote + 1;
    while (pos < css.size()) {
        const char16_t c = css[pos].unicode();
        if (c == mark) return pos + 1;
        if (c == 0 || c == u'\n' || c == u'\r' || c == u'\f') return pos;
        if (c == u'\\') {
            if (pos + 1 == css.size()) return pos;
            const char16_t next = css[pos + 1].unicode();
            if (next == u'\r' && pos + 2 < css.size() && css[pos + 2] == u'\n') {
                pos += 3;
            } else if (next == u'\n' || next == u'\r' || next == u'\f' || CssEscapes(next)) {
                pos += 2;
            } else {
                return pos;
            }
            continue;
        }
        ++pos;
    }
    return pos;
}

qsizetype CssCommentEnd(QStringView css, qsizetype slash) {
    const qsizetype close = css.indexOf(u"*/", slash + 2);
    if (close >= 0) return close + 2;
    return std::max(slash + 2, css.size() - 1);
}

qsizetype CssNameEnd(QStringView css, qsizetype pos) {
    while (pos < css.size()) {
        const char16_t c = css[pos].unicode();
        if (IsCssNameCharacter(c)) {
            ++pos;
        } else if (c == u'\\' && pos + 1 < css.size() && CssEscapes(css[pos + 1].unicode())) {
            pos += 2;
        } else {
            break;
        }
    }
    return pos;
}

// What a declaration's family counts by, or a null string for a property that names no family.
// A name of other characters than letters, digits, "_" and "-" (an escape, say) might read as
// either family property and counts as a family of its own.
QString FamilyOfDeclaration(QStringView name, QStringView value) {
    QString family;
    if (!std::all_of(name.begin(), name.end(), IsPlainPropertyCharacter)) {
        family = u"?"_s;
        family += name;
        family += u':';
    } else if (name.compare(u"font-family", Qt::CaseInsensitive) == 0) {
        family = u"family:"_s;
    } else if (name.compare(u"font", Qt::CaseInsensitive) == 0) {
        family = u"font:"_s;
    } else {
        return {};
    }
    family += value;
    return family;
}

struct CssDeclaration {
    qsizetype nameStart = 0;  // the property name's first character
    qsizetype end = 0;        // the ";" or "}" after the value, or the end of the text
    QString family;
};

// The declarations of `css` (as scanned) that could give a family: every declaration the engine
// reads as one is among them, with no less of its value (this reading goes on where the
// engine's stops).
std::vector<CssDeclaration> FamilyDeclarationsOf(QStringView css) {
    enum class Expect { Name, Colon, Value, Nothing };
    std::vector<CssDeclaration> found;
    Expect expect = Expect::Name;
    qsizetype nameStart = 0;
    qsizetype nameEnd = 0;
    qsizetype valueStart = 0;
    int open = 0;  // parentheses and brackets not closed, never below 0
    const auto other = [&expect] {
        if (expect != Expect::Value) expect = Expect::Nothing;
    };
    const auto finish = [&](qsizetype end, bool blockFollows) {
        if (expect == Expect::Value && !blockFollows) {
            QString family = FamilyOfDeclaration(css.mid(nameStart, nameEnd - nameStart),
                                                 css.mid(valueStart, end - valueStart));
            if (!family.isNull()) found.push_back({nameStart, end, std::move(family)});
        }
        expect = Expect::Name;
    };
    qsizetype pos = 0;
    while (pos < css.size()) {
        const char16_t c = css[pos].unicode();
        if (IsCssSpace(c)) {
            ++pos;
        } else if (c == u'/' && pos + 1 < css.size() && css[pos + 1] == u'*') {
            pos = CssCommentEnd(css, pos);
        } else if (c == u'"' || c == u'\'') {
            pos = CssStringEnd(css, pos);
            other();
        } else if (IsCssNameCharacter(c) ||
                   (c == u'\\' && pos + 1 < css.size() && CssEscapes(css[pos + 1].unicode()))) {
            const qsizetype end = CssNameEnd(css, pos);
            if (expect == Expect::Name) {
                expect = Expect::Colon;
                nameStart = pos;
                nameEnd = end;
            } else {
                other();
            }
            pos = end;
        } else {
            ++pos;
            if (c == u'(' || c == u'[') {
                ++open;
                other();
            } else if (c == u')' || c == u']') {
                open = std::max(0, open - 1);
                other();
            } else if (c == u':' && expect == Expect::Colon) {
                expect = Expect::Value;
                valueStart = pos;
            } else if ((c == u';' || c == u'{' || c == u'}') && open == 0) {
                finish(pos - 1, c == u'{');
            } else {
                other();
            }
        }
    }
    finish(css.size(), false);
    return found;
}

// `css` without the given declarations (in order, from the name to the end of the value).
QString CssWithout(QStringView css, const std::vector<CssDeclaration>& dropped) {
    QString kept;
    kept.reserve(css.size());
    qsizetype from = 0;
    for (const CssDeclaration& declaration : dropped) {
        kept += css.mid(from, declaration.nameStart - from);
        from = declaration.end;
    }
    kept += css.mid(from);
    return kept;
}

// Text that the engine reads back as `text`: in a double-quoted attribute value, or between
// tags. "<" is written as a reference too, so that no fragment comment appears.
QString HtmlEscaped(QStringView text, bool inAttribute) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&') {
            escaped += u"&amp;";
        } else if (c == u'<') {
            escaped += u"&lt;";
        } else if (c == u'"' && inAttribute) {
            escaped += u"&quot;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The families met so far: the first `max` distinct ones are admitted, and they stay admitted.
class FamilyCount {
  public:
    explicit FamilyCount(size_t max) : max_(max) {}

    bool Admits(const QString& family) {
        if (seen_.contains(family)) return true;
        if (static_cast<size_t>(seen_.size()) >= max_) return false;
        seen_.insert(family);
        return true;
    }

  private:
    size_t max_;
    QSet<QString> seen_;  // hashed with the process's random seed
};

// The declarations of `css` whose families `count` does not admit, in order.
std::vector<CssDeclaration> RefusedDeclarations(QStringView css, FamilyCount* count) {
    std::vector<CssDeclaration> refused;
    for (CssDeclaration& declaration : FamilyDeclarationsOf(css)) {
        if (!count->Admits(declaration.family)) refused.push_back(std::move(declaration));
    }
    return refused;
}

// ---- HTML as the engine reads it ----

// The text a character reference (without "&" and ";") stands for, or a null string.
QString ReferencedText(QStringView reference) {
    if (const char16_t named = HtmlEntityCharacter(reference)) return QString(QChar(named));
    if (reference.size() < 2 || reference[0] != u'#') return {};
    QStringView digits = reference.mid(1);
    int base = 10;
    if (digits[0].toLower() == u'x') {
        digits = digits.mid(1);
        base = 16;
    }
    bool isNumber = false;
    uint code = digits.toUInt(&isNumber, base);
    if (!isNumber) return {};
    // Code points 0x80 to 0x9F stand for the windows-1252 characters of those bytes.
    if (code >= 0x80 && code < 0xA0) code = Windows1252ToUnicode(static_cast<uint8_t>(code));
    return QStringView{QChar::fromUcs4(code)}.toString();
}

struct HtmlWord {
    QString text;
    qsizetype rawStart = 0;  // the word's characters, without its quotes
    qsizetype rawEnd = 0;
    QChar quote;  // '"' or '\'' for a quoted word
};

struct HtmlAttribute {
    QString key;  // lower case
    HtmlWord value;
    qsizetype start = 0;  // the key's first character
    qsizetype end = 0;    // after the value and its closing quote
};

struct HtmlTag {
    enum class Kind { Open, End, Declaration };
    Kind kind = Kind::Open;
    qsizetype start = 0;  // the "<"
    qsizetype end = 0;    // after the ">"
    QString name;         // lower case
    std::vector<HtmlAttribute> attributes;
    bool closedAtOnce = false;  // a "/" before the ">" of an opening tag
};

class HtmlReading {
  public:
    explicit HtmlReading(QStringView html) : text_(html) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    QChar Next() { return text_[pos_++]; }
    // Outside the text of a style sheet only tags matter: no character reference holds a "<".
    void SkipToTag() {
        const qsizetype next = text_.indexOf(u'<', pos_);
        pos_ = next < 0 ? text_.size() : next;
    }

    // After "&": the text the reference stands for, or "&" with nothing read.
    QString ReadReference() {
        const qsizetype start = pos_;
        qsizetype length = 0;
        bool cut = false;
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_++];
            if (c.isSpace() || pos_ - start > 9) {
                cut = true;
                break;
            }
            if (c == u';') break;
            ++length;
        }
        if (!cut && length > 0) {
            QString referenced = ReferencedText(text_.mid(start, length));
            if (!referenced.isNull()) return referenced;
        }
        pos_ = start;
        return u"&"_s;
    }

    // After "<".
    HtmlTag ReadTag() {
        HtmlTag tag;
        tag.start = pos_ - 1;
        SkipSpace();
        if (HasAt(u'!')) {
            tag.kind = HtmlTag::Kind::Declaration;
            ++pos_;
            if (HasAt(u'-') && HasAt(u'-', 1)) {
                const qsizetype close = text_.indexOf(u"-->", pos_ + 2);
                pos_ = close < 0 ? text_.size() : close + 3;
            } else {
                SkipPast(u'>');
            }
        } else if (HasAt(u'/')) {
            tag.kind = HtmlTag::Kind::End;
            ++pos_;
            tag.name = ReadWord().text.toLower().trimmed();
            SkipPast(u'>');
        } else {
            tag.name = ReadWord().text.toLower();
            if (pos_ < text_.size() && text_[pos_].isSpace()) ReadAttributes(&tag.attributes);
            while (pos_ < text_.size() && text_[pos_] != u'>') {
                if (text_[pos_] == u'/') tag.closedAtOnce = true;
                ++pos_;
            }
            pos_ = std::min(pos_ + 1, text_.size());
        }
        tag.end = pos_;
        return tag;
    }

  private:
    bool HasAt(char16_t c, qsizetype ahead = 0) const {
        return pos_ + ahead < text_.size() && text_[pos_ + ahead] == c;
    }
    void SkipSpace() {
        while (pos_ < text_.size() && text_[pos_].isSpace() &&
               text_[pos_] != QChar::ParagraphSeparator) {
            ++pos_;
        }
    }
    void SkipPast(char16_t c) {
        while (pos_ < text_.size()) {
            if (text_[pos_++] == c) break;
        }
    }

    HtmlWord ReadWord() {
        HtmlWord word;
        if (HasAt(u'"')) {
            word.quote = u'"';
            word.rawStart = ++pos_;
            word.rawEnd = text_.size();
            while (pos_ < text_.size()) {
                const QChar c = text_[pos_++];
                if (c == u'"') {
                    word.rawEnd = pos_ - 1;
                    break;
                }
                if (c == u'&') {
                    word.text += ReadReference();
                } else {
                    word.text += c;
                }
            }
        } else if (HasAt(u'\'')) {
            word.quote = u'\'';
            word.rawStart = ++pos_;
            word.rawEnd = text_.size();
            while (pos_ < text_.size()) {
                const QChar c = text_[pos_++];
                if (c == u'\'' && text_[pos_ - 2] != u'\\') {
                    word.rawEnd = pos_ - 1;
                    break;
                }
                word.text += c;
            }
        } else {
            word.rawStart = pos_;
            while (pos_ < text_.size()) {
                const QChar c = text_[pos_];
                if (c == u'>' || (c == u'/' && HasAt(u'>', 1)) || c == u'<' || c == u'=' ||
                    c.isSpace()) {
                    break;
                }
                ++pos_;
                if (c == u'&') {
                    word.text += ReadReference();
                } else {
                    word.text += c;
                }
            }
            word.rawEnd = pos_;
        }
        return word;
    }

    void ReadAttributes(std::vector<HtmlAttribute>* attributes) {
        while (pos_ < text_.size()) {
            SkipSpace();
            if (HasAt(u'>') || HasAt(u'/')) break;
            HtmlAttribute attribute;
            attribute.start = pos_;
            attribute.key = ReadWord().text.toLower();
            if (attribute.key.isEmpty()) break;
            attribute.end = pos_;
            SkipSpace();
            if (HasAt(u'=')) {
                ++pos_;
                SkipSpace();
                attribute.value = ReadWord();
                attribute.end = pos_;
            } else {
                attribute.value.text = u"1"_s;
            }
            if (!attribute.value.text.isEmpty()) attributes->push_back(std::move(attribute));
        }
    }

    QStringView text_;
    qsizetype pos_ = 0;
};

// The text of a <style> element while it is the last element opened, as the engine gathers it.
// Whether the engine skips the white space after a comment there depends on how the element
// keeps white space, so the text is kept both ways.
struct StyleText {
    qsizetype start = 0;  // after the <style> tag
    QString withSpace;
    QString withoutSpace;  // without white space after comments
    bool afterComment = false;
    // The text read as a style sheet: up to the last end tag.
    qsizetype withSpaceRead = 0;
    qsizetype withoutSpaceRead = 0;
    std::vector<std::pair<qsizetype, qsizetype>> endTags;

    void Add(QChar c) {
        withSpace += c;
        if (afterComment && c.isSpace() && c != QChar::ParagraphSeparator) return;
        afterComment = false;
        withoutSpace += c;
    }
    void Add(const QString& text) {
        afterComment = false;
        withSpace += text;
        withoutSpace += text;
    }
    void AddEndTag(const HtmlTag& tag) {
        afterComment = false;
        withSpaceRead = withSpace.size();
        withoutSpaceRead = withoutSpace.size();
        endTags.emplace_back(tag.start, tag.end);
    }
};

class FamilyBounding {
  public:
    FamilyBounding(QStringView html, size_t maxFamilies) : html_(html), count_(maxFamilies) {}

    // Whether anything was taken out; the HTML is then Result().
    bool Run() {
        HtmlReading reading(html_);
        while (true) {
            if (!style_) reading.SkipToTag();
            if (reading.AtEnd()) break;
            const QChar c = reading.Next();
            if (c == u'<') {
                Tag(reading.ReadTag());
            } else if (c == u'&') {
                style_->Add(reading.ReadReference());
            } else {
                style_->Add(c);
            }
        }
        if (style_) EndStyleText();
        return changed_;
    }

    QString Result() {
        result_ += html_.mid(copied_);
        return std::move(result_);
    }

  private:
    void Tag(const HtmlTag& tag) {
        switch (tag.kind) {
            case HtmlTag::Kind::Declaration:
                if (style_) style_->afterComment = true;
                break;
            case HtmlTag::Kind::End:
                if (style_) {
                    style_->AddEndTag(tag);
                    if (tag.name == u"style") EndStyleText();
                }
                break;
            case HtmlTag::Kind::Open:
                if (style_) EndStyleText();
                BoundAttributes(tag);
                if (tag.name == u"style" && !tag.closedAtOnce) {
                    style_.emplace();
                    style_->start = tag.end;
                }
                break;
        }
    }

    void BoundAttributes(const HtmlTag& tag) {
        std::vector<std::pair<const HtmlAttribute*, QString>> replaced;
        for (const HtmlAttribute& attribute : tag.attributes) {
            if (attribute.key == u"style") {
                const QString css =
                    CssWithHexEscapesReplaced(u"* {"_s + attribute.value.text + u'}');
                const std::vector<CssDeclaration> refused = RefusedDeclarations(css, &count_);
                if (refused.empty()) continue;
                QString kept = CssWithout(css, refused);
                kept.remove(0, 3);
                // The "}" the engine adds, unless it went with the last declaration.
                if (refused.back().end < css.size()) kept.chop(1);
                replaced.emplace_back(
                    &attribute,
                    u"style=\""_s + HtmlEscaped(CssWithBackslashesEscaped(kept), true) + u'"');
            } else if (attribute.key == u"face" && tag.name == u"font") {
                QString family = attribute.value.quote == u'\'' ? u"face'"_s : u"face\""_s;
                family += html_.mid(attribute.value.rawStart,
                                    attribute.value.rawEnd - attribute.value.rawStart);
                if (!count_.Admits(family)) replaced.emplace_back(&attribute, QString());
            }
        }
        if (replaced.empty()) return;
        result_ += html_.mid(copied_, tag.start - copied_);
        qsizetype from = tag.start;
        for (const auto& [attribute, text] : replaced) {
            result_ += html_.mid(from, attribute->start - from);
            result_ += text;
            from = attribute->end;
        }
        result_ += html_.mid(from, tag.end - from);
        copied_ = tag.end;
        changed_ = true;
    }

    void EndStyleText() {
        const StyleText text = std::move(*style_);
        style_.reset();
        if (text.endTags.empty()) return;  // never read as a style sheet
        const QString read =
            CssWithHexEscapesReplaced(QStringView(text.withoutSpace).left(text.withoutSpaceRead));
        const std::vector<CssDeclaration> refused = RefusedDeclarations(read, &count_);
        bool refusedWithSpace = false;
        if (text.withSpace.size() != text.withoutSpace.size()) {
            const QString readWithSpace =
                CssWithHexEscapesReplaced(QStringView(text.withSpace).left(text.withSpaceRead));
            refusedWithSpace = !RefusedDeclarations(readWithSpace, &count_).empty();
        }
        // Text read more than once is given as one style sheet, read once: the element ends
        // after it, so that the end tags after it end what they did or nothing.
        if (refused.empty() && !refusedWithSpace && text.endTags.size() == 1) return;
        result_ += html_.mid(copied_, text.start - copied_);
        result_ += HtmlEscaped(CssWithBackslashesEscaped(CssWithout(read, refused)), false);
        result_ += u"</style>";
        for (const auto& [start, end] : text.endTags) result_ += html_.mid(start, end - start);
        copied_ = text.endTags.back().second;
        changed_ = true;
    }

    QStringView html_;
    FamilyCount count_;
    std::optional<StyleText> style_;
    QString result_;
    qsizetype copied_ = 0;  // the HTML before this is in `result_`, or left out
    bool changed_ = false;
};

}  // namespace

QString EngineFragmentOf(const QString& html) {
    const qsizetype start = html.indexOf(kStartFragment);
    if (start < 0) return html;
    const qsizetype end = html.indexOf(kEndFragment);
    QString fragment = start < end ? html.mid(start, end - start) : html.mid(start);
    if (html.contains(kQt3Header)) fragment.prepend(kQt3Header);
    return fragment;
}

QString HtmlWithBoundedFontFamilies(const QString& html, size_t maxFamilies) {
    const QString read = EngineFragmentOf(html);
    FamilyBounding bounding(read, maxFamilies);
    if (!bounding.Run()) return html;
    QString bounded = bounding.Result();
    // The engine would cut the fragment again at a further end of fragment.
    if (html.contains(kStartFragment)) {
        bounded.replace(kEndFragment.toString(), kEndFragmentComment.toString());
    }
    return bounded;
}
