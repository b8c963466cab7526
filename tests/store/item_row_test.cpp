// The item list's rows: what AddItemRow makes of decoded rows of a folder's item table.
#include <gtest/gtest.h>

#include <memory>

#include "recording_fakes.h"
#include "row_builder.h"
#include "store/appointment_color.h"
#include "store/edb_reader.h"
#include "tests/support/tz_guard.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

constexpr uint64_t kMay14 = 129498606000000000;  // 2011-05-14 15:30 UTC
// One day in the units of kMay14: the task test shows kMay14 + kDay as Sun 05/15/2011 15:30, so
// kDay / 24 is one hour and kDay / 12 two hours.
constexpr uint64_t kDay = 864000000000;

// The stored key bytes 01 02 ... 08, read little-endian.
constexpr uint64_t kStoredKey = 0x0807060504030201;
// The same eight bytes read the other way round, with 01 as the highest byte; the key cell is
// expected to hold this number, not kStoredKey.
constexpr int64_t kShownKey = 0x0102030405060708;

// Widens the decimal digits of v to UTF-16, so 864000000000 becomes u"864000000000"; appointment
// rows show their start and end as such plain numbers rather than as dates.
std::u16string Num(uint64_t v) {
    std::u16string out;
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
    return out;
}

class ItemRowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reader = std::make_unique<CEdbReader>(tmp.Path() + "/");
        reader->formatRevision = 12;
        reader->itemGrid = &grid;
        reader->planner = &planner;
        // AppointmentColorCounter is a global that changes with each appointment added; starting
        // it at 10 fixes the expected colours, and saving it lets TearDown put back whatever value
        // it held before.
        savedColor = AppointmentColorCounter;
        AppointmentColorCounter = 10;
        SelectedFolderId.clear();
    }
    void TearDown() override { AppointmentColorCounter = savedColor; }

    // A mail row with a sender, so that no body row is looked up.
    static RowBuilder Mail(const std::string& cls = "IPM.Note") {
        // N67b0 is the eight-byte key, S1a the message class, S42 the sender shown in cell 3 and
        // S3d the subject shown in cell 4.
        RowBuilder b;
        b.Int64(u"N67b0", kStoredKey).Text(u"S1a", cls).Text(u"S42", "Alice").Text(u"S3d", "Hi");
        return b;
    }

    std::vector<std::u16string> Texts(size_t row) const {
        std::vector<std::u16string> out;
        for (const auto& cell : grid.rows.at(row).cells) out.push_back(cell.text);
        return out;
    }

    void Add(RowBuilder& b) { reader->AddItemRow(&b.table, &b.row); }

    FreshTmpdir tmp;
    TzGuard tz{"UTC"};
    fakes::RecordingGrid grid;
    fakes::RecordingPlanner planner;
    std::unique_ptr<CEdbReader> reader;
    uint32_t savedColor = 0;
};

TEST_F(ItemRowTest, AllElevenCellsOfADeletedMailWithAttachments) {
    RowBuilder b = Mail();
    // Se1d continues the subject, so cell 4 reads "Hi there you" with the tab turned into a space;
    // with these Be1b and T668f bytes the row gets the " DELETED" status, attachment image 5 and
    // coloured text.
    b.Text(u"Se1d", " there\tyou")
        .Int64(u"T39", kMay14)
        .Bytes(u"Be1b", {1})
        .Bytes(u"T668f", {0x00, 0xc8, 0x01});
    Add(b);
    ASSERT_EQ(grid.rows.size(), 1u);
    const auto& cells = grid.rows[0].cells;
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(Texts(0),
              (std::vector<std::u16string>{u"", u"", u"", u"Alice", u"Hi there you", u"", u"",
                                           u"Sat 05/14/2011 15:30 PM", u" DELETED", u"", u""}));
    EXPECT_EQ(cells[kGridImportance].image, -1);
    EXPECT_EQ(cells[kGridType].image, 0);
    EXPECT_EQ(cells[kGridAttachment].image, 5);
    EXPECT_TRUE(cells[kGridKey].hasValue);
    EXPECT_EQ(cells[kGridKey].value, kShownKey);
    // Only cells 3 to 8 take the colour 0x0000FF; the other cells keep 0.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(cells[static_cast<size_t>(i)].textColor, i >= 3 && i <= 8 ? 0x0000FFu : 0u) << i;
    EXPECT_TRUE(planner.appointments.empty());
}

