#include "app/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFragment>
#include <QTextList>
#include <QTextListFormat>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "tests/support/test_data.h"
#include "tools/support/heavy_layout_bodies.h"
#include "tools/support/hostile_html_rtf.h"

namespace {

class RtfReaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Text layout needs a GUI application; the suite's own main may already have made one.
        if (QCoreApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            static int argc = 1;
            static char name[] = "rtf_reader_test";
            static char* argv[] = {name, nullptr};
            static QGuiApplication* app = new QGuiApplication(argc, argv);
            (void)app;
        }
    }

    // The document's text after loading `rtf` (paragraphs end in "\n", line breaks are "\n").
    QString Load(const QByteArray& rtf) {
        EXPECT_TRUE(LoadRtfIntoDocument(rtf, &document_));
        return document_.toPlainText();
    }

    // The character format of the first fragment that holds `text`.
    QTextCharFormat FormatOf(const QString& text) {
        for (QTextBlock block = document_.begin(); block != document_.end(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.text().contains(text)) return fragment.charFormat();
            }
        }
        ADD_FAILURE() << "no fragment holds " << text.toStdString();
        return {};
    }

    QTextDocument document_;
};

struct TextCase {
    const char* name;
    const char* rtf;
    const char16_t* text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

void PrintTo(const HostileHtmlShape& shape, std::ostream* out) {
    *out << shape.name;
}

namespace {

class RtfTextTest : public RtfReaderTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RtfTextTest, ShowsExpectedText) {
    EXPECT_EQ(Load(GetParam().rtf), QString::fromUtf16(GetParam().text));
}

// Paragraphs, breaks and the line ends of the file itself (which RTF ignores).
INSTANTIATE_TEST_SUITE_P(
    Structure, RtfTextTest,
    ::testing::Values(
        TextCase{"Paragraphs", "{\\rtf1\\ansi First\\par Second\\par\r\nThird}",
                 u"First\nSecond\nThird"},
        TextCase{"LineAndTab", "{\\rtf1 a\\line b\\tab c}", u"a\nb\tc"},
        TextCase{"SourceLineEndsIgnored", "{\\rtf1 Hel\r\nlo\r\n wor\nld}", u"Hello world"},
        TextCase{"EscapedSpecials", "{\\rtf1 a\\{b\\}c\\\\d}", u"a{b}c\\d"},
        TextCase{"NamedCharacters",
                 "{\\rtf1 \\ldblquote x\\rdblquote \\emdash\\endash\\bullet\\~\\lquote\\rquote}",
                 u"\u201Cx\u201D\u2014\u2013\u2022 \u2018\u2019"},
        TextCase{"SpaceAfterControlWordIsDelimiter", "{\\rtf1 \\b  two\\b0 x}", u" twox"},
        TextCase{"TableCellsAndRows", "{\\rtf1 a\\cell b\\cell\\row c}", u"a\tb\t\nc"},
        TextCase{"BackslashNewlineIsParagraph", "{\\rtf1 a\\\nb}", u"a\nb"},
        TextCase{"EncapsulatedPlainText",
                 "{\\rtf1\\ansi\\ansicpg1252\\fromtext \\fbidis \\deff0{\\fonttbl\r\n"
                 "{\\f0\\fswiss Arial;}\r\n{\\f1\\fmodern Courier New;}\r\n"
                 "{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
                 "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                 "\\uc1\\pard\\plain\\deftab360 \\f0\\fs20 Hello\\par\r\nWorld\\par\r\n}",
                 u"Hello\nWorld\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// \uN with its fallback characters, and 8-bit text through the document's and fonts' code pages.
INSTANTIATE_TEST_SUITE_P(
    Characters, RtfTextTest,
    ::testing::Values(
        TextCase{"UnicodeSkipsOneFallback", "{\\rtf1\\uc1 a\\u8364?b}", u"a\u20ACb"},
        TextCase{"UnicodeFallbackEscapeSkipped", "{\\rtf1\\uc1\\u8364\\'80 x}", u"\u20AC x"},
        TextCase{"UnicodeWithoutFallback", "{\\rtf1\\uc0\\u8364 b}", u"\u20ACb"},
        TextCase{"UnicodeTwoFallbacks", "{\\rtf1\\uc2\\u12354\\'82\\'a0!}", u"\u3042!"},
        TextCase{"UnicodeNegativeParameter", "{\\rtf1\\uc1\\u-3913?}", u"\uF0B7"},
        TextCase{"UnicodeSurrogatePair", "{\\rtf1\\uc1\\u-10179?\\u-8704?}", u"\U0001F600"},
        TextCase{"UnicodeSkipCountIsGroupScoped", "{\\rtf1\\uc1{\\uc0 \\u233 x}\\u233 yz}",
                 u"\u00E9x\u00E9z"},
        TextCase{"GroupEndStopsFallbackSkip", "{\\rtf1\\uc3{\\u233 a}bc}", u"\u00E9bc"},
        TextCase{"Windows1252ByDefault", "{\\rtf1 caf\\'e9 \\'80 \\'93q\\'94}",
                 u"caf\u00E9 \u20AC \u201Cq\u201D"},
        TextCase{"RawHighBytesUseCodePage", "{\\rtf1\\ansi\\ansicpg1252 caf\xE9}", u"caf\u00E9"},
        TextCase{"DocumentCodePage1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}",
                 u"\u041F\u0440\u0438"},
        TextCase{"FontCharsetCyrillic",
                 "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                 "{\\f1\\fswiss\\fcharset204 Arial Cyr;}}\\f1 \\'cf\\'f0\\'e8 \\f0\\'e9}",
                 u"\u041F\u0440\u0438 \u00E9"},
        TextCase{"FontCharsetGreek",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset161 Arial Greek;}}\\f0\\'e1\\'e2}",
                 u"\u03B1\u03B2"},
        TextCase{"FontCharsetEasternEurope",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial CE;}}\\f0 \\'b9\\'9a}",
                 u"\u0105\u0161"},
        TextCase{"FontCharsetDefaultFollowsDocument",
                 "{\\rtf1\\ansi\\ansicpg1253{\\fonttbl{\\f0\\fcharset1 X;}}\\f0 \\'e1}", u"\u03B1"},
        TextCase{"ShiftJisDoubleByte",
                 "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}"
                 "\\f0 \\'82\\'a0\\'82\\'a2 \\'83A}",
                 u"\u3042\u3044 \u30A2"},
        TextCase{"Utf8CodePage", "{\\rtf1\\ansi\\ansicpg65001 caf\\'c3\\'a9}", u"caf\u00E9"},
        // Bytes that start no UTF-8 sequence (no-break spaces escaped by a writer that declares
        // UTF-8; plain text shows them as spaces) are read as Windows-1252; a valid start cut by
        // the run's end is dropped.
        TextCase{"Utf8CodePageStrayBytes",
                 "{\\rtf1\\ansi\\ansicpg65001 \\'a0\\'a0x\\'c3 \\'e2\\'82\\'ac\\'80"
                 "\\'f0\\'9f\\'98\\'80\\'c0\\'af\\'e2\\'82}",
                 u"  x\u00C3 \u20AC\u20AC\U0001F600\u00C0\u00AF"},
        TextCase{"MacCharacterSet", "{\\rtf1\\mac caf\\'8e}", u"caf\u00E9"},
        TextCase{"UnknownCodePageReadAs1252", "{\\rtf1\\ansi\\ansicpg4242 \\'e9\\'80}",
                 u"\u00E9\u20AC"},
        TextCase{"DefaultFontGivesCodePage",
                 "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}\\'e9}",
                 u"\u0439"}),
    [](const auto& info) { return std::string(info.param.name); });

