// The item list's HTML report: the cells and rows it writes, the whole file's bytes for a grid
// filled by hand, the file's name and numbering, a name taken by a symbolic link, a failed write,
// the folder chooser and the refusal of a CD-ROM.
#include "app/grid/html_list_report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <string>

#include "app/grid/list_view.h"
#include "tests/app/app_test_support.h"

namespace {

// Sets only the image code and the text and leaves the other fields at GridCell's defaults, so
// each case below varies just these two.
GridCell Cell(int image, std::u16string text = {}) {
    GridCell cell;
    cell.image = image;
    cell.text = std::move(text);
    return cell;
}

// Appends to an empty string, so the result is exactly one cell's markup, "<TD>", the content,
// "</TD>" and CR LF; a null cell is passed on as it is, for the missing-cell cases.
std::string CellText(const GridCell* cell, const char* name) {
    std::string html;
    AppendReportCell(&html, cell, name);
    return html;
}

// Covers every code from 0 to 12 and one code on each side of that range: only 6, 7, 8, 9 and 11
// have their own words, and every other code, the out-of-range ones included, reads Email.
TEST(HtmlListReport, ItemTypeWordsForEveryCodeAndOutOfRange) {
    const struct {
        int image;
        const char* word;
    } cases[] = {{0, "Email"},  {1, "Email"},    {2, "Email"},  {3, "Email"},    {4, "Email"},
                 {5, "Email"},  {6, "Journal"},  {7, "Task"},   {8, "Calendar"}, {9, "Contact"},
                 {10, "Email"}, {11, "Contact"}, {12, "Email"}, {-1, "Email"},   {1000, "Email"}};
    for (const auto& c : cases) {
        // The cell's text never shows in the type column; only its image counts.
        const GridCell cell = Cell(c.image, u"ignored");
        // For example, image 8 must give exactly "<TD>Calendar</TD>" and CR LF, even though the
        // text "ignored" is set.
        EXPECT_EQ(CellText(&cell, "Item Type"), std::string("<TD>") + c.word + "</TD>\r\n")
            << c.image;
    }
}

// The column name picks the rule: "Item Type" turns the image into a word, "Attachment" turns
// image 5 into Yes, and any other name writes the escaped text, with "&nbsp;" for a missing cell
// or an empty text.
TEST(HtmlListReport, ValueCells) {
    const GridCell attached = Cell(5);
    // Image 5 wins over the text "1", so the column reads Yes and not 1.
    const GridCell attachedWithText = Cell(5, u"1");
    // Only image 5 means an attachment; with image 4 the text is written as for any other column.
    const GridCell otherImage = Cell(4, u"text");
    const GridCell noImage = Cell(-1);
    const GridCell markup = Cell(-1, u"<b>Tom & \"Jerry\"</b> > 'x'");
    // Image 5 in a column not named Attachment is no attachment: the text "Read" is written.
    const GridCell imageFive = Cell(5, u"Read");
    // Each LF becomes CR LF, so the CR LF in the text comes out as CR CR LF, as the expected
    // string shows.
    const GridCell lineBreak = Cell(-1, u"one\ntwo\r\nthree");
    const GridCell wide = Cell(-1, u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600");
    // Text that already looks like an entity is escaped again: "&amp;" becomes "&amp;amp;".
    const GridCell references = Cell(-1, u"&amp;&nbsp;");
    // Only an empty text becomes "&nbsp;"; a single blank is kept as written.
    const GridCell space = Cell(-1, u" ");
    const struct {
        const char* what;
        const GridCell* cell;
        const char* name;
        std::string expected;
    } cases[] = {
        {"missing cell", nullptr, "From", "<TD>&nbsp;</TD>\r\n"},
        {"missing type cell", nullptr, "Item Type", "<TD>&nbsp;</TD>\r\n"},
        {"missing attachment cell", nullptr, "Attachment", "<TD>&nbsp;</TD>\r\n"},
        {"attachment image", &attached, "Attachment", "<TD>Yes</TD>\r\n"},
        {"attachment image over a text", &attachedWithText, "Attachment", "<TD>Yes</TD>\r\n"},
        {"other image keeps its text", &otherImage, "Attachment", "<TD>text</TD>\r\n"},
        {"no attachment", &noImage, "Attachment", "<TD>&nbsp;</TD>\r\n"},
        {"empty text", &noImage, "Subject", "<TD>&nbsp;</TD>\r\n"},
        {"a blank is a text", &space, "Subject", "<TD> </TD>\r\n"},
        {"image 5 outside the attachment column", &imageFive, "STAT", "<TD>Read</TD>\r\n"},
        {"markup characters", &markup, "Subject",
         "<TD>&lt;b&gt;Tom &amp; \"Jerry\"&lt;/b&gt; &gt; 'x'</TD>\r\n"},
        {"references in the text are text", &references, "From",
         "<TD>&amp;amp;&amp;nbsp;</TD>\r\n"},
        {"line breaks in a text", &lineBreak, "Subject", "<TD>one\r\ntwo\r\r\nthree</TD>\r\n"},
        {"beyond eight bits as UTF-8", &wide, "From",
         "<TD>Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80</TD>\r\n"},
    };
    // Compared byte for byte, with the case name on any failure.
    for (const auto& c : cases) EXPECT_EQ(CellText(c.cell, c.name), c.expected) << c.what;
}

// Fills all eleven cells, including the importance image, a message id and the key 0x1234; the
// expected file has only seven columns and none of these values, so the report must leave those
// cells out.
GridRow FullRow(int type, int attachment, const std::u16string& from, const std::u16string& subject,
                const std::u16string& date, const std::u16string& status) {
    GridRow row;
    row.cells.resize(kGridColumnCount);
    row.cells[kGridImportance] = Cell(1);
    row.cells[kGridType] = Cell(type);
    row.cells[kGridAttachment] = Cell(attachment);
    row.cells[kGridFrom].text = from;
    row.cells[kGridSubject].text = subject;
    row.cells[kGridMessageId].text = u"message id";
    row.cells[kGridKey].hasValue = true;
    row.cells[kGridKey].value = 0x1234;
    row.cells[kGridDate].text = date;
    row.cells[kGridStatus].text = status;
    return row;
}

// Reads raw bytes; a file that cannot be opened gives "<unreadable>", which equals no expected
// report, so the check fails rather than passing on an empty string.
std::string ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

// A list view with rows, a folder that receives the report, and the hooks that answer for the
// user and the desktop.
class ReportCommand : public ::testing::Test {
  protected:
    // dir_ is declared before chooser_, so it is built first and its path is valid here; by
    // default the chooser answers with this empty folder.
    ReportCommand() : chooser_(dir_.path()) {}

    QString FolderPath(const QString& name) const { return dir_.path() + "/" + name; }
    // Hidden and system entries are listed too, so no leftover or partial file escapes the checks
    // for an empty folder.
    QStringList FolderEntries() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // Runs the command; the path of the file it opened, or "" when it opened none.
    QString Run() {
        // Cleared first, so each run sees only its own open request; none or more than one counts
        // as no file opened.
        urls_.urls.clear();
        view_.OnSaveListToHtml();
        if (urls_.urls.size() != 1) return {};
        return urls_.urls.front().toLocalFile();
    }

    QTemporaryDir dir_;
    CTesselListView view_;
    // Answers the folder question in place of the user and records the titles it was asked with.
    ScopedFolderChooser chooser_;
    // Records the URLs the command hands to the desktop to open.
    ScopedUrlRecorder urls_;
    // Collects the texts of the messages the command shows.
    ScopedMessageBoxes boxes_;
};

TEST_F(ReportCommand, WritesTheGridsRowsAsExactBytesAndOpensTheFile) {
    CItemGridWidget* grid = view_.Grid();
    grid->AddRow(FullRow(8, 5, u"Ann <ann@example.com>", u"Lunch & <b>more</b>",
                         u"Mon 03/02/2026 12:00 PM", u"Read"),
                 false);
    // Type 10 reads Email, image -1 gives no Yes, and the empty From, Date/Time and Stat texts
    // each become "&nbsp;".
    grid->AddRow(FullRow(10, -1, u"", u"Caf\u00e9", u"", u""), false);
    // A row with three cells: the value cells from the From column on are missing.
    GridRow shortRow;
    // Image 11 in the type cell reads Contact and image 5 in the attachment cell reads Yes; the
    // cells from From on are missing and become "&nbsp;".
    shortRow.cells = {Cell(-1), Cell(11), Cell(5)};
    grid->AddRow(shortRow, false);
    // A row without a type cell at all.
    GridRow typeless;
    // With no type cell the type column reads "&nbsp;", unlike an out-of-range image, which reads
    // Email.
    typeless.cells = {Cell(1)};
    grid->AddRow(typeless, false);

    const QString opened = Run();
    EXPECT_EQ(chooser_.titles, QStringList{"Select location to save HTML file"});
    // In an empty folder the first free name is the plain one.
    ASSERT_EQ(opened, FolderPath("TesselVantorReport.html"));
    EXPECT_TRUE(boxes_.texts.isEmpty());
    // The head holds the seven column titles; each row starts with its serial number, counted from
    // 1, and every line ends in CR LF.
    const std::string expected =
        "<TABLE BORDER=1>\r\n<TR>\r\n<TH>S.No</TH>\r\n<TH>Item Type</TH>\r\n"
        "<TH>Attachment</TH>\r\n<TH>From</TH>\r\n<TH>Subject</TH>\r\n<TH>Date/Time</TH>\r\n"
        "<TH>Stat</TH>\r\n</TR>\r\n"
        "<TR><TD>1</TD>\r\n<TD>Calendar</TD>\r\n<TD>Yes</TD>\r\n"
        "<TD>Ann &lt;ann@example.com&gt;</TD>\r\n<TD>Lunch &amp; &lt;b&gt;more&lt;/b&gt;</TD>\r\n"
        "<TD>Mon 03/02/2026 12:00 PM</TD>\r\n<TD>Read</TD>\r\n</TR>\r\n"
        "<TR><TD>2</TD>\r\n<TD>Email</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>Caf\xc3\xa9</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n</TR>\r\n"
        "<TR><TD>3</TD>\r\n<TD>Contact</TD>\r\n<TD>Yes</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n</TR>\r\n"
        "<TR><TD>4</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD>\r\n</TR>\r\n"
        "</TABLE BORDER=1>\r\n";
    EXPECT_EQ(ReadAll(opened), expected);
}

TEST_F(ReportCommand, EmptyGridGivesHeadAndTailOnly) {
    const QString opened = Run();
    ASSERT_FALSE(opened.isEmpty());
    // With no rows the file is still written and opened, and holds exactly the head followed by
    // the tail.
    EXPECT_EQ(ReadAll(opened), std::string(kReportHead) + std::string(kReportTail));
}

TEST_F(ReportCommand, SerialNumbersRunWithoutGapsOverManyRows) {
    for (int i = 0; i < 3000; ++i)
        view_.Grid()->AddRow(FullRow(0, -1, u"from", u"subject", u"date", u"Read"), false);
    const std::string report = ReadAll(Run());
    // Larger than one write block, so several writes make the file.
    ASSERT_GT(report.size(), 200000u);
    // Starts right after the head; each pass checks that the row begins with its serial and then
    // skips past the 7 bytes of "</TR>" and CR LF to the next row.
    size_t at = kReportHead.size();
    for (int serial = 1; serial <= 3000; ++serial) {
        const std::string number = "<TR><TD>" + std::to_string(serial) + "</TD>\r\n";
        ASSERT_EQ(report.compare(at, number.size(), number), 0) << serial;
        at = report.find("</TR>\r\n", at) + 7;
    }
    // After the 3000th row only the tail remains, so no row is lost, repeated or numbered out of
    // order.
    EXPECT_EQ(report.substr(at), kReportTail);
}

// The plain name is tried first, then "(0)", "(1)" and so on, and the first free name wins: a gap
// at (0) is filled, and a numbered file alone does not block the plain name.
TEST_F(ReportCommand, FileNamesTakeTheFirstFreeNumber) {
    const struct {
        const char* what;
        QStringList existing;
        const char* expected;
    } cases[] = {
        {"free folder", {}, "TesselVantorReport.html"},
        {"plain name taken", {"TesselVantorReport.html"}, "TesselVantorReport(0).html"},
        {"plain name and 0 taken",
         {"TesselVantorReport.html", "TesselVantorReport(0).html"},
         "TesselVantorReport(1).html"},
        {"a gap is filled",
         {"TesselVantorReport.html", "TesselVantorReport(1).html"},
         "TesselVantorReport(0).html"},
        {"numbers only", {"TesselVantorReport(0).html"}, "TesselVantorReport.html"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so no case sees another case's report.
        QTemporaryDir folder;
        chooser_.SetFolder(folder.path());
        for (const QString& name : c.existing)
            ASSERT_TRUE(WriteTestFile(folder.path() + "/" + name, "old"));
        EXPECT_EQ(Run(), folder.path() + "/" + c.expected) << c.what;
        // Files that already held a candidate name keep their content, so nothing was written over
        // them.
        for (const QString& name : c.existing)
            EXPECT_EQ(ReadAll(folder.path() + "/" + name), "old") << c.what;
    }
}

// A symbolic link under a candidate name counts as taken, whether it dangles or points to a file,
// so the report goes to "(1)".
TEST_F(ReportCommand, SymbolicLinksUnderTheNameAreLeftAlone) {
    const QString target = FolderPath("elsewhere.txt");
    // A dangling link: writing through it would create its target.
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(),
                        FolderPath("TesselVantorReport.html").toLocal8Bit().constData()),
              0);
    // A link to an existing file under the next name.
    ASSERT_TRUE(WriteTestFile(FolderPath("kept.txt"), "kept"));
    ASSERT_EQ(::symlink(FolderPath("kept.txt").toLocal8Bit().constData(),
                        FolderPath("TesselVantorReport(0).html").toLocal8Bit().constData()),
              0);

    EXPECT_EQ(Run(), FolderPath("TesselVantorReport(1).html"));
    // The dangling link's target was never created, the link still points where it did, and the
    // file behind the second link is unchanged.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QFile::symLinkTarget(FolderPath("TesselVantorReport.html")), target);
    EXPECT_EQ(ReadAll(FolderPath("kept.txt")), "kept");
}

// Lowers the largest file this process may write, so that a write fails as on a full disk.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it
        // again.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Puts back both the old limit and the old signal handler, so later tests write files as
    // usual.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ReportCommand, AFailedWriteLeavesNoFileAndOpensNothing) {
    // 2000 rows give a report far larger than either limit below.
    for (int i = 0; i < 2000; ++i)
        view_.Grid()->AddRow(FullRow(0, -1, u"from", u"subject", u"date", u"Read"), false);
    {
        // Smaller than one write block: the first write is cut.
        const ScopedFileSizeLimit limit(1000);
        EXPECT_EQ(Run(), "");
    }
    // The partial file is removed as well; the listing is printed if any entry remains.
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(",").toStdString();
    // A failed write opens nothing and shows no message.
    EXPECT_TRUE(boxes_.texts.isEmpty());
    {
        // Larger than one block: the failure comes with a later block.
        const ScopedFileSizeLimit limit(100000);
        EXPECT_EQ(Run(), "");
    }
    EXPECT_TRUE(FolderEntries().isEmpty()) << FolderEntries().join(",").toStdString();
}