TEST_F(ItemRowTest, NotDeletedNoAttachmentsAndDateFallback) {
    RowBuilder b = Mail("IPM.Contact");
    // T39 is present but empty, so the date cell falls back to T3007; Be1b {0} with these T668f
    // bytes leaves no status, no attachment image and no colour.
    b.Empty(u"T39").Int64(u"T3007", kMay14).Bytes(u"Be1b", {0}).Bytes(u"T668f", {0x00, 0x08});
    Add(b);
    ASSERT_EQ(grid.rows.size(), 1u);
    const auto& cells = grid.rows[0].cells;
    // The class picks the type image: 0 for IPM.Note, 9 for IPM.Contact, 7 for IPM.Task and 8 for
    // IPM.Appointment.
    EXPECT_EQ(cells[kGridType].image, 9);
    EXPECT_EQ(cells[kGridAttachment].image, -1);
    EXPECT_EQ(cells[kGridDate].text, u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(cells[kGridStatus].text, u"");
    EXPECT_EQ(cells[kGridFrom].textColor, 0u);
}

// Every case is added to the same fixture, so the grid must still be empty after each one; one row
// that slipped through would also fail all later cases.
TEST_F(ItemRowTest, RowsThatAreDropped) {
    using Make = RowBuilder (*)();
    const struct {
        const char* what;
        Make make;
    } cases[] = {
        {"no key column",
         [] {
             RowBuilder b;
             b.Text(u"S1a", "IPM.Note").Text(u"S42", "A");
             return b;
         }},
        {"key of 7 bytes",
         [] {
             RowBuilder b;
             // A seven-byte key is dropped, even with a sender and subject, where Mail's
             // eight-byte key is kept.
             b.Bytes(u"N67b0", {1, 2, 3, 4, 5, 6, 7}).Text(u"S42", "A").Text(u"S3d", "s");
             return b;
         }},
        {"key 0",
         [] {
             RowBuilder b;
             b.Int64(u"N67b0", 0).Text(u"S42", "A");
             return b;
         }},
        {"system class", [] { return Mail("IPM.Microsoft.FolderDesign"); }},
        {"rule anywhere", [] { return Mail("RULE"); }},
        {"report without note word", [] { return Mail("REPORT.IPM.Post.DR"); }},
        // Without a sender the body row is looked up; this reader has no item table.
        {"no sender, no body row",
         [] {
             RowBuilder b;
             b.Int64(u"N67b0", kStoredKey).Text(u"S3d", "s");
             return b;
         }},
    };
    // The class cases get key, sender and subject from Mail, so they are dropped by class alone;
    // the next test shows REPORT.IPM.Post.DR being listed once settingShowAllItems is set.
    for (const auto& c : cases) {
        RowBuilder b = c.make();
        Add(b);
        EXPECT_EQ(grid.rows.size(), 0u) << c.what;
    }
}

TEST_F(ItemRowTest, SettingsShowAllAndSenderFromBodyTable) {
    RowBuilder report = Mail("REPORT.IPM.Post.DR");
    // The report class dropped by default now makes a row.
    reader->settingShowAllItems = 1;
    Add(report);
    EXPECT_EQ(grid.rows.size(), 1u);
    RowBuilder noteReport = Mail("REPORT.IPM.Note.NDR");
    reader->settingShowAllItems = 0;
    // With the setting back at 0, a report class containing Note is still shown, which brings the
    // count to 2.
    Add(noteReport);
    EXPECT_EQ(grid.rows.size(), 2u);
    // The fifth setting empties the From text: the body row decides, and there is none here.
    reader->settingFromMessageTable = 1;
    RowBuilder mail = Mail();
    Add(mail);
    // The mail makes no row: with no body row to decide the sender, it is dropped just as a row
    // without a sender is.
    EXPECT_EQ(grid.rows.size(), 2u);
}

TEST_F(ItemRowTest, NewerLayoutKeepsOnlyTheSelectedFolder) {
    // At revision 17 the row's Q6748 bytes are compared with SelectedFolderId, which writes each
    // byte as a space and two hex digits; the row ending in 05 matches and the one ending in 06 is
    // dropped.
    reader->formatRevision = 17;
    SelectedFolderId = u" 01 00 00 00 00 00 00 05";
    RowBuilder mine = Mail();
    mine.Bytes(u"Q6748", {1, 0, 0, 0, 0, 0, 0, 5});
    RowBuilder other = Mail();
    other.Bytes(u"Q6748", {1, 0, 0, 0, 0, 0, 0, 6});
    Add(mine);
    Add(other);
    EXPECT_EQ(grid.rows.size(), 1u);
    SelectedFolderId.clear();
}

TEST_F(ItemRowTest, TaskStartAndEnd) {
    RowBuilder b = Mail("IPM.Task");
    // With S3704 present, the start cell shows it and the end cell shows T3007, which stands in
    // for the empty T39: kMay14 + kDay is Sun 05/15.
    b.Int64(u"S3704", kMay14).Empty(u"T39").Int64(u"T3007", kMay14 + kDay);
    Add(b);
    RowBuilder noStart = Mail("IPM.Task");
    // Without S3704, the start cell shows the T39 date and the end cell stays empty.
    noStart.Int64(u"T39", kMay14);
    Add(noStart);
    ASSERT_EQ(grid.rows.size(), 2u);
    EXPECT_EQ(grid.rows[0].cells[kGridType].image, 7);
    EXPECT_EQ(grid.rows[0].cells[kGridStart].text, u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(grid.rows[0].cells[kGridEnd].text, u"Sun 05/15/2011 15:30 PM");
    EXPECT_EQ(grid.rows[1].cells[kGridStart].text, u"Sat 05/14/2011 15:30 PM");
    EXPECT_EQ(grid.rows[1].cells[kGridEnd].text, u"");
    EXPECT_TRUE(planner.appointments.empty());
}

TEST_F(ItemRowTest, AppointmentsWithComputedEndsAndColours) {
    RowBuilder both = Mail("IPM.Appointment");
    // T814e is present but empty, so start and end come from T10c3 and T61, one hour apart (kDay /
    // 24).
    both.Empty(u"T814e").Int64(u"T10c3", kMay14).Int64(u"T61", kMay14 + kDay / 24);
    RowBuilder onlyEnd = Mail("IPM.Appointment");
    // Only an end is known, so the start is put one day earlier and the start cell holds kMay14 -
    // kDay.
    onlyEnd.Int64(u"T814d", kMay14);
    RowBuilder onlyLastStart = Mail("IPM.Appointment");
    // Only T8032 is known; it becomes the start, and the end is one day later.
    onlyLastStart.Int64(u"T8032", kMay14);
    for (RowBuilder* b : {&both, &onlyEnd, &onlyLastStart}) Add(*b);
    ASSERT_EQ(grid.rows.size(), 3u);
    ASSERT_EQ(planner.appointments.size(), 3u);

    EXPECT_EQ(grid.rows[0].cells[kGridStart].text, Num(kMay14));
    EXPECT_EQ(grid.rows[0].cells[kGridEnd].text, Num(kMay14 + kDay / 24));
    EXPECT_EQ(grid.rows[1].cells[kGridStart].text, Num(kMay14 - kDay));
    EXPECT_EQ(grid.rows[1].cells[kGridEnd].text, Num(kMay14));
    EXPECT_EQ(grid.rows[2].cells[kGridStart].text, Num(kMay14));
    EXPECT_EQ(grid.rows[2].cells[kGridEnd].text, Num(kMay14 + kDay));

    // The planner gets the same times as dates: the second row's computed start falls on the 13th
    // at hour 15 and its end on the 14th, and the subject "Hi" becomes the description.
    const Appointment& a = planner.appointments[1];
    EXPECT_EQ(a.description, u"Hi");
    EXPECT_FALSE(a.allDay);
    EXPECT_EQ(a.start.day, 13);
    EXPECT_EQ(a.start.hour, 15);
    EXPECT_EQ(a.end.day, 14);
    EXPECT_EQ(planner.appointments[2].end.day, 15);
    // Each appointment takes the counter's value and the counter then grows by 7000, which gives
    // 10, 7010 and 14010.
    EXPECT_EQ(planner.appointments[0].backgroundColor, 10u);
    EXPECT_EQ(planner.appointments[1].backgroundColor, 7010u);
    EXPECT_EQ(planner.appointments[2].backgroundColor, 14010u);
    EXPECT_EQ(grid.rows[0].cells[kGridType].image, 8);
}

TEST_F(ItemRowTest, AppointmentNumberFormInAnotherZone) {
    TzGuard berlin("Europe/Berlin");  // two hours ahead in May
    RowBuilder b = Mail("IPM.Appointment");
    b.Int64(u"T60", kMay14);
    Add(b);
    ASSERT_EQ(grid.rows.size(), 1u);
    ASSERT_EQ(planner.appointments.size(), 1u);
    // The start stays the stored number; the computed end is local time taken as UTC.
    EXPECT_EQ(grid.rows[0].cells[kGridStart].text, Num(kMay14));
    EXPECT_EQ(grid.rows[0].cells[kGridEnd].text, Num(kMay14 + kDay + kDay / 12));
    // The planner works in local time: 15:30 UTC is hour 17 in Berlin, and the end, already
    // shifted by two hours, reads as hour 19.
    EXPECT_EQ(planner.appointments[0].start.hour, 17);
    EXPECT_EQ(planner.appointments[0].end.hour, 19);
}

}  // namespace