// Destinations: which groups show their text.
INSTANTIATE_TEST_SUITE_P(
    Destinations, RtfTextTest,
    ::testing::Values(
        TextCase{"UnknownIgnorableDestinationSkipped",
                 "{\\rtf1 a{\\*\\unknown hidden {nested} text}b}", u"ab"},
        TextCase{"UnknownGroupWithoutStarKeepsText", "{\\rtf1 a{\\foo kept}b}", u"akeptb"},
        TextCase{"HeaderTablesSkipped",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Calibri;}}{\\colortbl;\\red255\\green0"
                 "\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                 "{\\*\\generator Riched20 10.0;}Body}",
                 u"Body"},
        TextCase{"PictureSkipped",
                 "{\\rtf1 a{\\pict\\wmetafile8\\picw10 0102ff{\\*\\blipuid 00}}b"
                 "{\\*\\shppict{\\pict\\pngblip 89504e}}{\\nonshppict{\\pict 00}}c}",
                 u"abc"},
        TextCase{"FieldShowsResultOnly",
                 "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}"
                 "{\\fldrslt{\\ul\\cf1 the site}}} now}",
                 u"see the site now"},
        TextCase{"FieldInstructionWithoutStar", "{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 7}}}",
                 u"7"},
        TextCase{"ObjectShowsResultOnly",
                 "{\\rtf1 a{\\object\\objemb{\\*\\objclass Word.Document}{\\*\\objdata 0105}"
                 "junk{\\result shown}}b}",
                 u"ashownb"},
        TextCase{"BinaryDataReadOver", "{\\rtf1 a{\\*\\blob\\bin5 }{\\x}}b}", u"ab"},
        TextCase{"BinaryDataInText", "{\\rtf1 a\\bin4 {}\\b}", u"a"},
        TextCase{"HiddenTextNotShown", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", u"abd"},
        TextCase{"HeaderAndFooterSkipped", "{\\rtf1{\\header H}{\\footer F}text}", u"text"},
        // The paragraph is shown as a list item; its fallback number is not shown as text too.
        TextCase{"OldListFallbackNotShownTwice",
                 "{\\rtf1{\\pntext\\f0 \\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item}",
                 u"item"},
        TextCase{"HtmlTagSkippedWithoutFromHtml", "{\\rtf1 a{\\*\\htmltag84 <b>}b}", u"ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// Table rows, nested ones among them: each row is a paragraph of its cells' text, tab-separated.
// A nested row ends at its \\nestrow, inside its properties; the text given for readers without
// nested tables (\\nonesttables) is not shown as well.
INSTANTIATE_TEST_SUITE_P(
    Tables, RtfTextTest,
    ::testing::Values(
        TextCase{"NestedRowsOnLinesOfTheirOwn",
                 "{\\rtf1\\pard\\intbl\\itap2 a\\nestcell{\\nonesttables\\tab}b\\nestcell"
                 "{\\nonesttables\\tab}{\\*\\nesttableprops\\trowd\\cellx1\\cellx2\\nestrow}"
                 "{\\nonesttables\\par}\\pard\\intbl\\itap2 c\\nestcell{\\nonesttables\\tab}d"
                 "\\nestcell{\\nonesttables\\tab}{\\*\\nesttableprops\\trowd\\cellx1\\cellx2"
                 "\\nestrow}{\\nonesttables\\par}\\pard\\intbl outer\\cell\\row}",
                 u"a\tb\t\nc\td\t\nouter\t\n"},
        TextCase{"NestedTableInsideACell",
                 "{\\rtf1\\trowd\\cellx1\\cellx2\\pard\\intbl before\\par\\pard\\intbl\\itap2 x"
                 "\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd\\cellx1\\cellx2\\nestrow}"
                 "{\\nonesttables\\par}\\pard\\intbl after\\cell last\\cell\\row end}",
                 u"before\nx\ty\t\nafter\tlast\t\nend"},
        TextCase{"NestedRowWithoutItsProperties", "{\\rtf1\\intbl\\itap2 a\\nestcell\\nestrow b}",
                 u"a\t\nb"},
        TextCase{"RowEndsInAnObjectShowNothing",
                 "{\\rtf1 a{\\object{\\*\\objdata 01}x\\row{\\*\\nesttableprops\\nestrow}"
                 "\\nestrow{\\result b}}c}",
                 u"abc"},
        TextCase{"NestedRowPropertiesShowNoText",
                 "{\\rtf1 a{\\*\\nesttableprops\\trowd hidden\\'e9{\\b x}\\cellx1}b}", u"ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text in a font of the symbol character set stands for the characters the Symbol font draws.
INSTANTIATE_TEST_SUITE_P(
    SymbolFont, RtfTextTest,
    ::testing::Values(
        TextCase{"Bullet", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\'b7}", u"\u2022"},
        TextCase{"GreekLetters", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 abgdpq GDSWY}",
                 u"\u03B1\u03B2\u03B3\u03B4\u03C0\u03B8 \u0393\u0394\u03A3\u03A9\u03A8"},
        TextCase{"MathSigns",
                 "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\'a5\\'b3\\'a3\\'b9\\'b1\\'b4"
                 "\\'d6\\'e5\\'f2\\'b6\\'ce\\'ae\\'de}",
                 u"\u221E\u2265\u2264\u2260\u00B1\u00D7\u221A\u2211\u222B\u2202\u2208\u2192"
                 u"\u21D2"},
        TextCase{"LowerHalfSigns", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \"$-1}",
                 u"\u2200\u2203\u2212"
                 u"1"},
        TextCase{"LastBracketPiece", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\'fe}",
                 u"\u23AD"},
        TextCase{"UnassignedBytesInPrivateUse",
                 "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\'80\\'f0}", u"\uF080\uF0F0"},
        TextCase{"PrivateUseCharacterOfTheFont",
                 "{\\rtf1\\uc1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1\\u-3913?\\u-3999?}",
                 u"\u2022\u03B1"},
        TextCase{"OtherFontsKeepTheirCodePage",
                 "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1 a\\f0 a\\'b7"
                 "\\u-3913?}",
                 u"\u03B1a\u00B7\uF0B7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged input: what was read before the damage is shown.
INSTANTIATE_TEST_SUITE_P(
    Damaged, RtfTextTest,
    ::testing::Values(
        TextCase{"MissingClosingBraces", "{\\rtf1 a{\\b bold{\\i more", u"aboldmore"},
        TextCase{"ExtraClosingBraceEndsDocument", "{\\rtf1 a}b}c", u"a"},
        TextCase{"TrailingDataAfterDocument", "{\\rtf1 a}}\r\ngarbage", u"a"},
        TextCase{"CutInControlWord", "{\\rtf1 text\\pa", u"text"},
        TextCase{"CutAfterBackslash", "{\\rtf1 text\\", u"text"},
        TextCase{"CutInHexEscape", "{\\rtf1 text\\'e", u"text"},
        TextCase{"CutAfterHexMarker", "{\\rtf1 text\\'", u"text"},
        TextCase{"BadHexEscapeDropped", "{\\rtf1 a\\'zzb}", u"azzb"},
        // A control word at the very end may be cut there (the preview shows a prefix of a long
        // body): it is dropped, as a cut hex escape is, rather than read as another word.
        TextCase{"CutAfterUnicode", "{\\rtf1 x\\u233", u"x"},
        TextCase{"CutInUnicodeParameter", "{\\rtf1 ab\\u123", u"ab"},
        TextCase{"CutInNegativeUnicodeParameter", "{\\rtf1 ab\\u-4", u"ab"},
        TextCase{"CutAfterUnicodeMinus", "{\\rtf1 ab\\u-", u"ab"},
        TextCase{"CutWordThatReadsAsAnother", "{\\rtf1 ab\\par", u"ab"},
        TextCase{"WholeUnicodeEscapeBeforeCut", "{\\rtf1 ab\\u1234 ", u"ab\u04D2"},
        TextCase{"WholeWordBeforeCut", "{\\rtf1 ab\\par ", u"ab\n"},
        TextCase{"CutInParameter", "{\\rtf1 x\\fs2", u"x"},
        TextCase{"HugeParameters",
                 "{\\rtf1\\fs99999999999999999999999\\cf-99999999999999999 a\\uc99999999999"
                 "\\u99999999999 {b}\\f-2147483649 c\\bin99999999999999999999 d}",
                 u"abc"},
        TextCase{"NegativeSkipCount", "{\\rtf1\\uc-5\\u233 a}", u"\u00E9a"},
        TextCase{"StarWithoutDestination", "{\\rtf1 a{\\* x}b}", u"a xb"},
        TextCase{"ControlCharactersDropped", "{\\rtf1 a\x01\x1f\tb}", u"a\tb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfReaderTest, RefusesDataThatIsNotRtf) {
    document_.setPlainText("before");
    for (const char* data : {"", "plain text", "{\\rt", " {\\rtf1 a}", "{\\RTF1 a}"}) {
        EXPECT_FALSE(LoadRtfIntoDocument(QByteArray(data), &document_)) << data;
    }
    EXPECT_EQ(document_.toPlainText(), "before");
    EXPECT_FALSE(LoadRtfIntoDocument("{\\rtf1 a}", nullptr));
}

TEST_F(RtfReaderTest, ReplacesEarlierContent) {
    document_.setPlainText("before");
    EXPECT_EQ(Load("{\\rtf1 after}"), "after");
    EXPECT_EQ(Load("{\\rtf1}"), "");
}

TEST_F(RtfReaderTest, CharacterFormattingFollowsGroups) {
    Load(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New "
        "Roman;}}\\fs20 plain {\\b bold {\\i both}} \\i italic\\i0  {\\ul under \\ulnone "
        "gone} {\\strike struck} {\\f1\\fs36 big} \\b\\fs30\\plain reset}");
    EXPECT_EQ(document_.toPlainText(), "plain bold both italic under gone struck big reset");

    const QTextCharFormat plain = FormatOf("plain");
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_DOUBLE_EQ(plain.fontPointSize(), 10.0);
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{"Arial"});

    EXPECT_EQ(FormatOf("bold").fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatOf("bold").fontItalic());
    EXPECT_EQ(FormatOf("both").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf("both").fontItalic());
    EXPECT_EQ(FormatOf("italic").fontWeight(), QFont::Normal);
    EXPECT_TRUE(FormatOf("italic").fontItalic());
    EXPECT_TRUE(FormatOf("under").fontUnderline());
    EXPECT_FALSE(FormatOf("gone").fontUnderline());
    EXPECT_TRUE(FormatOf("struck").fontStrikeOut());
    EXPECT_DOUBLE_EQ(FormatOf("big").fontPointSize(), 18.0);
    EXPECT_EQ(FormatOf("big").fontFamilies().toStringList(), QStringList{"Times New Roman"});

    // \plain: default weight and the 12-point default size, in the default font.
    const QTextCharFormat reset = FormatOf("reset");
    EXPECT_EQ(reset.fontWeight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(reset.fontPointSize(), 12.0);
    EXPECT_EQ(reset.fontFamilies().toStringList(), QStringList{"Arial"});
}

// Bodies converted from HTML name a font as the HTML's font-family did, in double quotes; the
// family is the name within them.
TEST_F(RtfReaderTest, FontNamesInQuotesAreTheNamesWithin) {
    const struct {
        const char* what;
        const char* table;
        const char* family;
    } cases[] = {
        {"quoted", "{\\f0\\fswiss \"Courier New\";}", "Courier New"},
        {"quoted with blanks around", "{\\f0 \"Courier New\" ;}", "Courier New"},
        {"a lone quote kept", "{\\f0 \"Courier;}", "\"Courier"},
        {"quotes inside kept", "{\\f0 Big \"B\" Sans;}", "Big \"B\" Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl") + c.table + "}\\f0 text}");
        EXPECT_EQ(FormatOf("text").fontFamilies().toStringList(), QStringList{c.family});
    }
}

TEST_F(RtfReaderTest, ColoursComeFromColourTable) {
    Load(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255"
        "\\blue0;}{\\cf1 red}{\\cf2\\cb3 green}{\\highlight3 marked}{\\cf0 auto}{\\cf9 "
        "unknown}{\\cf1\\highlight0 nohl}}");
    EXPECT_EQ(FormatOf("red").foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(FormatOf("red").hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(FormatOf("green").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(FormatOf("green").background().color(), QColor(255, 255, 0));
    EXPECT_EQ(FormatOf("marked").background().color(), QColor(255, 255, 0));
    // Entry 0 is the empty "auto" entry; indexes outside the table give the default colour.
    EXPECT_FALSE(FormatOf("auto").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(FormatOf("unknown").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(FormatOf("nohl").hasProperty(QTextFormat::BackgroundBrush));
}

// Shading: a paragraph's (\cbpat), a cell's (\clcbpat) and a row's (\trcbpat) is painted behind
// the text it belongs to that has no background of its own; a nested row gives its shading after
// its cells. Text in a colour chosen for no background stays on none.
TEST_F(RtfReaderTest, ShadingIsPaintedBehindItsText) {
    const QByteArray table =
        "{\\colortbl;\\red255\\green255\\blue255;\\red26\\green38\\blue58;\\red236\\green82"
        "\\blue82;\\red0\\green128\\blue0;}";
    const QColor navy(26, 38, 58), red(236, 82, 82), green(0, 128, 0);
    const struct {
        const char* what;
        const char* body;
        const char* word;
        QColor background;  // invalid: none
    } cases[] = {
        {"paragraph", "\\pard\\cbpat2\\cf1 word\\par\\pard after", "word", navy},
        {"paragraph shading ends with \\pard", "\\pard\\cbpat2 x\\par\\pard\\cf1 word", "word", {}},
        {"own background over the paragraph's", "\\pard\\cbpat2{\\cf1\\cb3 word}", "word", red},
        {"first cell",
         "\\trowd\\clcbpat2\\cellx1000\\clcbpat3\\cellx2000\\pard\\intbl\\cf1 word\\cell "
         "two\\cell\\row",
         "word", navy},
        {"second cell",
         "\\trowd\\clcbpat2\\cellx1000\\clcbpat3\\cellx2000\\pard\\intbl\\cf1 one"
         "\\cell word\\cell\\row",
         "word", red},
        {"row",
         "\\trowd\\trcbpat2\\cellx1000\\cellx2000\\pard\\intbl\\cf1 one\\cell word\\cell\\row",
         "word", navy},
        {"cell over row",
         "\\trowd\\trcbpat2\\clcbpat4\\cellx1000\\pard\\intbl\\cf1 word\\cell\\row", "word", green},
        {"paragraph over cell",
         "\\trowd\\clcbpat2\\cellx1000\\pard\\intbl\\cbpat3\\cf1 word\\cell\\row", "word", red},
        {"nested cell given after its text",
         "\\trowd\\cellx1000\\pard\\intbl\\itap2\\cf1 one\\nestcell "
         "word\\nestcell{\\*\\nesttableprops"
         "\\trowd\\clcbpat2\\cellx1\\clcbpat3\\cellx2\\nestrow}{\\nonesttables\\par}"
         "\\pard\\intbl\\cell"
         "\\row",
         "word", red},
        {"nested row",
         "\\pard\\intbl\\itap3\\cf1 word\\nestcell{\\*\\nesttableprops\\trowd\\trcbpat2"
         "\\cellx1\\nestrow}",
         "word", navy},
        {"outer row's cells after a nested row",
         "\\trowd\\clcbpat4\\cellx1000\\pard\\intbl\\itap2 in\\nestcell{\\*\\nesttableprops\\trowd"
         "\\clcbpat2\\cellx1\\nestrow}\\pard\\intbl\\cf1 word\\cell\\row",
         "word", green},
        {"after the table",
         "\\trowd\\clcbpat2\\cellx1000\\pard\\intbl x\\cell\\row\\pard\\cf1 word",
         "word",
         {}},
        {"white on nothing", "\\cf1 word", "word", {}},
        {"list item in a cell, its fallback taken out",
         "\\trowd\\clcbpat2\\cellx1000\\clcbpat3\\cellx2000\\pard\\intbl x\\cell\\pard\\intbl"
         "{\\pntext *\\tab}{\\*\\pn\\pnlvlblt}\\cf1 word\\cell\\row",
         "word", red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load("{\\rtf1" + table + c.body + "}");
        const QTextCharFormat format = FormatOf(c.word);
        if (c.background.isValid()) {
            EXPECT_EQ(format.background().color(), c.background);
        } else {
            EXPECT_FALSE(format.hasProperty(QTextFormat::BackgroundBrush));
        }
    }
}

// A list of the old kind (\pn): bullets or numbers before paragraphs whose text stands at the
// indent while the bullet hangs before it; the fallback text for other readers (\pntext), before
// or after the \pn, is not shown as well.
TEST_F(RtfReaderTest, OldListsAreListsWithAHangingIndent) {
    // As a converter from HTML writes a list: \pn before the fallback, each item in a group.
    EXPECT_EQ(
        Load("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset2 Symbol;}}before\\par"
             "{{\\*\\pn\\pnlvlblt\\pnf2\\pnindent360{\\pntxtb\\'b7}}\\li360\\fi-360{\\pntext *"
             "\\tab}one\\par}"
             "{{\\*\\pn\\pnlvlblt\\pnf2\\pnindent360{\\pntxtb\\'b7}}\\li360\\fi-360{\\pntext *"
             "\\tab}two\\line more\\par}after}"),
        "before\none\ntwo\nmore\nafter");
    ASSERT_EQ(document_.blockCount(), 4);
    const QTextBlock one = document_.findBlockByNumber(1);
    const QTextBlock two = document_.findBlockByNumber(2);
    ASSERT_NE(one.textList(), nullptr);
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(two.textList(), one.textList());
    // 360 twips, a quarter inch: 24 pixels at 96 to the inch.
    EXPECT_DOUBLE_EQ(one.blockFormat().leftMargin(), 24.0);
    EXPECT_DOUBLE_EQ(two.blockFormat().leftMargin(), 24.0);
    EXPECT_LE(one.blockFormat().textIndent(), 0.0);
    for (int i : {0, 3}) {
        const QTextBlock plain = document_.findBlockByNumber(i);
        EXPECT_EQ(plain.textList(), nullptr) << i;
        EXPECT_DOUBLE_EQ(plain.blockFormat().leftMargin(), 0.0) << i;
    }

    // As Word writes one: the fallback before the \pn; numbers with the text after them.
    EXPECT_EQ(
        Load("{\\rtf1\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1"
             "\\pnindent360{\\pntxta .}}\\fi-360\\li720 a\\par"
             "{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}"
             "\\fi-360\\li720 b\\par\\pard{\\pntext i)\\tab}{\\*\\pn\\pnlvlbody\\pnlcrm"
             "{\\pntxta )}}c\\par\\pard d}"),
        "a\nb\nc\nd");
    ASSERT_EQ(document_.blockCount(), 4);
    const QTextBlock a = document_.findBlockByNumber(0);
    const QTextBlock b = document_.findBlockByNumber(1);
    const QTextBlock c = document_.findBlockByNumber(2);
    ASSERT_NE(a.textList(), nullptr);
    EXPECT_EQ(b.textList(), a.textList());
    EXPECT_EQ(a.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(a.textList()->itemText(a), "1.");
    EXPECT_EQ(a.textList()->itemText(b), "2.");
    EXPECT_DOUBLE_EQ(a.blockFormat().leftMargin(), 48.0);
    ASSERT_NE(c.textList(), nullptr);
    EXPECT_NE(c.textList(), a.textList());
    EXPECT_EQ(c.textList()->itemText(c), "i)");
    EXPECT_EQ(document_.findBlockByNumber(3).textList(), nullptr);

    // A list of thousands of items: each is shown as an item.
    const int items = 3000;
    QByteArray many = "{\\rtf1";
    for (int i = 0; i < items; ++i)
        many += "{\\pntext *\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\li360 item\\par";
    many += "\\pard end}";
    Load(many);
    ASSERT_EQ(document_.blockCount(), items + 1);
    int listed = 0;
    for (QTextBlock block = document_.begin(); block != document_.end(); block = block.next()) {
        if (block.textList() != nullptr && block.text() == "item" &&
            block.textList()->format().style() == QTextListFormat::ListDisc)
            ++listed;
    }
    EXPECT_EQ(listed, items);
    EXPECT_EQ(document_.lastBlock().textList(), nullptr);
}

// A symbol font's name is not read in the font's symbols.
TEST_F(RtfReaderTest, SymbolFontKeepsItsName) {
    Load("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 a}");
    EXPECT_EQ(FormatOf(QString(QChar(0x03B1))).fontFamilies().toStringList(),
              QStringList{"Symbol"});
}

// Every new font costs the text engine a look-up in the system's font configuration, and past
// some hundreds a scan of its whole font cache: a body of thousands of fonts is shown in a bounded
// number of them. Its first fonts are shown as named; runs in further fonts take the nearest font
// shown, of their weight and slant, and keep their colour; a font shown before keeps showing.
TEST_F(RtfReaderTest, ManyFontsAreShownInABoundedNumberOfFonts) {
    const int fonts = 2000;
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\fonttbl";
    for (int i = 0; i < fonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + " Face " + QByteArray::number(i) + ";}";
    rtf += "}";
    for (int i = 0; i < fonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\b\\cf1\\fs20 run" + QByteArray::number(i) +
               "}\\par ";
    rtf += "{\\f0\\fs20\\b\\cf1 again}}";
    Load(rtf);
    ASSERT_EQ(document_.blockCount(), fonts + 1);

    struct Shown {
        QString family;
        double size;
        bool operator<(const Shown& other) const {
            return std::tie(family, size) < std::tie(other.family, other.size);
        }
    };
    std::set<Shown> shown;
    for (QTextBlock block = document_.begin(); block != document_.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            shown.insert({format.fontFamilies().toStringList().join(','), format.fontPointSize()});
            EXPECT_EQ(format.fontWeight(), QFont::Bold) << it.fragment().text().toStdString();
            EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
        }
    }
    EXPECT_EQ(shown.size(), 32u);
    EXPECT_EQ(FormatOf("run0").fontFamilies().toStringList(), QStringList{"Face 0"});
    EXPECT_DOUBLE_EQ(FormatOf("run0").fontPointSize(), 10.0);
    EXPECT_EQ(FormatOf("run31").fontFamilies().toStringList(), QStringList{"Face 31"});
    const QTextCharFormat late = FormatOf("run1999");
    EXPECT_TRUE(shown.contains({late.fontFamilies().toStringList().join(','), 10.0}));
    EXPECT_DOUBLE_EQ(late.fontPointSize(), 10.0);
    EXPECT_EQ(FormatOf("again").fontFamilies().toStringList(), QStringList{"Face 0"});
}

// The fonts the document's text is shown in, each with the scripts of its text, as the text
// engine resolves them: a font is a family, size, weight, slant and vertical position, and the
// scripts up to Latin count as one.
std::map<std::tuple<QString, double, int, bool, int>, std::set<int>> FontsAndScriptsOf(
    const QTextDocument& document) {
    std::map<std::tuple<QString, double, int, bool, int>, std::set<int>> fonts;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            std::set<int>& scripts =
                fonts[{format.fontFamilies().toStringList().join(','), format.fontPointSize(),
                       format.fontWeight(), format.fontItalic(),
                       static_cast<int>(format.verticalAlignment())}];
            for (const char32_t ucs4 : it.fragment().text().toUcs4()) {
                const QChar::Script script = QChar::script(ucs4);
                scripts.insert(script <= QChar::Script_Latin ? QChar::Script_Common : script);
            }
        }
    }
    return fonts;
}

// Each script of the text costs the text engine a font look-up and fallback fonts in every font
// it is shown in: a body of runs in many fonts or sizes over letters of many scripts is shown in
// few enough pairs of a font and a script (32, besides the document's default font, which takes
// whatever its runs need), with all its text. Runs in their own font keep it while the pairs
// last; a run in a font already shown keeps showing in it.
TEST_F(RtfReaderTest, FontsTimesScriptsAreBounded) {
    constexpr size_t kMostPairs = 32;
    for (const char* name : {"LooksTimesScripts", "SizesTimesComplexLetters", "SizesOfOneLetter"}) {
        SCOPED_TRACE(name);
        std::string rtf;
        for (const HeavyLayoutShape& shape : HeavyLayoutShapes()) {
            if (std::string_view(shape.name) == name) rtf = shape.make(64 * 1024);
        }
        const QString text = Load(QByteArray::fromStdString(rtf));
        // Every letter escaped in the body is shown.
        size_t letters = 0;
        for (size_t at = rtf.find("\\u"); at != std::string::npos; at = rtf.find("\\u", at + 1))
            ++letters;
        EXPECT_EQ(static_cast<size_t>(text.size()), letters);
        size_t pairs = 0;
        for (const auto& [font, scripts] : FontsAndScriptsOf(document_)) {
            const auto& [family, size, weight, italic, vertical] = font;
            if (family.isEmpty() && size == 12.0 && weight == QFont::Normal && !italic &&
                vertical == QTextCharFormat::AlignNormal)
                continue;  // the default font
            pairs += scripts.size();
        }
        EXPECT_LE(pairs, kMostPairs);
    }

    // Runs in two fonts over two scripts, each font shown as asked; after many fonts, a run in
    // one shown before keeps it, and a late run is shown in a font already shown.
    QByteArray rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 200; ++i)
        rtf += "{\\f" + QByteArray::number(i) + " Face " + QByteArray::number(i) + ";}";
    rtf += "}{\\f0\\fs20 first \\u1082?}{\\f1\\fs30\\i second \\u1082?}";
    for (int i = 2; i < 200; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\i r" + QByteArray::number(i) + " \\u1082?}";
    rtf += "{\\f1\\fs30\\i again}}";
    Load(rtf);
    EXPECT_EQ(FormatOf("first").fontFamilies().toStringList(), QStringList{"Face 0"});
    EXPECT_DOUBLE_EQ(FormatOf("first").fontPointSize(), 10.0);
    EXPECT_EQ(FormatOf("second").fontFamilies().toStringList(), QStringList{"Face 1"});
    EXPECT_DOUBLE_EQ(FormatOf("second").fontPointSize(), 15.0);
    EXPECT_EQ(FormatOf("again").fontFamilies().toStringList(), QStringList{"Face 1"});
    const QTextCharFormat late = FormatOf("r199");
    EXPECT_TRUE(late.fontItalic());
    std::set<QString> shownFamilies;
    for (const auto& [font, scripts] : FontsAndScriptsOf(document_))
        shownFamilies.insert(std::get<0>(font));
    EXPECT_TRUE(shownFamilies.contains(late.fontFamilies().toStringList().join(',')));
    EXPECT_LE(shownFamilies.size(), kMostPairs / 2);
}

// The largest font shown: a body of words at the largest size RTF can write costs the text
// engine seconds to lay out. Sizes up to the bound are shown as written.
TEST_F(RtfReaderTest, FontSizeIsBounded) {
    Load("{\\rtf1{\\fs3276 huge}{\\fs194 large}{\\fs144 kept}}");
    EXPECT_DOUBLE_EQ(FormatOf("huge").fontPointSize(), 96.0);
    EXPECT_DOUBLE_EQ(FormatOf("large").fontPointSize(), 96.0);
    EXPECT_DOUBLE_EQ(FormatOf("kept").fontPointSize(), 72.0);
}

// A run of combining characters after one base character is shaped as one cluster, in time that
// grows faster than the run: at most 30 of them are shown after a base, however they are
// written (bytes of a code page, \\u escapes, runs of other formats); a new base or paragraph
// starts a new run.
TEST_F(RtfReaderTest, CombiningRunsAreBounded) {
    const QString acute(QChar(0x0301));
    const QByteArray escapes = QByteArray("\\u769 ").repeated(100);
    QByteArray alternating;
    for (int i = 0; i < 50; ++i) alternating += i % 2 ? "{\\b \\u769 }" : "{\\i \\u769 }";
    const struct {
        const char* what;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"code page 1258", "{\\rtf1\\ansi\\ansicpg1258 a" + QByteArray(100, '\xEC') + "b}",
         "a" + acute.repeated(30) + "b"},
        {"escapes", "{\\rtf1\\uc0 a" + escapes + "}", "a" + acute.repeated(30)},
        {"runs of other formats", "{\\rtf1\\uc0 a" + alternating + "}", "a" + acute.repeated(30)},
        {"a new base", "{\\rtf1\\uc0 a" + escapes + "b" + escapes.left(30) + "}",
         "a" + acute.repeated(30) + "b" + acute.repeated(5)},
        {"a new paragraph", "{\\rtf1\\uc0 a" + escapes + "\\par " + escapes.left(60) + "}",
         "a" + acute.repeated(30) + "\n" + acute.repeated(10)},
        {"marks of a real text", "{\\rtf1\\uc0 \\u7841\\u770 \\u769 x\\u2325\\u2381\\u2359\\u2367}",
         QString::fromUtf16(u"\u1EA1\u0302\u0301x\u0915\u094D\u0937\u093F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.rtf), c.text);
    }
}

TEST_F(RtfReaderTest, ParagraphAlignment) {
    Load("{\\rtf1\\pard\\qc centered\\par\\pard left\\par\\qr right}");
    ASSERT_EQ(document_.blockCount(), 3);
    EXPECT_EQ(document_.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(document_.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(document_.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);
}

TEST_F(RtfReaderTest, FontNamesInTheirCodePage) {
    Load(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 "
        "\\'96\\'be\\'92\\'a9;}{\\f1\\fswiss Segoe UI{\\*\\falt Segoe};}\\f2 Courier New;}"
        "\\f0 a\\f1 b\\f2 c}");
    EXPECT_EQ(FormatOf("a").fontFamilies().toStringList(),
              QStringList{QString::fromUtf16(u"\uFF2D\uFF33 \u660E\u671D")});
    EXPECT_EQ(FormatOf("b").fontFamilies().toStringList(), QStringList{"Segoe UI"});
    EXPECT_EQ(FormatOf("c").fontFamilies().toStringList(), QStringList{"Courier New"});
}

// The shape Outlook gives an HTML body: HTML tags in \*\htmltag groups, the RTF-only rendering
// in \htmlrtf regions, the text shared between both outside them. What is shown is the RTF
// rendering: the tags are skipped, the RTF-only regions shown.
TEST_F(RtfReaderTest, EncapsulatedHtmlShowsItsRtfRendering) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\fbidis \\deff0{\\fonttbl\r\n"
        "{\\f0\\fswiss\\fcharset0 Arial;}\r\n{\\f1\\fmodern Courier New;}\r\n"
        "{\\f2\\fnil\\fcharset2 Symbol;}\r\n{\\f3\\fmodern\\fcharset0 Courier New;}\r\n"
        "{\\f4\\fswiss\\fcharset204 Arial;}}\r\n"
        "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "\\uc1\\pard\\plain\\deftab360 \\f0\\fs24 \r\n"
        "{\\*\\htmltag19 <html>}{\\*\\htmltag34 <head>}{\\*\\htmltag1 \\par }\r\n"
        "{\\*\\htmltag241 <style>\\par p \\{color:red\\}\\par </style>}\r\n"
        "{\\*\\htmltag41 <title>Invisible title</title>}\r\n"
        "{\\*\\htmltag41 </head>}{\\*\\htmltag2 \\par }{\\*\\htmltag50 <body lang=EN-US>}\r\n"
        "{\\*\\htmltag64 <p class=MsoNormal>}\\htmlrtf {\\htmlrtf0 Dear team, \r\n"
        "{\\*\\htmltag84 <b>}\\htmlrtf {\\b \\htmlrtf0 the caf\\'e9 is \\htmlrtf }\\htmlrtf0 "
        "{\\*\\htmltag92 </b>}open{\\*\\htmltag84 &nbsp;}\\htmlrtf \\'a0\\htmlrtf0 "
        "{\\*\\htmltag84 &lt;}\\htmlrtf <\\htmlrtf0 now"
        "{\\*\\htmltag84 &#8364;}\\htmlrtf \\u8364 ?\\htmlrtf0 \r\n"
        "\\htmlrtf\\par}\\htmlrtf0\r\n"
        "{\\*\\htmltag72 </p>}{\\*\\htmltag64 <p class=MsoNormal>}\\htmlrtf {\\htmlrtf0 "
        "{\\f4\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2{\\*\\htmltag84 \\'e9}} see {\\*\\htmltag84 <a "
        "href=\"http://x.example/\">}"
        "\\htmlrtf {\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}{\\fldrslt\\cf1\\ul "
        "\\htmlrtf0 link\\htmlrtf }\\htmlrtf0 \\htmlrtf }\\htmlrtf0 {\\*\\htmltag92 </a>}"
        "\\htmlrtf\\par}\\htmlrtf0\r\n"
        "{\\*\\htmltag72 </p>}{\\*\\htmltag58 </body>}{\\*\\htmltag27 </html>}}\r\n";
    const QString text = Load(rtf);
    // The entities come from the RTF-only copies (the no-break space reads as a space in plain
    // text); the Cyrillic word is read in its font's code page; the \'e9 inside a tag is not shown.
    EXPECT_EQ(text, QString::fromUtf16(u"Dear team, the caf\u00E9 is open <now\u20AC\n"
                                       u"\u041F\u0440\u0438\u0432\u0435\u0442 see link\n"))
        << text.toStdString();
    EXPECT_EQ(FormatOf(QString::fromUtf16(u"caf\u00E9")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf("open").fontWeight(), QFont::Normal);
    // The hyperlink field shows its result text as the RTF formats it.
    EXPECT_TRUE(FormatOf("link").fontUnderline());
    EXPECT_EQ(FormatOf("link").foreground().color(), QColor(0, 0, 255));
    EXPECT_FALSE(text.contains("Invisible"));
    EXPECT_FALSE(text.contains("color"));
    EXPECT_FALSE(text.contains("http"));
    EXPECT_EQ(document_.toRawText().count(QChar(0x00A0)), 1);
}

TEST_F(RtfReaderTest, EncapsulatedHtmlWithoutTagsFallsBackToRtf) {
    EXPECT_EQ(Load("{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag64}\\htmlrtf Only rtf\\htmlrtf0 }"),
              "Only rtf");
}

// An HTML body can name local files as images, backgrounds or style sheets; reading them could
// show the reader's own files or, for a device such as /dev/zero, never end. The body is painted
// and must show none of the red that each of these files would bring.
TEST_F(RtfReaderTest, EncapsulatedHtmlReadsNoLocalFiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString imagePath = folder.filePath("red.png");
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(imagePath));
    const QString stylePath = folder.filePath("red.css");
    QFile style(stylePath);
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write("p, td { color: #ff0000; background-color: #ff0000 }");
    style.close();
    const QByteArray imageUrl = QUrl::fromLocalFile(imagePath).toEncoded();

    const QByteArray rtf =
        "{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag <html><head><link rel=\"stylesheet\" "
        "type=\"text/css\" href=\"" +
        stylePath.toUtf8() + "\"><style>@import url(" + imageUrl +
        ".css);</style></head><body background=\"" + imagePath.toUtf8() +
        "\"><p>}Text one"
        "{\\*\\htmltag <img src=\"" +
        imageUrl + "\"><img src=\"" + imagePath.toUtf8() + "\"></p><table><tr><td background=\"" +
        imageUrl +
        "\" width=64 height=64>}cell"
        "{\\*\\htmltag </td></tr></table></body></html>}}";
    const QString text = Load(rtf);
    EXPECT_TRUE(text.contains("Text one")) << text.toStdString();
    EXPECT_TRUE(text.contains("cell")) << text.toStdString();

    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    document_.setTextWidth(canvas.width());
    QPainter painter(&canvas);
    document_.drawContents(&painter, QRectF(canvas.rect()));
    painter.end();
    int redPixels = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60) ++redPixels;
        }
    }
    EXPECT_EQ(redPixels, 0);
}

// Encapsulated HTML made to hold the window in a text engine that lays out HTML: its HTML is never
// parsed, so each body loads and lays out as the RTF it is.
class RtfHostileHtmlTest : public RtfReaderTest,
                           public ::testing::WithParamInterface<HostileHtmlShape> {};

TEST_P(RtfHostileHtmlTest, LoadsAndLaysOutItsRtfRendering) {
    const HostileHtmlShape& shape = GetParam();
    EXPECT_EQ(Load(QByteArray::fromStdString(HostileHtmlRtf(shape))),
              QString("x").repeated(shape.count) + " rtf only");
    // As the preview's control lays it out: no wrapping, then at a page width.
    EXPECT_GT(document_.size().width(), 0);
    document_.setTextWidth(400);
    EXPECT_GT(document_.size().height(), 0);
    EXPECT_TRUE(document_.rootFrame()->childFrames().isEmpty());
    for (const QTextFormat& format : document_.allFormats()) {
        EXPECT_FALSE(format.hasProperty(QTextFormat::FontFamilies));
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, RtfHostileHtmlTest, ::testing::ValuesIn(HostileHtmlShapes()),
                         [](const auto& info) { return std::string(info.param.name); });

// The real encapsulated-HTML bodies show their RTF rendering: the text between the tags and the
// RTF-only regions, none of the HTML markup, with paragraphs, line breaks, bold runs and the
// result text of links.
TEST(RtfRealBodies, EncapsulatedHtmlShowsItsRtfRendering) {
    VANTOR_TEST_DATA_OR_SKIP(folder, "mail/rtf");
    const auto load = [&](const std::string& name, QTextDocument* document) {
        QFile file(QString::fromStdString(folder + "/" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray rtf = file.readAll();
        EXPECT_TRUE(LoadRtfIntoDocument(rtf, document)) << name;
        return rtf.contains("\\fromhtml1");
    };
    int bodies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        QTextDocument document;
        if (!load(entry.path().filename().string(), &document)) continue;
        ++bodies;
        const QString text = document.toPlainText();
        EXPECT_GT(text.trimmed().size(), 10);
        for (const char* markup : {"<html", "<p", "<o:p", "</", "mso-", "htmltag", "{"})
            EXPECT_FALSE(text.contains(markup, Qt::CaseInsensitive)) << markup;
    }
    EXPECT_EQ(bodies, 10);

    // A fragment of `document` that holds `text`: its format.
    const auto formatOf = [](const QTextDocument& document, const QString& text) {
        for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(text)) return it.fragment().charFormat();
            }
        }
        ADD_FAILURE() << "no fragment holds " << text.toStdString();
        return QTextCharFormat();
    };
    QTextDocument strange;
    load("17-strangedate-html.rtf", &strange);
    const QStringList lines = strange.toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList{"MSG test file", "Purpose: Provide example of this file type",
                           "Document file type: MSG", "Version: 1.0", "Remark:"}));
    EXPECT_TRUE(
        lines.contains("Feel free to use and share the file according to the license "
                       "above."));
    EXPECT_TRUE(lines.contains("File created by http://www.online-convert.com"));
    EXPECT_EQ(formatOf(strange, "MSG test file").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(strange, "John Doe").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(strange, " for males, ").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf(strange, "http://www.online-convert.com").fontUnderline());
    EXPECT_TRUE(formatOf(strange, "Wikipedia").fontUnderline());

    QTextDocument large;
    load("20-html-111k.rtf", &large);
    const QString text = large.toPlainText();
    EXPECT_TRUE(text.startsWith("BOOK ONE: 1805")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains("\nCHAPTER I\n"));
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"Anna P\u00E1vlovna")));
    // The signature at the end.
    EXPECT_TRUE(text.contains("Chris Wilson\nLead Developer, eServices\nCorporate ICT"));
    EXPECT_TRUE(text.contains("Email: chris.wilson@leeds.gov.uk"));
}

// The relative luminance of a colour and the contrast ratio of two, as the WCAG define them.
double RelativeLuminance(const QColor& color) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// No word of the real bodies is drawn in a colour that cannot be told from what is behind it: its
// run's background, or the control's white where it has none.
TEST(RtfRealBodies, EveryWordCanBeToldFromItsBackground) {
    VANTOR_TEST_DATA_OR_SKIP(folder, "mail/rtf");
    // Below this ratio, text is hard to tell from its background even for good eyes.
    constexpr double kLeastContrast = 1.5;
    int bodies = 0;
    int words = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        QFile file(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextDocument document;
        ASSERT_TRUE(LoadRtfIntoDocument(file.readAll(), &document));
        ++bodies;
        for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.text().trimmed().isEmpty()) continue;
                const QTextCharFormat format = fragment.charFormat();
                const QColor text = format.hasProperty(QTextFormat::ForegroundBrush)
                                        ? format.foreground().color()
                                        : QColor(Qt::black);
                const QColor behind = format.hasProperty(QTextFormat::BackgroundBrush)
                                          ? format.background().color()
                                          : QColor(Qt::white);
                ++words;
                EXPECT_GE(ContrastRatio(text, behind), kLeastContrast)
                    << fragment.text().toStdString() << " in " << text.name().toStdString()
                    << " on " << behind.name().toStdString();
            }
        }
    }
    EXPECT_EQ(bodies, 20);
    EXPECT_GT(words, 500);
}

// The receipt of nested tables: each of its rows (45 nested ones and 3 of the outermost table) is
// a line of its own, its cells' text in order.
TEST(RtfRealBodies, NestedTableRowsOnLinesOfTheirOwn) {
    VANTOR_TEST_DATA_OR_SKIP(folder, "mail/rtf");
    QFile file(QString::fromStdString(folder + "/18-html-63k.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    ASSERT_TRUE(LoadRtfIntoDocument(file.readAll(), &document));
    QList<QStringList> rows;  // each line that ends a row, as its cells' trimmed text
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        if (!block.text().endsWith(u'\t')) continue;
        QStringList cells = block.text().split(u'\t');
        cells.removeLast();
        for (QString& cell : cells) cell = cell.trimmed();
        rows.append(cells);
    }
    EXPECT_EQ(rows.size(), 48);
    const QString euro(QChar(0x20AC));
    for (const QStringList& row : {
             QStringList{"", "BESCHREIBUNG", "LISTENPREIS", "DEIN PREIS"},
             QStringList{"Kurs starten"},
             QStringList{"", euro + "149.99", euro + "10.99"},
             QStringList{"", "STEUER", "GUTHABEN"},
             QStringList{"", euro + "0.00", euro + "0.00"},
             QStringList{"Gesamtbetrag"},
             QStringList{euro + "10.99"},
             QStringList{"Verkauft von: Udemy, Inc."},
         }) {
        EXPECT_TRUE(rows.contains(row)) << row.join(" | ").toStdString();
    }
    EXPECT_EQ(rows.count(QStringList{"Kurs belegen"}), 3);
}

TEST_F(RtfReaderTest, DeepNestingIsBounded) {
    const int depth = 100000;
    QByteArray rtf = "{\\rtf1 start ";
    rtf += QByteArray(depth, '{');
    rtf += "deep";
    rtf += QByteArray(depth, '}');
    rtf += " end}";
    EXPECT_EQ(Load(rtf), "start  end");

    // Groups within the bound keep their state and text.
    QByteArray nested = "{\\rtf1 ";
    for (int i = 0; i < 500; ++i) nested += "{\\b ";
    nested += "inner";
    nested += QByteArray(500, '}');
    nested += "outer}";
    EXPECT_EQ(Load(nested), "innerouter");
    EXPECT_EQ(FormatOf("inner").fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf("outer").fontWeight(), QFont::Normal);

    // Deep nesting left open: no crash, the text before it stays.
    EXPECT_EQ(Load("{\\rtf1 kept" + QByteArray(depth, '{')), "kept");
}

// A body of some megabytes: every paragraph arrives, in order, with its formatting.
TEST_F(RtfReaderTest, LargeBodyReadCompletely) {
    const int paragraphs = 40000;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "Line " + QByteArray::number(i) +
               " {\\b bold\\'e9} \\u8364? plain text of some "
               "length to make the body large\\par\r\n";
    }
    rtf += "{\\pict " + QByteArray(2 * 1024 * 1024, 'a') + "}end}";
    ASSERT_GT(rtf.size(), 5 * 1024 * 1024);
    Load(rtf);
    ASSERT_EQ(document_.blockCount(), paragraphs + 1);
    EXPECT_EQ(document_.findBlockByNumber(12345).text(),
              QString::fromUtf16(u"Line 12345 bold\u00E9 \u20AC plain text of some length to "
                                 u"make the body large"));
    EXPECT_EQ(document_.lastBlock().text(), "end");
}

}  // namespace
