/*
 * Checks the two text forms of an 8-byte folder id, given as spaced hex bytes. The full form keeps
 * the first byte's digits, drops that byte's leading zero, and drops the leading zeros of the
 * rest. The short form joins all digits and turns their first run of zeros into "-".
 */
#include "store/folder_id_text.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
    const char16_t* input;
    const char16_t* full;
    const char16_t* shortForm;
};

TEST(FolderIdText, WorkedExamples) {
    const IdCase cases[] = {
        {u" 01 00 00 00 00 00 00 23", u"1-23", u"1-23"},
        {u" 1a 00 00 00 00 00 0b 0c", u"1a-b0c", u"1a-b0c"},
        {u" 10 00 00 00 00 00 00 23", u"10-23", u"1-23"},
        {u" 01 00 00 00 00 00 00 00", u"1-", u"1-"},
        {u" 00 00 00 00 00 00 00 65", u"0-65", u"-65"},
        {u"7", u"", u"-7"},
    };
    for (const auto& c : cases) {
        // The second character tells failing cases apart.
        EXPECT_EQ(FormatFolderId(c.input), c.full) << int(c.input[1]);
        EXPECT_EQ(FormatFolderIdShort(c.input), c.shortForm) << int(c.input[1]);
    }
}

TEST(FolderIdText, EdgeInputs) {
    EXPECT_EQ(FormatFolderId(u""), u"");
    EXPECT_EQ(FormatFolderIdShort(u""), u"-");
    // If every digit is zero, the short form is only "-".
    EXPECT_EQ(FormatFolderIdShort(u" 00 00"), u"-");
    // Digits without any zero: the "-" goes in front.
    EXPECT_EQ(FormatFolderIdShort(u"abc"), u"-abc");
    // Only the first run of zeros becomes the separator.
    EXPECT_EQ(FormatFolderIdShort(u" 02 00 03 00 04"), u"2-30004");
}

}  // namespace
