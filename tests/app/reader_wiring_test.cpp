// The reader made for a database opened in the window: what it is wired to, the advanced settings
// it copies (2 to 6, each to its own field) and the page facts given to it and its decoder.
#include "app/reader_wiring.h"

#include <gtest/gtest.h>

#include "store/edb_reader.h"
#include "tests/store/recording_fakes.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

// Builds readers through MakeWiredReader and checks what reaches them: the first test checks that
// every wiring pointer, the root item, and the page size and format revision land in their fields,
// the last two on both the reader and its decoder. The second test turns on one advanced setting
// at a time and checks which of five reader settings it sets. CancelNever always returns false;
// only its address is compared.
bool CancelNever(void*) {
    return false;
}

TEST(ReaderWiringTest, TheReaderIsWiredAndGetsThePageFacts) {
    const FreshTmpdir tmp;
    fakes::RecordingPreview preview;
    fakes::RecordingPlanner planner;
    fakes::RecordingText step, name, counter;
    fakes::RecordingBar bar;
    int context = 0;
    // One recording preview is passed as both view and host, so both fields must equal the same
    // address.
    const ReaderWiring wiring{&preview, &preview, &planner,     &step,   &name,
                              &counter, &bar,     &CancelNever, &context};
    const std::unique_ptr<CEdbReader> reader = MakeWiredReader(
        QString::fromStdString(tmp.Path() + "/work/"), wiring, {}, 32768, 17, TreeItem(5));
    EXPECT_EQ(reader->previewView, &preview);
    EXPECT_EQ(reader->previewHost, &preview);
    EXPECT_EQ(reader->planner, &planner);
    EXPECT_EQ(reader->stepText, &step);
    EXPECT_EQ(reader->nameText, &name);
    EXPECT_EQ(reader->counterText, &counter);
    EXPECT_EQ(reader->progressBar, &bar);
    EXPECT_EQ(reader->cancelCheck, &CancelNever);
    EXPECT_EQ(reader->cancelContext, &context);
    EXPECT_EQ(reader->rootItem, TreeItem(5));
    EXPECT_EQ(reader->pageSize, 32768);
    // A page size or revision copied to only the reader or only its decoder fails one of these
    // pairs.
    EXPECT_EQ(reader->decoder.pageSize, 32768);
    EXPECT_EQ(reader->formatRevision, 17);
    EXPECT_EQ(reader->decoder.formatRevision, 17);
}

TEST(ReaderWiringTest, EachAdvancedSettingReachesItsOwnField) {
    const FreshTmpdir tmp;
    struct Case {
        int setting;  // 1 to 6
        std::array<bool, 5>
            fields;  // show all, skip check, all corrupted, from message, duplicates
    };
    const Case cases[] = {
        {1, {false, false, false, false, false}}, {2, {true, false, false, false, false}},
        {3, {false, true, false, false, false}},  {4, {false, false, true, false, false}},
        {5, {false, false, false, true, false}},  {6, {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        std::array<bool, 6> advanced{};
        // The index is zero-based. Setting 1 lights advanced[0], which the table expects to reach
        // none of the five fields. Setting 3 lights advanced[2] and only the skip-check field.
        advanced[size_t(c.setting - 1)] = true;
        const std::unique_ptr<CEdbReader> reader = MakeWiredReader(
            QString::fromStdString(tmp.Path() + "/work/"), {}, advanced, 8192, 12, TreeItem(1));
        // Fields are compared as nonzero, so any true value counts as set.
        const std::array<bool, 5> fields = {
            reader->settingShowAllItems != 0, reader->settingSkipContentCheck != 0,
            reader->settingAllPagesCorrupted != 0, reader->settingFromMessageTable != 0,
            reader->settingShowDuplicateFolders != 0};
        EXPECT_EQ(fields, c.fields);
    }
}

}  // namespace
