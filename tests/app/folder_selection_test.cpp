// Folder and item requests on a database opened in the main window: requests made while a folder
// loads (they arrive through the event dispatching inside the load), stops, exceptions inside the
// loads, requests arriving during an item load, and the file-version dialog's choices.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "app/database_page_size.h"
#include "app/dialogs/edb_version_dlg.h"
#include "app/dialogs/information_dlg.h"
#include "app/grid/list_view.h"
#include "app/main_frame.h"
#include "app/preview/preview_host_dlg.h"
#include "app/tree/folder_view.h"
#include "tests/app/app_test_support.h"
#include "tests/app/modal_script.h"
#include "tests/app/sample_database.h"
#include "tests/support/tz_guard.h"

namespace {

// Opens a database in the frame as "Select File" does after the source dialog, accepting the
// notice (and answering the file-version dialog with `choice` when it comes; 0 cancels it).
void OpenInFrame(CMainFrame& frame, const SampleDatabase& db, const QString& work,
                 int versionChoice = 0, ModalScript* script = nullptr) {
    ModalScript own;
    ModalScript& steps = script ? *script : own;
    if (versionChoice != 0) {
        steps.Then<CEdbVersionDlg>([versionChoice](CEdbVersionDlg* dialog) {
            dialog->Option(versionChoice)->setChecked(true);
            dialog->accept();
        });
    }
    steps.Then<CInformationDlg>([](CInformationDlg* notice) { notice->accept(); });
    QDir().mkpath(work);
    frame.BeginWork();
    frame.OpenAndScanDatabase(QString::fromStdString(db.edb), QString::fromStdString(db.stm),
                              work + "/");
    frame.EndWork();
}

// Calls the frame's own progress callback and records what it sees; it throws as many times as
// `throwsLeft` says.
// `duringFolderLoad` acts inside a folder load as the user would; it runs until it returns true.
struct CallbackProbe {
    CMainFrame* frame = nullptr;
    int throwsLeft = 0;
    bool folderInsideItem = false;
    std::function<bool()> duringFolderLoad;
    static bool Check(void* context) {
        auto* probe = static_cast<CallbackProbe*>(context);
        if (probe->throwsLeft > 0) {
            --probe->throwsLeft;
            throw std::runtime_error("damaged beyond words");
        }
        if (probe->frame->IsItemLoadRunning() && probe->frame->IsFolderLoadRunning())
            probe->folderInsideItem = true;
        if (probe->duringFolderLoad && probe->frame->IsFolderLoadRunning() &&
            probe->duringFolderLoad())
            probe->duringFolderLoad = nullptr;
        return PumpMessagesAndCheckCancel(probe->frame);
    }
};

class FolderSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearAllSettings();
        ASSERT_TRUE(dir_.isValid());
        db_ = WriteSampleDatabase("exchange2013", dir_.path().toStdString());
        const std::string store = dir_.path().toStdString() + "/store-view";
        for (const char16_t* path : {kA, kB, kC})
            expectedRows_[path] =
                ReadStoreView(db_, db_.info.pageSize, db_.info.formatRevision, path, store)
                    .rows.size();
        ASSERT_GT(expectedRows_[kA], 200u);  // a folder of many pages

        frame_.resize(1200, 800);
        frame_.show();
        OpenInFrame(frame_, db_, dir_.path() + "/work");
        ASSERT_NE(frame_.Reader(), nullptr);
        tree_ = frame_.FolderView()->Tree();
        const TreeItem root = tree_->HandleOf(tree_->topLevelItem(0));
        a_ = FindTreePath(*tree_, root, kA);
        b_ = FindTreePath(*tree_, root, kB);
        c_ = FindTreePath(*tree_, root, kC);
        ASSERT_NE(a_ * b_ * c_, 0u);
        probe_.frame = &frame_;
        frame_.Reader()->cancelCheck = &CallbackProbe::Check;
        frame_.Reader()->cancelContext = &probe_;

