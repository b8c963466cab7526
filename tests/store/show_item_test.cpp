// Feeding the preview with a loaded item: the order of the bodies, the header texts, the
// details lines of tasks and appointments and the calendar move, into the recording fakes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "recording_fakes.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_content_files.h"
#include "tests/support/tz_guard.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

constexpr char16_t kMay14Number[] = u"129498606000000000";  // 2011-05-14 15:30 UTC

// A preview whose rich-text control cannot read its file.
class ThrowingRtfPreview : public fakes::RecordingPreview {
  public:
    // The call is recorded before the throw, so the test below can see the RTF attempt in the call
    // list ahead of the calls that follow it.
    void ShowRtfFile(const std::string& path) override {
        RecordingPreview::ShowRtfFile(path);
        throw std::runtime_error("cannot read " + path);
    }
};

// One RecordingPreview serves as both previewView and previewHost, so every call of a feeding
// lands in one list in the order it was made.
class ShowItemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reader.previewView = &preview;
        reader.previewHost = &preview;
        reader.planner = &planner;
        reader.itemGrid = &grid;
    }

    // The calls of one feeding, with the work folder's path shortened to "W/".
    std::vector<std::u16string> Show(CItemContentFiles files, int type) {
        // The fixture is reused across the cases of a loop, so the list is cleared to return only
        // this feeding's calls.
        preview.calls.clear();
        // The attachment list passed is empty; the "attachments:" call shown in the expectations
        // comes from files.attachmentNames.
        reader.ShowItemInPanes(files, type, CAttachmentList());
        return preview.calls;
    }

    // A grid row selected with these hidden start and end texts.
    void Select(const std::u16string& start, const std::u16string& end) {
        // The cells are sized to kGridColumnCount so that kGridStart and kGridEnd index inside the
        // row; selected 0 then points at this only row.
        GridRow row;
        row.cells.resize(kGridColumnCount);
        row.cells[kGridStart].text = start;
        row.cells[kGridEnd].text = end;
        grid.rows = {row};
        grid.selected = 0;
    }

    FreshTmpdir tmp;
    TzGuard tz{"UTC"};
    CEdbReader reader{tmp.Path() + "/"};
    fakes::RecordingPreview preview;
    fakes::RecordingPlanner planner;
    fakes::RecordingGrid grid;
};

// Every feeding starts with the date call and ends with the attachments and then the recipients,
// whatever bodies lie between.
TEST_F(ShowItemTest, BodiesInTheirOrderTheLastOneStays) {
    struct Case {
        const char* what;
        std::vector<std::string> text;  // paths of text slots 1.. (empty: none)
        std::string rtf;
        std::string html1;
        std::string html2;
        std::string mime;
        std::vector<std::u16string> bodyCalls;
    };
    const Case cases[] = {
        {"two text slots: both, the second stays",
         {"/a.txt", "", "/c.txt"},
         "",
         "",
         "",
         "",
         {u"navigate:/a.txt", u"navigate:/c.txt"}},
        {"RTF only: the rich-text control", {}, "/r.rtf", "", "", "", {u"rtf:/r.rtf"}},
        {"RTF and HTML: the browser comes last",
         {},
         "/r.rtf",
         "/h.html",
         "",
         "",
         {u"rtf:/r.rtf", u"navigate:/h.html"}},
        {"second HTML slot when the first is empty",
         {},
         "",
         "",
         "/h2.html",
         "",
         {u"navigate:/h2.html"}},
        {"HTML and MIME: the MIME file stays, the HTML is shown as it is",
         {"/t.txt"},
         "",
         "/h.html",
         "/h2.html",
         "/m.mht",
         {u"navigate:/t.txt", u"navigate:/h.html", u"navigate:/m.mht"}},
        {"no body: an empty plain text", {}, "", "", "", "", {u"plain:"}},
    };
    // Text slots are filled from index 0 up; an empty path in a slot, as in "/a.txt", "",
    // "/c.txt", gives no call, so that case expects only two navigates.
    for (const Case& c : cases) {
        CItemContentFiles files;
        for (size_t i = 0; i < c.text.size(); ++i) files.textPaths[i] = c.text[i];
        files.rtfPath = c.rtf;
        files.htmlPaths = {c.html1, c.html2};
        files.mimePath = c.mime;
        files.dateText = u"Sat 05/14/2011 15:30 PM";
        files.recipientsText = u"Bob Example";
        // Each name is followed by ';', the empty one too, so {"a.pdf", ""} becomes
        // "attachments:a.pdf;;" and {"x.pdf"} further down becomes "x.pdf;".
        files.attachmentNames = {u"a.pdf", u""};
        std::vector<std::u16string> expected = {u"date:Sat 05/14/2011 15:30 PM"};
        expected.insert(expected.end(), c.bodyCalls.begin(), c.bodyCalls.end());
        expected.push_back(u"attachments:a.pdf;;");
        expected.push_back(u"to:Bob Example");
        EXPECT_EQ(Show(files, 0), expected) << c.what;
    }
}

