#include "app/rtf_html_font_families.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFragment>
#include <cctype>
#include <ostream>
#include <set>
#include <string>

#include "app/rtf_html_entities.h"

namespace {

constexpr size_t kBound = 128;

// The distinct lists of font families among the character formats that the text engine makes of
// `html`: what its format collection and its font look-ups grow with.
size_t FamilyListsOf(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    std::set<QString> families;
    for (const QTextFormat& format : document.allFormats()) {
        if (!format.isCharFormat()) continue;
        const QStringList list = format.toCharFormat().fontFamilies().toStringList();
        if (!list.isEmpty()) families.insert(list.join(u'\n'));
    }
    return families.size();
}

QString DocumentHtmlOf(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toHtml();
}

// The character format of the first fragment that holds `text`.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text)) return it.fragment().charFormat();
        }
    }
    ADD_FAILURE() << "no fragment holds " << text.toStdString();
    return {};
}

// A way to give a family: `rule` (in one <style> element) and `element` (in the body) are
// written once for each family, with %1 its number; `middle` goes amid the rules, `before` and
// `after` around the body.
struct FamilyPlace {
    const char* what;
    const char* rule;
    const char* element;
    const char* middle = "";
    const char* before = "";
    const char* after = "";
};

void PrintTo(const FamilyPlace& place, std::ostream* out) {
    *out << place.what;
}

QString HtmlInFamilies(const FamilyPlace& place, int families) {
    QString sheet;
    QString body;
    for (int i = 0; i < families; ++i) {
        if (i == families / 2) sheet += QString::fromUtf8(place.middle);
        if (*place.rule != '\0') sheet += QString::fromUtf8(place.rule).arg(i);
        body += QString::fromUtf8(place.element).arg(i);
    }
    if (!sheet.isEmpty()) sheet = "<style>" + sheet + "</style>";
    return "<html><head>" + sheet + "</head><body>" + QString::fromUtf8(place.before) + body +
           QString::fromUtf8(place.after) + "</body></html>";
}

// Every spelling that the text engine reads as a family.
const FamilyPlace kFamilyPlaces[] = {
    {"declaration in a style attribute", "", "<span style=\"font-family:'Face %1'\">w</span>"},
    {"font shorthand", "", "<span style=\"font: 10pt 'Face %1'\">w</span>"},
    {"face of font", "", "<font face=\"Face %1\">w</font>"},
    {"face in capitals with a reference in its name", "", "<FONT F&#65;CE='Face %1'>w</FONT>"},
    {"property in mixed case", "", "<span style=\"Font-FAMILY:Face%1\">w</span>"},
    {"decimal reference in the property", "", "<span style=\"font&#45;family:Face%1\">w</span>"},
    {"hex reference in the property", "", "<span style=\"font&#x2d;family:Face%1\">w</span>"},
    {"named references as quotes", "", "<span style=\"font-family:&quot;Face %1&quot;\">w</span>"},
    {"bare attribute value", "", "<span style=font-family:Face%1>w</span>"},
    {"escaped hyphen in the property", "", "<span style=\"font\\-family:Face%1\">w</span>"},
    {"hex escape in the property", "", "<span style=\"f\\6fnt-family:Face%1\">w</span>"},
    {"hex escape for the semicolon before it", "",
     "<span style=\"color:red\\3b font-family:Face%1\">w</span>"},
    {"comment and line ends around the colon", "",
     "<span style=\"font-family/* : */\r\n:\t'Face %1'\">w</span>"},
    {"single quotes with escaped quotes", "", "<span style='font-family:\\'Face %1\\''>w</span>"},
    {"attribute name in quotes", "", "<span \"style\"=\"font-family:Face%1\">w</span>"},
    {"second style attribute", "",
     "<span style=\"color:red\" style=\"font-family:Face%1\">w</span>"},
    {"important", "", "<span style=\"font-family:Face%1 !important\">w</span>"},
    {"after a string with an escaped quote", "",
     "<span style=\"x:'a\\';';font-family:Face%1\">w</span>"},
    {"rules of a style element", ".c%1{font-family:'Face %1'}", "<span class=\"c%1\">w</span>"},
    {"media rule", "@media screen{.c%1{font-family:Face%1}}", "<span class=c%1>w</span>"},
    {"references in a style element", ".c%1{font&#45;family:Face%1}", "<span class=c%1>w</span>"},
    {"comment inside the property in a style element", ".c%1{font-<!-- -->\r\nfamily:Face%1}",
     "<span class=c%1>w</span>"},
    {"style element read again at an end tag", ".c%1{font-family:Face%1}",
     "<span class=c%1>w</span>", "</b>"},
    {"fragment that starts inside an attribute", "", "<span style=\"font-family:Face%1\">w</span>",
     "", "<p title='<!--StartFragment-->", "'>"},
};

class FamilyPlaceTest : public ::testing::TestWithParam<FamilyPlace> {};

// Beyond the bound no spelling brings the text engine a further family, whereas without the
// bound each gives one family per use.
TEST_P(FamilyPlaceTest, FamiliesBeyondTheBoundAreLeftOut) {
    const int families = 300;
    const QString html = HtmlInFamilies(GetParam(), families);
    ASSERT_EQ(FamilyListsOf(html), static_cast<size_t>(families));
    EXPECT_LE(FamilyListsOf(HtmlWithBoundedFontFamilies(html, kBound)), kBound);
}