        // Every folder load starts by emptying the grid before the list shows its busy look (the
        // store empties it once more inside the load): its folder and, when the next load
        // starts, the rows it ended with.
        QObject::connect(frame_.ListView()->Grid()->model(),
                         &QAbstractItemModel::modelAboutToBeReset, [this] {
                             if (!frame_.IsFolderLoadRunning() || frame_.ListView()->IsBusy())
                                 return;
                             if (!loads_.empty()) rowsAtEnd_.push_back(Rows());
                             loads_.push_back(frame_.LoadingFolder());
                         });
    }

    size_t Rows() const { return size_t(frame_.ListView()->Grid()->GetRowCount()); }
    void Post(std::function<void()> call) {
        QMetaObject::invokeMethod(&frame_, std::move(call), Qt::QueuedConnection);
    }
    // Serves what was posted (each load runs to its end inside one round of events).
    bool Settle() {
        for (int round = 0; round < 10; ++round) QCoreApplication::processEvents();
        return !frame_.IsBusy();
    }

    static constexpr const char16_t* kA = u"Alice Example/Bulk";
    static constexpr const char16_t* kB = u"Alice Example/Inbox";
    static constexpr const char16_t* kC = u"Bob Example/Inbox";

    TzGuard tz_{"UTC"};
    QTemporaryDir dir_;
    SampleDatabase db_;
    std::map<const char16_t*, size_t> expectedRows_;
    CMainFrame frame_;
    CFolderTreeControl* tree_ = nullptr;
    TreeItem a_ = 0, b_ = 0, c_ = 0;
    CallbackProbe probe_;
    std::vector<TreeItem> loads_;
    std::vector<size_t> rowsAtEnd_;
};