TEST_F(ShowItemTest, AnRtfFileThatCannotBeShownLeavesTheRestToCome) {
    ThrowingRtfPreview throwing;
    reader.previewView = &throwing;
    reader.previewHost = &throwing;
    CItemContentFiles files;
    files.rtfPath = "/missing.rtf";
    files.htmlPaths[0] = "/h.html";
    files.recipientsText = u"Bob Example";
    files.attachmentNames = {u"x.pdf"};
    // The exception from the rich-text control does not leave ShowItemInPanes; the HTML,
    // attachments and recipients calls still come after it, and the date call comes even with an
    // empty dateText.
    EXPECT_NO_THROW(reader.ShowItemInPanes(files, 0, CAttachmentList()));
    EXPECT_EQ(throwing.calls,
              (std::vector<std::u16string>{u"date:", u"rtf:/missing.rtf", u"navigate:/h.html",
                                           u"attachments:x.pdf;", u"to:Bob Example"}));
}

// Appointments (type 8) append start and end lines from the selected row's hidden columns, turning
// the number texts into dates; tasks (type 7) append due and start lines unless their details
// already hold both labels; types 6, 9 and 11 show details unchanged; types 0 and 10 make no
// details call.
TEST_F(ShowItemTest, DetailsLinesAndCalendar) {
    struct Case {
        const char* what;
        int type;
        std::u16string details;
        std::u16string start;
        std::u16string end;
        bool selected;
        std::u16string shownDetails;  // empty: no details call
        bool calendarMoved;
    };
    const Case cases[] = {
        {"appointment: both dates, the calendar moves", 8, u"Location : Room", kMay14Number,
         u"129498642000000000", true,
         u"details:Location : Room\r\nStart Date : Sat 05/14/2011 15:30 PM\r\nEnd Date : Sat "
         u"05/14/2011 16:30 PM",
         true},
        {"appointment with an empty start: no date, no calendar move", 8, u"", u"",
         u"129498642000000000", true,
         u"details:\r\nStart Date : \r\nEnd Date : Sat 05/14/2011 16:30 PM", false},
        {"appointment start in 1900: no date, no calendar move", 8, u"", u"94354848000000000", u"",
         true, u"details:\r\nStart Date : \r\nEnd Date : ", false},
        {"appointment without a selected row", 8, u"", u"", u"", false,
         u"details:\r\nStart Date : \r\nEnd Date : ", false},
        {"task: due from the end column, start from the start column", 7, u"Status : Done",
         u"Sat 05/14/2011 15:30 PM", u"Sun 05/15/2011 15:30 PM", true,
         u"details:Status : Done\r\nDue Date : Sun 05/15/2011 15:30 PM\r\nStart Date : Sat "
         u"05/14/2011 15:30 PM",
         false},
        {"task whose details hold both labels already", 7,
         u"Due Date Time : x\r\nStart Date time : y", u"a", u"b", true,
         u"details:Due Date Time : x\r\nStart Date time : y", false},
        {"journal: details as they are", 6, u"Type : Call", u"", u"", true, u"details:Type : Call",
         false},
        {"contact", 9, u"Name : A", u"", u"", true, u"details:Name : A", false},
        {"distribution list", 11, u"Members", u"", u"", true, u"details:Members", false},
        {"mail: the details control is left alone", 0, u"", u"", u"", true, u"", false},
        {"sticky note: left alone", 10, u"", u"", u"", true, u"", false},
    };
    for (const Case& c : cases) {
        // Grid and planner are reset per case so a selected row or calendar date left by an
        // earlier case cannot leak in; selected -1 means no row.
        grid.rows.clear();
        grid.selected = -1;
        if (c.selected) Select(c.start, c.end);
        planner.dates.clear();
        CItemContentFiles files;
        files.detailsText = c.details;
        const std::vector<std::u16string> calls = Show(files, c.type);
        // Checked before back() is taken, which would be undefined on an empty list.
        ASSERT_FALSE(calls.empty()) << c.what;
        const std::u16string last = calls.back();
        // When no details call is expected, only the last call is checked: rfind with position 0
        // tests whether it starts with "details:".
        if (c.shownDetails.empty()) {
            EXPECT_EQ(last.rfind(u"details:", 0), std::u16string::npos) << c.what;
        } else {
            EXPECT_EQ(last, c.shownDetails) << c.what;
        }
        // Only an appointment with a usable start moves the calendar, exactly once; the ASSERT
        // stops the case before dates[0] would be read from an empty list.
        ASSERT_EQ(planner.dates.size(), c.calendarMoved ? 1u : 0u) << c.what;
        if (c.calendarMoved) {
            EXPECT_EQ(planner.dates[0].year, 2011);
            EXPECT_EQ(planner.dates[0].month, 5);
            EXPECT_EQ(planner.dates[0].day, 14);
            EXPECT_EQ(planner.dates[0].hour, 15);
        }
    }
}

}  // namespace
