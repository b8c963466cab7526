// "Search EDB File": its controls, the path checks, the search with its states and the order of
// its finds, Stop and a close request during a search, the OK rules, Enter and Escape, and a
// screenshot with finds.
#include "app/dialogs/search_edb_dlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <ostream>

#include "app/dialogs/select_source_dlg.h"
#include "tests/app/app_test_support.h"
#include "tests/app/modal_script.h"

namespace {

// The status text after a search that listed at least one file, also after a Stop or close request
// that kept some finds.
constexpr char kFoundText[] =
    "Please select the path for searching, using the Browse button and click the Search button";
// The status text after a search that ended with an empty list.
constexpr char kNothingText[] =
    "No EDB file found. Please select different location and click the Search button";

// Reads each row's whole path through PathAt, in row order, not the display text from data(),
// which a deep path shortens with an ellipsis.
QStringList ListedPaths(const CSearchEdbDlg& dialog) {
    QStringList paths;
    for (int row = 0; row < dialog.Results().rowCount(); ++row)
        paths << dialog.Results().PathAt(row);
    return paths;
}

// The state of the controls, as the user sees it.
struct DialogState {
    QString searchText;
    bool running;
    bool progressShown;
    bool animationShown;
    bool editEnabled;
    bool browseEnabled;
    bool okEnabled;
    bool cancelEnabled;
    bool operator==(const DialogState&) const = default;
};

// The running flag comes from the static IsSearchRunning, not from this dialog, so it reflects a
// search in any instance.
DialogState StateOf(const CSearchEdbDlg& dialog) {
    return {dialog.SearchButton()->text(),     CSearchEdbDlg::IsSearchRunning(),
            dialog.ProgressBar()->isVisible(), dialog.Animation()->isVisible(),
            dialog.PathEdit()->isEnabled(),    dialog.BrowseButton()->isEnabled(),
            dialog.OkButton()->isEnabled(),    dialog.CancelButton()->isEnabled()};
}

// Found by gtest through argument lookup in this namespace to print a DialogState on a failed
// check; the four enabled flags print as one run of digits in the order edit, Browse, OK, Cancel,
// e.g. "1111" when idle.
void PrintTo(const DialogState& state, std::ostream* out) {
    *out << state.searchText.toStdString() << " running " << state.running << " progress "
         << state.progressShown << " animation " << state.animationShown << " enabled "
         << state.editEnabled << state.browseEnabled << state.okEnabled << state.cancelEnabled;
}

// Idle before the first search the button shows its template text, after one "Search".
const DialogState kFirstIdle{"&Search", false, false, false, true, true, true, true};
// After any search the button reads "Search", without the ampersand of the first idle state.
const DialogState kIdle{"Search", false, false, false, true, true, true, true};
// While searching only the Stop button is usable; progress bar and animation are shown, every
// other control disabled.
const DialogState kSearching{"Stop", true, true, true, false, false, false, false};

class SearchEdbDlgTest : public ::testing::Test {
  protected:
    SearchEdbDlgTest() {
        // Every folder and find shows as it is reported, so that a test can act at each.
        dialog_.SetRefreshInterval(0);
        // Shown, so that isVisible checks and grab() see real, drawn widgets.
        dialog_.show();
    }

