// Replacing texts and tabs in UTF-16 text.
#include "platform/text_replace.h"

#include <gtest/gtest.h>

TEST(TextReplace, ReplacesEveryOccurrenceOnceLeftToRight) {
    struct Case {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"FOLDERS", u"FOLDERS", u"MSGHEADER", u"MSGHEADER"},
        {u"FOLDERS-FOLDERS", u"FOLDERS", u"BODY", u"BODY-BODY"},
        {u"MSGHEADER", u"FOLDERS", u"BODY", u"MSGHEADER"},
        // A replacement that holds the text it replaces is not searched again.
        {u"ab", u"a", u"aa", u"aab"},
        {u"aaa", u"aa", u"b", u"ba"},
        {u"", u"a", u"b", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected);
    }
}

TEST(TextReplace, TabsBecomeBlanks) {
    std::u16string text = u"\ta\tb\t\t";
    ReplaceTabs(text);
    EXPECT_EQ(text, u" a b  ");
}