TEST_F(ReportCommand, FolderChoicesThatWriteNothing) {
    view_.Grid()->AddRow(FullRow(0, -1, u"from", u"subject", u"date", u"Read"), false);
    const struct {
        const char* what;
        QString folder;
        QByteArray type;
        QStringList messages;
    } cases[] = {
        {"cancelled", "", "ext4", {}},
        {"CD-ROM", dir_.path(), "iso9660", {"Please appropriate path for saving HTNL file"}},
        {"DVD", dir_.path(), "udf", {"Please appropriate path for saving HTNL file"}},
        {"folder that cannot take a file", dir_.path() + "/missing", "", {}},
    };
    for (const auto& c : cases) {
        // For this case the command sees c.type as the file-system type of the chosen folder.
        const ScopedFileSystemType type(c.type);
        chooser_.SetFolder(c.folder);
        boxes_.texts.clear();
        EXPECT_EQ(Run(), "") << c.what;
        // Only the CD-ROM and DVD types bring a message; a cancelled choice and a folder that
        // cannot take a file fail without one.
        EXPECT_EQ(boxes_.texts, c.messages) << c.what;
        EXPECT_TRUE(FolderEntries().isEmpty()) << c.what;
    }
}

TEST_F(ReportCommand, FolderChooserAnswers) {
    {
        // Other file systems are accepted; a trailing separator is not doubled.
        const ScopedFileSystemType type("nfs");
        chooser_.SetFolder(dir_.path() + "/");
        // The answer ends in exactly one separator, whether or not the chosen path had one.
        EXPECT_EQ(view_.AskReportFolder(), dir_.path() + "/");
    }
    {
        // The real file system of a temporary folder is no CD-ROM.
        chooser_.SetFolder(dir_.path());
        // Without a type set by the test, the temporary folder's own file system is checked and
        // accepted.
        EXPECT_EQ(view_.AskReportFolder(), dir_.path() + "/");
        EXPECT_TRUE(boxes_.texts.isEmpty());
    }
}

}  // namespace
