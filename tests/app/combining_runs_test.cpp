// The bound on runs of combining characters in text given to the text engine.
#include "app/rtf/combining_runs.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// fromUcs4 writes a code point outside the BMP as a surrogate pair, so such a repeat is 2 * count
// UTF-16 units.
QString Repeated(char32_t ucs4, int count) {
    return QString::fromUcs4(&ucs4, 1).repeated(count);
}

TEST(CombiningRunsTest, RunsAfterABaseAreCutAtTheBound) {
    const QString acute = Repeated(0x0301, 1);
    const QString musical = Repeated(0x1D165, 1);  // a combining mark outside the BMP
    // The bound is 30 marks per run. For example, 100 acutes after a keep 30. Then b starts a new
    // run, which keeps its 2. Joiners count in the same run as each other, so 20 ZWJ then 20 ZWNJ
    // keep all 20 and 10. A line break or a lone surrogate ends a run like any base.
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"a few marks", "a" + acute.repeated(3) + "b", "a" + acute.repeated(3) + "b"},
        {"at the bound", "a" + acute.repeated(30), "a" + acute.repeated(30)},
        {"past the bound", "a" + acute.repeated(100) + "b" + acute.repeated(2),
         "a" + acute.repeated(30) + "b" + acute.repeated(2)},
        {"no base", acute.repeated(40), acute.repeated(30)},
        {"marks outside the BMP", "x" + musical.repeated(40), "x" + musical.repeated(30)},
        {"spacing marks (combining class 0)", "a" + Repeated(0x093F, 40),
         "a" + Repeated(0x093F, 30)},
        {"enclosing marks", "a" + Repeated(0x20DD, 40), "a" + Repeated(0x20DD, 30)},
        {"joiners", "a" + Repeated(0x200D, 20) + Repeated(0x200C, 20),
         "a" + Repeated(0x200D, 20) + Repeated(0x200C, 10)},
        {"a line break is a base", "a" + acute.repeated(31) + "\n" + acute.repeated(31),
         "a" + acute.repeated(30) + "\n" + acute.repeated(30)},
        {"a lone surrogate is a base", "a" + acute.repeated(31) + QChar(0xD800) + acute.repeated(2),
         "a" + acute.repeated(30) + QChar(0xD800) + acute.repeated(2)},
        {"real text", QString::fromUtf16(u"Vi\u1EC7t \u0915\u094D\u0937\u093F e\u0301\u0323"),
         QString::fromUtf16(u"Vi\u1EC7t \u0915\u094D\u0937\u093F e\u0301\u0323")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text names the failing case, since one loop checks all of them.
        EXPECT_EQ(WithBoundedCombiningRuns(c.text), c.shown);
    }
}

// Text appended in pieces is bounded as a whole; a reset starts a new run.
TEST(CombiningRunsTest, CountGoesOnFromPieceToPiece) {
    const QString acute = Repeated(0x0301, 1);
    CCombiningRunBound bound;
    QString out;
    bound.Append(u"a", &out);
    // Fifty one-mark appends after a still keep only 30, since the count runs across calls.
    for (int i = 0; i < 50; ++i) bound.Append(acute, &out);
    EXPECT_EQ(out, "a" + acute.repeated(30));
    // Reset clears the count but not out. The 35 marks after it have no base and keep 30 more, so
    // out ends with 60 marks.
    bound.Reset();
    bound.Append(acute.repeated(35), &out);
    EXPECT_EQ(out, "a" + acute.repeated(60));
}

}  // namespace
