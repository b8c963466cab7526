// Recipient-list and address-list texts of item columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ese/column_value.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each int is cast to its low 8 bits, so byte tables can mix numbers and character literals such
// as 'b'.
Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Copies one byte per char and adds no zero end; callers append B({0}) themselves where a
// terminated text is wanted.
Bytes Narrow(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Each char is followed by a zero byte, so "ab" becomes 'a',0,'b',0: two bytes per character, low
// byte first.
Bytes Wide(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// The left operand is taken by value and the right one appended to it, so chains such as B(...) +
// Narrow(...) + B(...) build a value left to right without changing their parts.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A recipient header for an 8-bit name: the code-page marker, the count of bytes it spans,
// then the name from byte 6.
Bytes NameHeader(const std::string& name) {
    // The count byte is the name's length plus one for its zero end: "Alice Smith" has 11
    // characters and gives 12, the same 0x0C written by hand in the "one 8-bit name" case.
    return B({0xE4, 0x04, static_cast<int>(name.size() + 1), 0x00, 0x00, 0x00}) + Narrow(name) +
           B({0x00});
}

// Passes the vector's data pointer and its size narrowed to 32 bits.
CColumnValue Value(const Bytes& bytes) {
    return CColumnValue(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Leading zero bytes that put a value's buffer on the heap, exactly as long as it needs to be,
// so that the sanitizer sees any read past its zero tail.
const Bytes kPadding(32, 0x00);

}  // namespace

TEST(RecipientText, ListsNamesThenAddressesEachOnce) {
    struct Case {
        const char* name;
        Bytes value;
        std::u16string text;
    };
    const Case cases[] = {
        {"empty", {}, u""},
        {"one 8-bit name", B({0xE4, 0x04, 0x0C, 0x00, 0x00, 0x00}) + Narrow("Alice Smith") + B({0}),
         u"Alice Smith"},
        {"the same header twice gives the name twice",
         NameHeader("Alice Smith") + NameHeader("Alice Smith"), u"Alice Smith;Alice Smith"},
        {"names of five characters or fewer are left out", NameHeader("Alice"), u""},
        {"name after a longer header (kind byte '>')",
         B({0xE4, 0x04, 0x10, 0x00, 0x00, 0x00, 0x3E, 0x00}) + Narrow("Bob Jones") + B({0}),
         u"Bob Jones"},
        {"16-bit name", B({0xB0, 0x04, 0x14, 0x00, 0x00, 0x00}) + Wide("Carol King") + B({0, 0}),
         u"Carol King"},
        {"tab inside a name", NameHeader("Alice\tSmith"), u"Alice Smith"},
        {"directory address after a zero byte, listed once",
         B({0}) + Narrow("/O=ORG/OU=SITE/CN=RECIPIENTS/CN=JSMITH") + B({0}),
         u"/o=org/ou=site/cn=recipients/cn=jsmith"},
        {"lower-case cn does not qualify here", B({0}) + Narrow("/o=org/cn=jsmith") + B({0}), u""},
        {"SMTP address", B({0}) + Narrow("jdoe@example.com") + B({0}), u"jdoe@example.com"},
        {"16-bit address", B({0, 0}) + Wide("jdoe@example.com") + B({0, 0}), u"jdoe@example.com"},
        {"an accepted 16-bit address is skipped over whole", Wide("pq@r.stuvwx@y.zz") + B({0, 0}),
         u"pq@r.stuvwx@y.zz"},
        {"16-bit address whose local part repeats the text just before it",
         B({0, 0, 0, 0, 'b'}) + Wide("aba@xy.com") + B({0, 0}), u"ba@xy.com"},
        {"a dot before the @: only a later part qualifies",
         B({0}) + Narrow("john.doe@example.com") + B({0}), u"doe@example.com"},
        {"a dot before the @ and a CN", B({0}) + Narrow("JOHN.DOE@CNSITE.COM") + B({0}),
         u"john.doe@cnsite.com"},
        {"a blank never qualifies", B({0}) + Narrow("/CN=JOE BLOGGS") + B({0}), u""},
        {"apostrophes removed", B({0}) + Narrow("o'neil@example.com") + B({0}),
         u"oneil@example.com"},
        {"an address repeated in other case is listed once",
         B({0}) + Narrow("jdoe@example.com") + B({0}) + Narrow("JDOE@EXAMPLE.COM") + B({0}),
         u"jdoe@example.com"},
        {"an address equal to a listed name is not repeated", NameHeader("jdoe@example.com"),
         u"jdoe@example.com"},
        {"name then address", NameHeader("Alice Smith") + Narrow("alice@example.com") + B({0}),
         u"Alice Smith;alice@example.com"},
    };
    // Each case is decoded twice, once as given and once behind the 32 zero bytes of kPadding;
    // both must give the same text, so leading zero bytes never add an entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(c.value).DecodeRecipients(), c.text);
        EXPECT_EQ(Value(kPadding + c.value).DecodeRecipients(), c.text);
    }
}

TEST(RecipientText, HeadersAtTheEndReadMissingBytesAsZero) {
    // Each value ends inside a header or just after it, and one header's count reaches far past
    // the end; none of them yields any text.
    const Bytes cases[] = {
        kPadding + B({0xE4, 0x04}),
        kPadding + B({0xE4}),
        kPadding + B({0xB0, 0x04, 0xFF, 0x00, 0x00, 0x00, 0x41}),
        kPadding + B({0xE4, 0x04, 0x09, 0x00, 0x00, 0x00, 0x45, 0x41, 0x42, 0x43}),
        kPadding + B({0xE4, 0x04, 0xFF, 0x00, 0x00, 0x00, 0x0A, 0x41, 0x42, 0x43, 0x44, 0x45}),
    };
    for (const Bytes& value : cases) {
        EXPECT_EQ(Value(value).DecodeRecipients(), u"");
    }
    // A header whose count reaches past the end still lists its name.
    EXPECT_EQ(Value(kPadding + B({0xE4, 0x04, 0xFF, 0x00, 0x00, 0x00}) + Narrow("Alice Smith"))
                  .DecodeRecipients(),
              u"Alice Smith");
}

TEST(RecipientText, PickTakesTheWideReadingWhenTheNarrowOneIsShort) {
    // Layout: "Carol" in 16-bit form takes bytes 0 to 9 and its zero end bytes 10 and 11; "abcdef"
    // takes bytes 12 to 17, with a zero at 18, for a length of 19.
    const CColumnValue v = Value(Wide("Carol") + B({0, 0}) + Narrow("abcdef") + B({0}));
    const uint8_t* d = v.Data();
    // Read as 8-bit text from byte 0, the value stops at the zero high byte of 'C', giving one
    // character; that is fewer than 2, so the 16-bit reading "Carol" is taken.
    EXPECT_EQ(v.PickRecipientText(d, 2), u"Carol");
    // With a minimum of 1, the one-character 8-bit reading "C" is enough and is kept.
    EXPECT_EQ(v.PickRecipientText(d, 1), u"C");
    EXPECT_EQ(v.PickRecipientText(d + 12, 6), u"abcdef");
    // Six 8-bit characters are fewer than 7, so the bytes are paired low byte first: 'a' (0x61)
    // and 'b' (0x62) give U+6261, and so on.
    EXPECT_EQ(v.PickRecipientText(d + 12, 7), u"\u6261\u6463\u6665");
    // A start at the value's end or a null start gives empty text rather than a read.
    EXPECT_EQ(v.PickRecipientText(d + v.Length(), 7), u"");
    EXPECT_EQ(v.PickRecipientText(nullptr, 7), u"");
}

TEST(RecipientText, ValidAddressCharacters) {
    struct Case {
        std::u16string text;
        bool valid;
    };
    // Empty text passes. ASCII letters, digits and the punctuation of the fourth case are
    // accepted; a blank, colon, double quote, parentheses, comma or a character above ASCII fails.
    const Case cases[] = {
        {u"", true},
        {u"jdoe@example.com", true},
        {u"JDOE@EXAMPLE.COM", true},
        {u"!$&*-=^`|~#%'+/\\?_{}@.", true},
        {u"a0z9", true},
        {u"a b", false},
        {u"a:b", false},
        {u"a\"b", false},
        {u"(a)", false},
        {u"m\u00FCller", false},
        {u"a,b", false},
    };
    for (const Case& c : cases) {
        // The failure message narrows each UTF-16 unit to a char, which is enough to print these
        // mostly ASCII texts.
        EXPECT_EQ(IsValidAddress(c.text), c.valid) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(RecipientText, StripDuplicateLocalPartDropsTheFirstCharacterOnAMatch) {
    // The 8-bit text that starts |L| - 1 bytes before the address equals its local part less
    // the first character.
    const CColumnValue v = Value(B({0, 0, 0, 0}) + Narrow("ba") + B({0}) + Narrow("xba") + B({0}));
    const uint8_t* d = v.Data();
    // The local part "aba" less its first character is "ba" (two characters); the text that starts
    // one byte before offset 5, at byte 4, is "ba", so the leading 'a' is dropped.
    EXPECT_EQ(StripDuplicateLocalPart(u"aba@xy.com", d, 5), u"ba@xy.com");
    // "bc" differs from the "ba" found at byte 4, so the address is returned unchanged.
    EXPECT_EQ(StripDuplicateLocalPart(u"abc@xy.com", d, 5), u"abc@xy.com");
    // Without an '@' there is no local part to compare, and the text comes back as given.
    EXPECT_EQ(StripDuplicateLocalPart(u"no-at-sign", d, 5), u"no-at-sign");
    // Too close to the start: offset - |L| - 1 is not above 0.
    EXPECT_EQ(StripDuplicateLocalPart(u"aba@xy.com", d, 3), u"aba@xy.com");
    // An empty local part compares with the empty text at the offset's next byte.
    EXPECT_EQ(StripDuplicateLocalPart(u"a@xy.com", d, 5), u"@xy.com");
    // At offset 6 the next byte starts "xba", which is not empty, so "a" is kept.
    EXPECT_EQ(StripDuplicateLocalPart(u"a@xy.com", d, 6), u"a@xy.com");
}

TEST(AddressListText, DisplayNameThenAddressesInBrackets) {
    struct Case {
        const char* name;
        Bytes value;
        std::u16string text;
    };
    // The count byte includes the name's zero end: 5 for "John", 7 for "Smith,". In "with
    // addresses" the "SMTP:" prefix does not appear in the output and the address is lowered; each
    // address gets its own angle brackets, and a comma separates them. In "both counts too large",
    // the 0x20 at byte 2 and at byte 4 each exceed the six-byte value.
    const Case cases[] = {
        {"display name only", B({0x00, 0x00, 0x00, 0x00, 0x05, 0x4A, 0x6F, 0x68, 0x6E, 0x00}),
         u"John"},
        {"too short", B({0x00, 0x00, 0x05}), u""},
        {"count of 1", B({0x00, 0x00, 0x00, 0x00, 0x01, 0x4A, 0x6F}), u""},
        {"form B: count at byte 2, characters from byte 3",
         B({0x00, 0x00, 0x04, 'Z', 'Y', 'b', 'c', 'd', 'e', 0x00}), u"ZYbc"},
        {"both counts too large", B({0x00, 0x00, 0x20, 0x00, 0x20, 0x41}), u""},
        {"characters 128 to 255 are taken as their own code",
         B({0x00, 0x00, 0x00, 0x00, 0x03, 0xE9, 0x80, 0x00}), u"\u00E9\u0080"},
        {"with addresses",
         B({0x00, 0x00, 0x00, 0x00, 0x05}) + Narrow("John") + B({0x00}) +
             Narrow("SMTP:John@Example.com") + B({0x00}) + Narrow("/o=org/cn=jsmith") + B({0x00}),
         u"John<john@example.com>,</o=org/cn=jsmith>"},
        {"16-bit address",
         B({0x00, 0x00, 0x00, 0x00, 0x05}) + Narrow("John") + B({0x00, 0x00}) +
             Wide("john@example.com") + B({0x00, 0x00}),
         u"John<john@example.com>"},
        {"a trailing comma of the name is dropped beyond five characters",
         B({0x00, 0x00, 0x00, 0x00, 0x07}) + Narrow("Smith,") + B({0x00}), u"Smith"},
        {"and kept in a short text", B({0x00, 0x00, 0x00, 0x00, 0x04}) + Narrow("Sm,") + B({0x00}),
         u"Sm,"},
        {"tab in the name", B({0x00, 0x00, 0x00, 0x00, 0x06}) + Narrow("Jo\thn") + B({0x00}),
         u"Jo hn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(c.value).DecodeAddressList(), c.text);
    }
}

TEST(AddressListText, NameCountOneBelowTheLengthReadsMissingBytesAsZero) {
    // Count byte = length - 1: the name would run three bytes past the zero tail.
    Bytes value = B({0x00, 0x00, 0x00, 0x00, 0x00}) + Bytes(35, 'x');
    // The count becomes 39 for a 40-byte value; the 35 'x' bytes plus the zeros read past the end
    // give exactly 35 characters.
    value[4] = static_cast<uint8_t>(value.size() - 1);
    EXPECT_EQ(Value(value).DecodeAddressList(), std::u16string(35, u'x'));
}