    QString Base() const { return dir_.path() + "/base"; }
    // Creates the file's parent folders first (section 0..-2 drops the file name) and writes one
    // byte; a failed ASSERT returns only from Touch.
    void Touch(const QString& relative) {
        const QString path = Base() + "/" + relative;
        QDir().mkpath(path.section('/', 0, -2));
        ASSERT_TRUE(WriteTestFile(path, "x"));
    }
    // One file per folder, so that the order of finds does not depend on the directory order.
    void MakeChain() {
        Touch("own.edb");
        Touch("sub/middle.EDB");
        Touch("sub/deeper/bottom.edb");
        Touch("sub/deeper/notes.txt");
    }
    // The tests check the list right after this returns, while AtFirstFind acts and timers fire
    // during it, so OnSearch ends only with the search and dispatches events meanwhile.
    void Search(const QString& folder) {
        dialog_.PathEdit()->setText(folder);
        dialog_.OnSearch();
    }
    // Runs `act` at the first dispatch after the first find.
    void AtFirstFind(std::function<void()> act) {
        // The single-shot connection fires on the first rowsInserted only, and singleShot(0)
        // defers act out of the model's signal to the next dispatch; the dialog as context drops
        // the connection if it goes first.
        QObject::connect(
            &dialog_.Results(), &QAbstractItemModel::rowsInserted, &dialog_,
            [act] { QTimer::singleShot(0, act); }, Qt::SingleShotConnection);
    }
    // ClearAndSelect with Rows replaces any earlier selection by the whole given row.
    void SelectRow(int row) {
        dialog_.ResultList()->selectionModel()->select(
            dialog_.Results().index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Declared before the dialog, so the dialog is destroyed first, then the message box capture,
    // and the temporary folder is removed last.
    QTemporaryDir dir_;
    ScopedMessageBoxes boxes_;
    CSearchEdbDlg dialog_;
};

TEST_F(SearchEdbDlgTest, ControlsAndTheIdleState) {
    EXPECT_EQ(dialog_.windowTitle(), "Search EDB File");
    EXPECT_FALSE(dialog_.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog_.StatusText()->text(),
              "Click Browse button to select and list the path for .EDB file. After path "
              "selection, click Search button to locate the .EDB file(s).");
    EXPECT_TRUE(dialog_.StatusText()->font().bold());
    // It shows the folders searched, names from the disk: never read as markup.
    EXPECT_EQ(dialog_.StatusText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog_.BrowseButton()->text(), "&Browse");
    EXPECT_EQ(dialog_.BrowseButton()->toolTip(), "Select path for searching EDB file(s)");
    EXPECT_EQ(dialog_.SearchButton()->toolTip(), "Start search");
    EXPECT_EQ(dialog_.OkButton()->text(), "&OK");
    EXPECT_EQ(dialog_.CancelButton()->text(), "&Cancel");
    EXPECT_EQ(dialog_.Results().headerData(0, Qt::Horizontal).toString(), "File Name");
    EXPECT_EQ(dialog_.ResultList()->header()->sectionSize(0), 400);
    EXPECT_EQ(dialog_.ResultList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(StateOf(dialog_), kFirstIdle);
}

// Neither check starts a search: one message box each, and the button keeps its first-idle text
// "&Search".
TEST_F(SearchEdbDlgTest, PathChecksStopBeforeTheSearch) {
    const struct {
        const char* what;
        QString path;
        const char* message;
    } cases[] = {
        {"empty", "", "Please select path using Browse button"},
        {"missing", dir_.path() + "/missing", "Please select valid path using Browse button"},
    };
    for (const auto& c : cases) {
        boxes_.texts.clear();
        Search(c.path);
        EXPECT_EQ(boxes_.texts, QStringList{c.message}) << c.what;
        EXPECT_EQ(StateOf(dialog_), kFirstIdle) << c.what;
        EXPECT_TRUE(dialog_.StatusText()->text().startsWith("Click Browse")) << c.what;
    }
}

TEST_F(SearchEdbDlgTest, BrowseFillsThePathUnlessCancelled) {
    ScopedFolderChooser chooser(dir_.path());
    dialog_.BrowseButton()->click();
    EXPECT_EQ(chooser.titles, QStringList{"Directory name:"});
    EXPECT_EQ(dialog_.PathEdit()->text(), dir_.path());
    // An empty folder stands for a cancelled chooser; the path from the first click stays.
    chooser.SetFolder("");
    dialog_.BrowseButton()->click();
    EXPECT_EQ(dialog_.PathEdit()->text(), dir_.path());
}

// With MakeChain the finder reaches sub/deeper first, so bottom.edb is the first find and, with
// each newer find put above it, ends as the last row under middle.EDB and own.edb.
TEST_F(SearchEdbDlgTest, SearchShowsTheNewestFindFirstAndReturnsToIdle) {
    MakeChain();
    QList<DialogState> during;
    QStringList statusTexts;
    AtFirstFind([&] {
        during << StateOf(dialog_);
        statusTexts << dialog_.StatusText()->text();
    });
    Search(Base());

    // The single-shot connection makes the act run exactly once, at bottom.edb.
    ASSERT_EQ(during.size(), 1);
    EXPECT_EQ(during.front(), kSearching);
    EXPECT_EQ(statusTexts, QStringList{Base() + "/sub/deeper/"});
    EXPECT_EQ(ListedPaths(dialog_), (QStringList{Base() + "/own.edb", Base() + "/sub/middle.EDB",
                                                 Base() + "/sub/deeper/bottom.edb"}));
    EXPECT_EQ(dialog_.StatusText()->text(), kFoundText);
    EXPECT_EQ(StateOf(dialog_), kIdle);
    EXPECT_TRUE(boxes_.texts.isEmpty());

    dialog_.PathEdit()->setText(Base());
    EXPECT_TRUE(dialog_.grab().save(ScreenshotDir() + "/search_edb_dlg.png"));
}

TEST_F(SearchEdbDlgTest, RefreshesAtIntervalsListEveryFindNewestFirst) {
    // 20 folders of 100 files: 2000 finds, more than one refresh interval's worth.
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 100; ++file) Touch(QString("f%1/d%2.edb").arg(folder).arg(file));
    // The finder's own order on the same tree, newest last.
    CFileSearch finder;
    CFileSearchOptions options;
    options.Reset();
    options.folder = QFile::encodeName(Base()).toStdString();
    options.mask = "*.edb";
    options.searchSubfolders = true;
    ASSERT_EQ(finder.FindFiles(options), 2000u);
    QStringList expected;
    // i-- > 0 walks from the last result down to index 0 without wrapping the unsigned counter.
    for (size_t i = finder.GetResultCount(); i-- > 0;)
        expected << QString::fromStdString(finder.GetResult(i).GetPath());

    // With refreshes batched every 40 ms the list must still hold every find, newest first, in the
    // finder's reversed order.
    dialog_.SetRefreshInterval(40);
    Search(Base());
    EXPECT_EQ(ListedPaths(dialog_), expected);
    EXPECT_EQ(dialog_.StatusText()->text(), kFoundText);
}

TEST_F(SearchEdbDlgTest, FindsFoldersNamedLikeDatabasesWithASeparator) {
    // A folder whose name matches the mask is listed, with a trailing slash to tell it from a
    // file.
    QDir().mkpath(Base() + "/x.edb");
    Search(Base());
    EXPECT_EQ(ListedPaths(dialog_), QStringList{Base() + "/x.edb/"});
}

TEST_F(SearchEdbDlgTest, NothingFound) {
    Touch("a/notes.txt");
    Search(Base());
    EXPECT_EQ(dialog_.Results().rowCount(), 0);
    EXPECT_EQ(dialog_.StatusText()->text(), kNothingText);
    EXPECT_EQ(StateOf(dialog_), kIdle);
}

TEST_F(SearchEdbDlgTest, StopAndCloseEndTheSearchAndKeepTheFinds) {
    const struct {
        const char* what;
        std::function<void(CSearchEdbDlg*)> act;
    } cases[] = {
        {"Stop clicked", [](CSearchEdbDlg* dialog) { dialog->SearchButton()->click(); }},
        {"close requested", [](CSearchEdbDlg* dialog) { dialog->close(); }},
    };
    // Both cases reuse one dialog; each new search empties the list, so each lists only the first
    // find, bottom.edb.
    MakeChain();
    for (const auto& c : cases) {
        // A new single-shot connection per case, so each search gets exactly one act.
        AtFirstFind([&] { c.act(&dialog_); });
        Search(Base());
        EXPECT_EQ(ListedPaths(dialog_), QStringList{Base() + "/sub/deeper/bottom.edb"}) << c.what;
        EXPECT_EQ(dialog_.StatusText()->text(), kFoundText) << c.what;
        EXPECT_EQ(StateOf(dialog_), kIdle) << c.what;
        // A close request during the search only ends the search; the dialog stays open.
        EXPECT_TRUE(dialog_.isVisible()) << c.what;
    }
    // What was found stays selectable.
    SelectRow(0);
    dialog_.OkButton()->click();
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_EQ(dialog_.GetSelectedPath(), Base() + "/sub/deeper/bottom.edb");
}

TEST_F(SearchEdbDlgTest, StopReachesTheSearchWhileALargeFolderIsRead) {
    // The only folder holds many entries: the click must come through while it is still read,
    // before the finder reports the folder in the status text.
    for (int i = 0; i < 10000; ++i) Touch(QString("f%1.edb").arg(i));
    const QString before = dialog_.StatusText()->text();
    QString statusAtStop;
    // Queued before the search starts, so it runs at the first dispatch inside it; the status text
    // still equal to the text before means no folder had been reported yet, and no rows means no
    // find was listed.
    QTimer::singleShot(0, [&] {
        statusAtStop = dialog_.StatusText()->text();
        dialog_.SearchButton()->click();
    });
    Search(Base());
    EXPECT_EQ(statusAtStop, before);
    EXPECT_EQ(dialog_.Results().rowCount(), 0);
    EXPECT_EQ(StateOf(dialog_), kIdle);
}

TEST_F(SearchEdbDlgTest, OkNeedsASelectedRowOfTheCurrentList) {
    MakeChain();
    // No rows yet: OK shows the message and the dialog stays open.
    dialog_.OkButton()->click();
    EXPECT_EQ(boxes_.texts, QStringList{"Please Select file from list"});
    EXPECT_TRUE(dialog_.isVisible());

    Search(Base());
    boxes_.texts.clear();
    dialog_.OkButton()->click();
    EXPECT_EQ(boxes_.texts, QStringList{"Please Select file from list"});

    SelectRow(1);
    // A new search empties the list: the earlier selection is gone with it.
    Search(Base());
    // The selection mark drops to -1 with the emptied list, so OK refuses again.
    EXPECT_EQ(dialog_.SelectionMark(), -1);
    boxes_.texts.clear();
    dialog_.OkButton()->click();
    EXPECT_EQ(boxes_.texts, QStringList{"Please Select file from list"});
    EXPECT_TRUE(dialog_.isVisible());

    // Row 1 of own.edb, middle.EDB, bottom.edb is middle.EDB.
    SelectRow(1);
    dialog_.OkButton()->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_EQ(dialog_.GetSelectedPath(), Base() + "/sub/middle.EDB");
}

TEST_F(SearchEdbDlgTest, EnterEscapeAndCloseRequestsDoNothing) {
    MakeChain();
    Search(Base());
    SelectRow(0);
    // Each key goes to the dialog, the path edit and the result list; none may accept, reject or
    // show a message.
    for (QWidget* target :
         {static_cast<QWidget*>(&dialog_), static_cast<QWidget*>(dialog_.PathEdit()),
          static_cast<QWidget*>(dialog_.ResultList())}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    }
    // close() returns false: the request is refused, not only ignored.
    EXPECT_FALSE(dialog_.close());
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_TRUE(boxes_.texts.isEmpty());
}

// A path hundreds of folders deep is one line of bounded length in the list and the status text
// (its start and its end around an ellipsis); the chosen row's path stays whole.
TEST_F(SearchEdbDlgTest, ADeepPathIsShownShortAndChosenWhole) {
    const QString level = QString(249, 'n') + "/";
    // 15 levels of 249 letters plus a slash, 250 each, 3,750 in all.
    const QString deepFolder = level.repeated(15);  // about 3,750 characters
    Touch(deepFolder + "bottom.edb");
    Touch("short.edb");
    const QString deepPath = Base() + "/" + deepFolder + "bottom.edb";
    // kShownPathEnd units from each end plus one ellipsis character.
    const qsizetype bound = 2 * kShownPathEnd + 1;
    ASSERT_GT(deepPath.size(), bound);
    QString statusAtDeepFind;
    AtFirstFind([&] { statusAtDeepFind = dialog_.StatusText()->text(); });
    Search(Base());
    // The deep file is the first find, so it is the last row; the status text captured at that
    // find names its folder.
    ASSERT_EQ(ListedPaths(dialog_), (QStringList{Base() + "/short.edb", deepPath}));

    const struct {
        const char* what;
        QString shown;
        QString whole;
    } cases[] = {
        {"a short row", dialog_.Results().data(dialog_.Results().index(0, 0)).toString(),
         Base() + "/short.edb"},
        {"the deep row", dialog_.Results().data(dialog_.Results().index(1, 0)).toString(),
         deepPath},
        {"the status text at the deep folder", statusAtDeepFind, Base() + "/" + deepFolder},
    };
    for (const auto& c : cases) {
        // Text no longer than the bound is shown unchanged.
        if (c.whole.size() <= bound) {
            EXPECT_EQ(c.shown, c.whole) << c.what;
            continue;
        }
        EXPECT_EQ(c.shown.size(), bound) << c.what;
        EXPECT_EQ(c.shown,
                  c.whole.left(kShownPathEnd) + QChar(0x2026) + c.whole.right(kShownPathEnd))
            << c.what;
    }
    SelectRow(1);
    dialog_.OkButton()->click();
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_EQ(dialog_.GetSelectedPath(), deepPath);
}

// The shown form never cuts a character in two: a surrogate pair at either cut stays whole or
// goes whole.
TEST(ShownPathTextTest, BoundsThePathAndKeepsCharactersWhole) {
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two units
    // kShownPathEnd + 8 pairs, twice as many units as pairs, so the path is longer than the bound.
    const QString wide = face.repeated(int(kShownPathEnd) + 8);
    const struct {
        const char* what;
        QString path;
        qsizetype shownSize;
    } cases[] = {
        {"empty", "", 0},
        {"at the bound", QString(2 * kShownPathEnd + 1, 'a'), 2 * kShownPathEnd + 1},
        {"one over the bound", QString(2 * kShownPathEnd + 2, 'a'), 2 * kShownPathEnd + 1},
        {"pairs from an even start", wide, 2 * kShownPathEnd + 1},
        {"pairs from an odd start", "/" + wide + "x", 2 * kShownPathEnd - 1},
    };
    for (const auto& c : cases) {
        const QString shown = ShownPathText(c.path);
        EXPECT_EQ(shown.size(), c.shownSize) << c.what;
        EXPECT_TRUE(QStringView(shown).isValidUtf16()) << c.what;
        // Nothing was cut, so the text must be the path itself.
        if (shown.size() == c.path.size()) {
            EXPECT_EQ(shown, c.path) << c.what;
            continue;
        }
        // Otherwise the ellipsis, U+2026, separates a prefix and a suffix of the path.
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        ASSERT_GE(cut, 0) << c.what;
        EXPECT_TRUE(c.path.startsWith(shown.left(cut))) << c.what;
        EXPECT_TRUE(c.path.endsWith(shown.mid(cut + 1))) << c.what;
    }
}

TEST_F(SearchEdbDlgTest, TheChosenFileReachesTheSourceDialog) {
    MakeChain();
    Touch("sub/middle.stm");
    CSelectSourceDlg source;
    ModalScript script;
    // Each step handles the next modal CSearchEdbDlg in turn: the first searches and accepts row
    // 1, the second cancels.
    script
        .Then<CSearchEdbDlg>([this](CSearchEdbDlg* search) {
            search->SetRefreshInterval(0);
            search->PathEdit()->setText(Base());
            search->OnSearch();
            // Rows: own.edb, middle.EDB, bottom.edb.
            search->ResultList()->selectionModel()->select(
                search->Results().index(1, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            search->OkButton()->click();
        })
        .Then<CSearchEdbDlg>([](CSearchEdbDlg* search) { search->CancelButton()->click(); });
    source.SearchButton()->click();
    EXPECT_EQ(source.EdbCombo()->currentText(), Base() + "/sub/middle.EDB");
    // The source dialog fills the streaming combo with the .stm of the same name beside the chosen
    // database.
    EXPECT_EQ(source.StmCombo()->currentText(), Base() + "/sub/middle.stm");

    // A cancelled search changes nothing.
    source.SearchButton()->click();
    // Done checks that both steps ran; an empty unexpected list means no other modal dialog
    // appeared.
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected.isEmpty());
    EXPECT_EQ(source.EdbCombo()->currentText(), Base() + "/sub/middle.EDB");
}

}  // namespace