// Within the bound the text engine makes the same document of the HTML as before.
TEST_P(FamilyPlaceTest, HtmlWithinTheBoundShowsTheSame) {
    const QString html = HtmlInFamilies(GetParam(), 100);
    const QString bounded = HtmlWithBoundedFontFamilies(html, kBound);
    EXPECT_EQ(DocumentHtmlOf(bounded), DocumentHtmlOf(html));
}

INSTANTIATE_TEST_SUITE_P(Spellings, FamilyPlaceTest, ::testing::ValuesIn(kFamilyPlaces),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// A tag beyond the bound keeps its other declarations and attributes; a family given before
// stays.
TEST(HtmlFontFamilies, TagsBeyondTheBoundKeepTheRestOfTheirLook) {
    QString html = "<html><body>";
    for (int i = 0; i < 200; ++i) {
        html += QString(
                    "<p><span style=\"color:#ff0000;font-family:'Face %1';font-weight:bold\">"
                    "red%1</span> <font face=\"Other %1\" color=\"#00ff00\">green%1</font>")
                    .arg(i);
    }
    html += "<p><span style=\"font-family:'Face 3'\">again</span></body></html>";
    QTextDocument document;
    document.setHtml(HtmlWithBoundedFontFamilies(html, kBound));

    EXPECT_EQ(FormatOf(document, "red5").fontFamilies().toStringList(), QStringList{"Face 5"});
    EXPECT_EQ(FormatOf(document, "green5").fontFamilies().toStringList(), QStringList{"Other 5"});
    for (const char* late : {"red150", "red199", "green150", "green199"}) {
        SCOPED_TRACE(late);
        EXPECT_TRUE(FormatOf(document, late).fontFamilies().toStringList().isEmpty());
    }
    EXPECT_EQ(FormatOf(document, "red199").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatOf(document, "red199").fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(document, "green199").foreground().color(), QColor(0, 255, 0));
    EXPECT_EQ(FormatOf(document, "again").fontFamilies().toStringList(), QStringList{"Face 3"});
}

// The text engine reads the text of a <style> element as a style sheet at every end tag on the
// way, all of it so far each time. Here each rule's value is the same text, "F" and "\\7d0x"
// many times, which reads as a family name that the "+" after it spoils; but in the rule of the
// i-th class an end tag comes after the i-th "\\7d", which that reading takes for the "}" that
// closes the rule, in a family of i characters more than the rule before. The text is given as
// one style sheet instead.
TEST(HtmlFontFamilies, StyleTextReadAtEachEndTagIsReadOnce) {
    const int families = 140;
    QString html = "<html><head><style>";
    for (int i = 0; i < families; ++i) {
        html += QString(".c%1{ font-family:F").arg(i);
        for (int j = 0; j < families; ++j) html += j == i ? "\\7d</b>0x" : "\\7d0x";
        html += " +; }";
    }
    html += "</style></head><body>";
    for (int i = 0; i < families; ++i) html += QString("<span class=c%1>w</span>").arg(i);
    html += "</body></html>";
    ASSERT_EQ(FamilyListsOf(html), static_cast<size_t>(families));
    EXPECT_LE(FamilyListsOf(HtmlWithBoundedFontFamilies(html, kBound)), kBound);
}

// Whether the text engine skips the white space after a comment in a style element depends on
// whether the text keeps white space, as it does after this <meta> tag. There the text below
// reads as an at-rule that ends at "}" and rules after it; skipping the space would make "/*" of
// it, a comment to the end.
TEST(HtmlFontFamilies, StyleTextThatKeepsWhiteSpaceAfterComments) {
    const int families = 200;
    QString html = "<html><head><meta name=\"qrichtext\" content=\"1\"><style>@x /<!-- -->\n* }";
    for (int i = 0; i < families; ++i) html += QString(".c%1{font-family:Face%1}").arg(i);
    html += "</style></head><body>";
    for (int i = 0; i < families; ++i) html += QString("<span class=c%1>w</span>").arg(i);
    html += "</body></html>";
    ASSERT_EQ(FamilyListsOf(html), static_cast<size_t>(families));
    EXPECT_LE(FamilyListsOf(HtmlWithBoundedFontFamilies(html, kBound)), kBound);
}

// Families count by their text: many uses of few families change nothing.
TEST(HtmlFontFamilies, RepeatedFamiliesCountOnce) {
    QString html = "<html><body>";
    for (int i = 0; i < 3000; ++i) {
        html += QString("<span style=\"font-family:'Face %1'\">w</span>").arg(i % kBound);
    }
    html += "</body></html>";
    EXPECT_EQ(HtmlWithBoundedFontFamilies(html, kBound), html);
}

// The character references the bound reads are those the text engine reads, to the character:
// a name read as another character, or a name left as text, would let a family through.
TEST(HtmlFontFamilies, ReferenceNamesReadAsTheEngineReadsThem) {
    for (const char* name :
         {"amp",    "AMP",  "quot",   "QUOT",    "lt",    "LT",   "gt",       "GT",     "apos",
          "percnt", "nbsp", "eacute", "Eacute",  "and",   "or",   "thetasym", "zwnj",   "Yuml",
          "Amp",    "APOS", "Percnt", "eacutex", "nbsp2", "semi", "colon",    "hyphen", "lpar"}) {
        SCOPED_TRACE(name);
        QTextDocument document;
        document.setHtml(QString("<a title=\"&%1;\">x</a>").arg(name));
        const char16_t character = HtmlEntityCharacter(QString::fromLatin1(name));
        EXPECT_EQ(FormatOf(document, "x").toolTip(),
                  character != 0 ? QString(QChar(character)) : QString("&%1;").arg(name));
    }
}

}  // namespace