TEST_F(FolderSelectionTest, RequestsMadeWhileAFolderLoadsAreCoalesced) {
    enum Event { kRequestA, kRequestB, kRequestC, kStop };
    struct Case {
        const char* what;
        std::vector<Event> duringA;  // what arrives while A loads, in this order
        std::vector<char> loads;     // the folders loaded, in order
        bool firstComplete;          // A's first load lists all its rows
    };
    const Case cases[] = {
        {"A, B, C: A stops early, C is loaded, B never", {kRequestB, kRequestC}, {'A', 'C'}, false},
        {"A again: A completes", {kRequestA}, {'A'}, true},
        // The stop set by B cut A short: A, the newest request, is loaded again in full.
        {"B then A again: A is loaded again", {kRequestB, kRequestA}, {'A', 'A'}, false},
        {"stop: A keeps the rows read so far", {kStop}, {'A'}, false},
    };
    const std::map<char, TreeItem> item = {{'A', a_}, {'B', b_}, {'C', c_}};
    const std::map<TreeItem, size_t> full = {
        {a_, expectedRows_[kA]}, {b_, expectedRows_[kB]}, {c_, expectedRows_[kC]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loads_.clear();
        rowsAtEnd_.clear();
        for (Event event : c.duringA) {
            switch (event) {
                case kRequestA:
                    Post([this] { frame_.OnFolderSelected(a_); });
                    break;
                case kRequestB:
                    Post([this] { frame_.OnFolderSelected(b_); });
                    break;
                case kRequestC:
                    Post([this] { frame_.OnFolderSelected(c_); });
                    break;
                case kStop:
                    Post([this] { frame_.OnStopRequest(); });
                    break;
            }
        }
        frame_.OnFolderSelected(a_);
        ASSERT_TRUE(Settle());
        rowsAtEnd_.push_back(Rows());

        std::vector<TreeItem> expectedLoads;
        for (char folder : c.loads) expectedLoads.push_back(item.at(folder));
        EXPECT_EQ(loads_, expectedLoads);
        ASSERT_EQ(rowsAtEnd_.size(), loads_.size());
        EXPECT_EQ(rowsAtEnd_.front() == full.at(a_), c.firstComplete);
        // The last list shown is complete unless the user stopped it, and its count is shown.
        if (c.duringA != std::vector<Event>{kStop}) {
            EXPECT_EQ(rowsAtEnd_.back(), full.at(loads_.back()));
        }
        EXPECT_EQ(frame_.ListedItemCount(), int(rowsAtEnd_.back()));
        EXPECT_FALSE(frame_.StopFlag());
        EXPECT_FALSE(frame_.ListView()->IsBusy());
    }
}

TEST_F(FolderSelectionTest, ExceptionsInsideLoadsLeaveTheFrameUsable) {
    frame_.OnFolderSelected(a_);
    ASSERT_TRUE(Settle());
    ASSERT_GT(Rows(), 3u);
    const qint64 key = frame_.ListView()->Grid()->RowCells(3).cells[kGridKey].value;

    // An item load: the exception is dropped and the panes come back.
    probe_.throwsLeft = 1;
    frame_.OnItemSelected(0, key);
    EXPECT_FALSE(frame_.IsBusy());
    EXPECT_FALSE(frame_.IsItemLoadRunning());
    EXPECT_TRUE(tree_->isEnabled());
    EXPECT_TRUE(frame_.ListView()->Grid()->isEnabled());

    // A folder load asked for by a label click, which arrives as a queued event: the exception
    // ends the load as a stop does, within the event, and the list shows and counts what it got.
    probe_.throwsLeft = 1;
    loads_.clear();
    tree_->scrollToItem(tree_->ItemOf(b_));
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, tree_->LabelRect(b_).center());
    bool settled = false;
    EXPECT_NO_THROW(settled = Settle());
    EXPECT_TRUE(settled);
    EXPECT_EQ(probe_.throwsLeft, 0);
    EXPECT_EQ(loads_, std::vector<TreeItem>{b_});
    EXPECT_FALSE(frame_.IsFolderLoadRunning());
    EXPECT_FALSE(frame_.ListView()->IsBusy());
    EXPECT_LE(Rows(), expectedRows_[kB]);
    EXPECT_EQ(frame_.ListedItemCount(), int(Rows()));
    EXPECT_TRUE(tree_->isEnabled());
    EXPECT_TRUE(frame_.ListView()->Grid()->isEnabled());

    // Afterwards everything works: a folder loads in full, "Select File" is not refused.
    loads_.clear();
    frame_.OnFolderSelected(c_);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Rows(), expectedRows_[kC]);
    ScopedMessageBoxes boxes;
    ModalScript script;
    script.Then<QDialog>([](QDialog* dialog) { dialog->reject(); });
    frame_.OnSelectFile();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(FolderSelectionTest, RequestsArrivingDuringAnItemLoadWaitForItsEnd) {
    frame_.OnFolderSelected(a_);
    ASSERT_TRUE(Settle());
    ASSERT_GE(Rows(), 2u);
    CItemGridWidget* grid = frame_.ListView()->Grid();
    const qint64 first = grid->RowCells(0).cells[kGridKey].value;
    const qint64 second = grid->RowCells(1).cells[kGridKey].value;
    loads_.clear();
    std::vector<qint64> served;
    QObject::connect(&frame_, &CMainFrame::ItemRequested, [&](int, qint64 key) {
        served.push_back(key);
        // An item is served only when no other item load runs.
        EXPECT_FALSE(frame_.IsItemLoadRunning());
    });
    bool sawItemLoad = false;
    QObject::connect(grid->model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
        if (frame_.IsItemLoadRunning()) sawItemLoad = true;
    });

    // Both arrive through the dispatching inside the first item's load.
    int arrivedDuringItemLoad = 0;
    Post([&] {
        arrivedDuringItemLoad += frame_.IsItemLoadRunning();
        frame_.OnFolderSelected(b_);
    });
    Post([&] {
        arrivedDuringItemLoad += frame_.IsItemLoadRunning();
        frame_.OnItemSelected(0, second);
    });
    frame_.OnItemSelected(0, first);
    EXPECT_EQ(arrivedDuringItemLoad, 2);
    ASSERT_TRUE(Settle());

    EXPECT_EQ(served, (std::vector<qint64>{first, second}));
    EXPECT_EQ(loads_, std::vector<TreeItem>{b_});
    EXPECT_EQ(Rows(), expectedRows_[kB]);
    EXPECT_FALSE(probe_.folderInsideItem);
    EXPECT_FALSE(sawItemLoad);
    EXPECT_TRUE(grid->isEnabled());
}

