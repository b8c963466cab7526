// Windows-1252, UTF-8 and UTF-16 conversions.
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Windows1252, EveryByteRoundTrips) {
    uint8_t all[256];
    for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
    const std::u16string text = DecodeWindows1252(all, sizeof all);
    ASSERT_EQ(text.size(), 256u);
    // ok starts false, so the passing check shows the encoder set it rather than leaving it alone.
    bool ok = false;
    const std::string back = EncodeWindows1252(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, std::string(reinterpret_cast<const char*>(all), sizeof all));
}

TEST(Windows1252, MapsTheHighControlsAndLatin1) {
    struct Case {
        uint8_t byte;
        char16_t character;
    };
    const Case cases[] = {{0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'},
                          {0x8A, u'\u0160'}, {0x92, u'\u2019'}, {0x9F, u'\u0178'},
                          {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
                          {0x00, u'\0'}};
    for (const Case& c : cases) {
        EXPECT_EQ(Windows1252ToUnicode(c.byte), c.character) << int{c.byte};
    }
}

TEST(Windows1252, UnmappedCharactersBecomeQuestionMarks) {
    // ok starts true, so the check below shows that the unmappable U+4E2D cleared it; the euro
    // after it still encodes to 0x80, so one failure does not stop the rest of the text.
    bool ok = true;
    EXPECT_EQ(EncodeWindows1252(u"a\u4E2Db\u20AC", &ok), std::string("a?b\x80"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(EncodeWindows1252(u"\u0100"), "?");
}

TEST(Utf8, RoundTripsEveryEncodedLength) {
    // These texts need UTF-8 forms of 0 to 4 bytes; U+1F98A is a surrogate pair in UTF-16, and
    // U+D7FF and U+E000 lie on either side of the surrogate range.
    const std::u16string texts[] = {u"",         u"plain",          u"caf\u00E9",
                                    u"\u20AC 5", u"\U0001F98A fox", u"\uFFFD\uD7FF\uE000"};
    for (const std::u16string& text : texts) {
        EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    }
    // é becomes C3 A9, € becomes E2 82 AC, and U+1F98A becomes F0 9F A6 8A.
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u20AC\U0001F98A"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA6\x8A");
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
    };
    // Each rejected byte gives its own U+FFFD, so C0 AF gives two and ED A0 80 gives three. A
    // valid but cut-off prefix such as E2 82 gives only one.
    const Case cases[] = {
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"cut at the end", "ab\xE2\x82", u"ab\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    }
    // A lone surrogate in UTF-16 is written as U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");
}

TEST(AsciiCase, ChangesOnlyAsciiLetters) {
    // Only a-z and A-Z change; ä, Ä, digits and the hyphen are kept as they are.
    EXPECT_EQ(ToUpperAscii(u"Folders-1a\u00E4z"), u"FOLDERS-1A\u00E4Z");
    EXPECT_EQ(ToLowerAscii(u"IPM.Note\u00C4"), u"ipm.note\u00C4");
}