TEST_F(FolderSelectionTest, RowsClickedWhileTheListFillsAreLoadedAfterIt) {
    enum Then { kNothing, kRequestB, kStop };
    struct Case {
        const char* what;
        Then then;  // what the user does after the click, while the list still fills
        bool itemLoaded;
    };
    const Case cases[] = {
        {"the list completes: the item is loaded after it", kNothing, true},
        {"another folder: the clicked row's list goes, its item is not loaded", kRequestB, false},
        {"stop: the list keeps the rows read so far, the item is loaded", kStop, true},
    };
    frame_.OnFolderSelected(a_);
    ASSERT_TRUE(Settle());
    ASSERT_GE(Rows(), 1u);
    CItemGridWidget* grid = frame_.ListView()->Grid();
    const qint64 firstKey = grid->RowCells(0).cells[kGridKey].value;
    std::vector<qint64> served;
    QObject::connect(&frame_, &CMainFrame::ItemRequested, [&](int, qint64 key) {
        served.push_back(key);
        EXPECT_FALSE(frame_.IsFolderLoadRunning());
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        served.clear();
        loads_.clear();
        int rowsWhenClicked = 0;
        probe_.duringFolderLoad = [&] {
            // The first row is shown as soon as it is read; the list goes on filling.
            const QRect first = grid->RowRect(0);
            if (first.isEmpty()) return false;
            rowsWhenClicked = grid->GetRowCount();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
            if (c.then == kRequestB) frame_.OnFolderSelected(b_);
            if (c.then == kStop) frame_.OnStopRequest();
            return true;
        };
        frame_.OnFolderSelected(a_);
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(probe_.duringFolderLoad);
        EXPECT_LT(rowsWhenClicked, int(expectedRows_[kA]));
        EXPECT_EQ(served, c.itemLoaded ? std::vector<qint64>{firstKey} : std::vector<qint64>{});
        EXPECT_FALSE(probe_.folderInsideItem);
        const TreeItem shown = c.then == kRequestB ? b_ : a_;
        EXPECT_EQ(loads_.back(), shown);
        if (c.then != kStop) {
            EXPECT_EQ(Rows(), expectedRows_[shown == a_ ? kA : kB]);
        }
        EXPECT_TRUE(grid->isEnabled());
        EXPECT_FALSE(frame_.IsBusy());
    }
}

// The file-version dialog decides page size and revision; only the pair that matches the file
// reads the file's tree. Advanced setting 1 shows the dialog although the header is readable.
TEST(FileVersionDialogTest, ChoicesGiveTheirPageSizeAndRevision) {
    const TzGuard tz("UTC");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Sample {
        const char* name;
        int matchingChoice;
    };
    const Sample samples[] = {{"exchange2003", 1}, {"exchange2007", 2}};
    const std::pair<int64_t, int32_t> pairs[] = {{4096, 9}, {8192, 12}, {32768, 17}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const SampleDatabase db = WriteSampleDatabase(sample.name, dir.path().toStdString());
        const std::string store = dir.path().toStdString() + "/store-view";
        const StoreView expected =
            ReadStoreView(db, db.info.pageSize, db.info.formatRevision, u"", store);
        ASSERT_EQ(db.info.pageSize, pairs[sample.matchingChoice - 1].first);
        ASSERT_EQ(db.info.formatRevision, pairs[sample.matchingChoice - 1].second);
        // Revision 0 reads tagged columns in the form of revisions below 3: the names go wrong.
        EXPECT_NE(ReadStoreView(db, db.info.pageSize, 0, u"", store).tree, expected.tree);

        ClearAllSettings();
        OpenAppSettings()->setValue("CTesselAdvanceSettingDlg1/Check1", 1);
        for (int choice = 1; choice <= 3; ++choice) {
            SCOPED_TRACE(choice);
            ScopedMessageBoxes boxes;
            CMainFrame frame;
            ModalScript script;
            OpenInFrame(frame, db, dir.path() + "/work", choice, &script);
            EXPECT_TRUE(script.unexpected.isEmpty());
            const std::string shown = DumpWidgetTree(*frame.FolderView()->Tree());
            if (choice == sample.matchingChoice) {
                EXPECT_EQ(shown, expected.tree);
                EXPECT_TRUE(boxes.texts.isEmpty());
            } else {
                EXPECT_NE(shown, expected.tree);
            }
            if (frame.Reader() != nullptr) {
                EXPECT_EQ(frame.Reader()->pageSize, pairs[choice - 1].first);
                EXPECT_EQ(frame.Reader()->formatRevision, pairs[choice - 1].second);
            } else {
                EXPECT_EQ(boxes.texts, QStringList{"The EDB file is severely damaged."});
                EXPECT_EQ(frame.FolderView()->Tree()->topLevelItemCount(), 0);
            }
            EXPECT_TRUE(frame.FolderView()->Tree()->isEnabled());
        }
    }
}

TEST(FileVersionDialogTest, UnreadableHeaderAsksAndCancelOpensNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString junk = dir.path() + "/junk.edb";
    ASSERT_TRUE(WriteTestFile(junk, QByteArray(64 * 1024, 'x')));
    const SampleDatabase db = WriteSampleDatabase("exchange2007", dir.path().toStdString());
    ClearAllSettings();

    struct Case {
        const char* what;
        QString path;
        bool ask;
        int answer;  // the dialog's choice, 0 cancels; -1: no dialog expected
        int32_t pageSize, revision;
    };
    const Case cases[] = {
        {"readable header", QString::fromStdString(db.edb), false, -1, 8192, 12},
        {"readable header, asked anyway", QString::fromStdString(db.edb), true, 3, 32768, 17},
        {"not a database", junk, false, 1, 4096, 9},
        {"missing file", dir.path() + "/none.edb", false, 2, 8192, 12},
        {"cancelled", junk, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript script;
        if (c.answer >= 0) {
            script.Then<CEdbVersionDlg>([&c](CEdbVersionDlg* dialog) {
                if (c.answer == 0) {
                    dialog->reject();
                    return;
                }
                dialog->Option(c.answer)->setChecked(true);
                dialog->accept();
            });
        }
        int32_t revision = -1;
        EXPECT_EQ(DetectDatabasePageSize(c.path, c.ask, &revision), c.pageSize);
        EXPECT_EQ(revision, c.revision);
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(script.unexpected.isEmpty());
    }

    // Cancelled while opening: the tree holds only the database item, and no reader is made.
    CMainFrame frame;
    ModalScript script;
    script.Then<CEdbVersionDlg>([](CEdbVersionDlg* dialog) { dialog->reject(); });
    ScopedMessageBoxes boxes;
    frame.BeginWork();
    frame.OpenAndScanDatabase(junk, "", dir.path() + "/");
    frame.EndWork();
    EXPECT_EQ(frame.Reader(), nullptr);
    ASSERT_EQ(frame.FolderView()->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(frame.FolderView()->Tree()->topLevelItem(0)->text(0), junk);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(frame.FolderView()->Tree()->isEnabled());
    EXPECT_TRUE(frame.PreviewView()->GetHostDialog()->RichEdit()->toPlainText().isEmpty());
}

}  // namespace
