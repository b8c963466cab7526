// End to end, for each sample database: the application starts, the source dialog is answered
// as a user answers it (Browse, Ok), the notice is accepted, and the window then shows the tree
// the store reads from the same file; a folder click lists the store's rows and an item click
// puts the row's header into the preview. Each step leaves a screenshot.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/dialogs/information_dlg.h"
#include "app/dialogs/select_source_dlg.h"
#include "app/grid/list_view.h"
#include "app/main_frame.h"
#include "app/preview/preview_view.h"
#include "app/tree/folder_view.h"
#include "app/vantor_app.h"
#include "tests/app/app_test_support.h"
#include "tests/app/browser_test_support.h"
#include "tests/app/modal_script.h"
#include "tests/app/sample_database.h"
#include "tests/support/tz_guard.h"

namespace {

struct EndToEndCase {
    const char* what;        // the sample's name
    const char16_t* folder;  // the folder clicked, below the database item
    const char* bodyText;    // text of the first item's body as the preview shows it, or null
};

const EndToEndCase kSamples[] = {
    {"exchange2003", u"Alice Example/Inbox", "Please find the report attached."},
    {"exchange2007", u"Alice Example/Inbox", "Please find the report attached."},
    {"exchange2013", u"Alice Example/Bulk", "One of the 1,200 messages that fill this folder"},
    {"public2013", u"Public Folder/IPM_SUBTREE/Announcements", nullptr},
};

void Shoot(QWidget* widget, const std::string& name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->grab().save(ScreenshotDir() + "/" + QString::fromStdString(name) + ".png"))
        << name;
}

TEST(OpenDatabaseEndToEnd, EachSampleOpensFromTheSourceDialogAndShowsWhatTheStoreReads) {
    const TzGuard tz("UTC");
    for (const EndToEndCase& sample : kSamples) {
        SCOPED_TRACE(sample.what);
        const std::string name = sample.what;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const SampleDatabase db = WriteSampleDatabase(name, dir.path().toStdString());
        const StoreView expected =
            ReadStoreView(db, db.info.pageSize, db.info.formatRevision, sample.folder,
                          dir.path().toStdString() + "/store-view");
        ASSERT_FALSE(expected.rows.empty());

        ClearAllSettings();
        ScopedMessageBoxes boxes;
        ScopedFileChooser chooser;
        chooser.answers = {QString::fromStdString(db.edb)};
        CVantorExchengeMigrationApp app(CreateInstanceMutex());
        ModalScript script;
        script
            .Then<CSelectSourceDlg>([&](CSelectSourceDlg* dialog) {
                dialog->BrowseEdbButton()->click();
                EXPECT_EQ(dialog->EdbCombo()->currentText().toStdString(), db.edb);
                // The streaming file beside the database is found by Browse.
                EXPECT_EQ(dialog->StmCombo()->currentText().toStdString(), db.stm);
                Shoot(dialog, "open_" + name + "_1_source_dialog");
                dialog->OkButton()->click();
            })
            .Then<CInformationDlg>([&](CInformationDlg* notice) {
                Shoot(app.MainFrame(), "open_" + name + "_2_scanned");
                notice->accept();
            });
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        ASSERT_TRUE(WaitFor([&] { return script.Done() && !frame->IsBusy(); }, 60000));
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(",").toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
        ASSERT_NE(frame->Reader(), nullptr);
        EXPECT_EQ(frame->DatabasePath().toStdString(), db.edb);
        EXPECT_EQ(frame->StreamPath().toStdString(), db.stm);

        // The tree is the store's tree, and the panes are usable again.
        CFolderTreeControl* tree = frame->FolderView()->Tree();
        EXPECT_EQ(DumpWidgetTree(*tree), expected.tree);
        EXPECT_TRUE(tree->isEnabled());
        EXPECT_TRUE(frame->ListView()->Grid()->isEnabled());
        EXPECT_FALSE(frame->ProgressDialog()->isVisible());

        // A click on the folder's label lists the store's rows.
        const TreeItem root = tree->HandleOf(tree->topLevelItem(0));
        // The root's label, the database's path, is measured once the tree is drawn: the column
        // holds it whole and the scroll bar reaches its end.
        const int labelEnd = tree->LabelRect(root).right() + tree->horizontalScrollBar()->value();
        EXPECT_GE(tree->header()->sectionSize(0), labelEnd);
        EXPECT_GE(tree->horizontalScrollBar()->maximum() + tree->viewport()->width(), labelEnd);
        const TreeItem folder = FindTreePath(*tree, root, sample.folder);
        ASSERT_NE(folder, 0u);
        tree->scrollToItem(tree->ItemOf(folder));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(folder).center());
        CItemGridWidget* grid = frame->ListView()->Grid();
        ASSERT_TRUE(WaitFor(
            [&] { return !frame->IsBusy() && grid->GetRowCount() == int(expected.rows.size()); }));
        EXPECT_EQ(WidgetRows(*grid), expected.rows);
        EXPECT_EQ(frame->ListedItemCount(), int(expected.rows.size()));
        Shoot(frame, "open_" + name + "_3_folder");

        // A click on the first row puts its header into the preview.
        const GridRow first = grid->RowCells(0);
        CTesselMailPreviewView* preview = frame->PreviewView();
        CPreviewHostDlg& host = *preview->GetHostDialog();
        // The body's page is read once it has loaded: a text asked for while the page changes
        // may never be answered.
        bool bodyLoaded = false;
        QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished,
                         [&](bool ok) { bodyLoaded = bodyLoaded || ok; });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->RowRect(0).center());
        ASSERT_TRUE(WaitFor([&] { return !frame->IsBusy(); }));
        EXPECT_EQ(preview->SubjectText().toStdU16String(), first.cells[kGridSubject].text);
        EXPECT_EQ(preview->FromText().toStdU16String(), first.cells[kGridFrom].text);
        EXPECT_EQ(preview->DateText().toStdU16String(), first.cells[kGridDate].text);
        EXPECT_EQ(preview->ItemType(), first.cells[kGridType].image);
        EXPECT_TRUE(grid->isEnabled());
        if (sample.bodyText != nullptr) {
            // The body comes from the item's own files once the browser has loaded them.
            ASSERT_TRUE(WaitFor([&] { return bodyLoaded; }, kBrowserWaitMs));
            const QString text = PageText(host);
            EXPECT_TRUE(text.contains(sample.bodyText)) << text.toStdString();
        }
        Shoot(frame, "open_" + name + "_4_item");
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}

// The web view is made once the window has been drawn, while the user chooses a database: it
// waits hidden behind the text control until the first item is selected, and that item's body is
// shown in it, not in a view made then.
TEST(OpenDatabaseEndToEnd, TheWebViewWaitsHiddenForTheFirstBodyAndShowsIt) {
    const TzGuard tz("UTC");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SampleDatabase db = WriteSampleDatabase("exchange2003", dir.path().toStdString());
    ClearAllSettings();
    ScopedMessageBoxes boxes;
    ScopedFileChooser chooser;
    chooser.answers = {QString::fromStdString(db.edb)};
    CVantorExchengeMigrationApp app(CreateInstanceMutex());
    ModalScript script;
    script
        .Then<CSelectSourceDlg>([](CSelectSourceDlg* dialog) {
            dialog->BrowseEdbButton()->click();
            dialog->OkButton()->click();
        })
        .Then<CInformationDlg>([](CInformationDlg* notice) { notice->accept(); });
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !frame->IsBusy(); }, 60000));
    ASSERT_NE(frame->Reader(), nullptr);

    CPreviewHostDlg& host = *frame->PreviewView()->GetHostDialog();
    QWebEngineView* const view = host.Browser();
    ASSERT_NE(view, nullptr);
    QWebEnginePage* const page = view->page();
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(host.IsRichEditVisible());

    CFolderTreeControl* tree = frame->FolderView()->Tree();
    const TreeItem folder =
        FindTreePath(*tree, tree->HandleOf(tree->topLevelItem(0)), u"Alice Example/Inbox");
    ASSERT_NE(folder, 0u);
    frame->OnFolderSelected(folder);
    CItemGridWidget* grid = frame->ListView()->Grid();
    ASSERT_TRUE(WaitFor([&] { return !frame->IsBusy() && grid->GetRowCount() > 0; }));
    EXPECT_EQ(host.Browser(), view);
    EXPECT_TRUE(view->isHidden());

    bool bodyLoaded = false;
    QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished,
                     [&](bool ok) { bodyLoaded = bodyLoaded || ok; });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->RowRect(0).center());
    ASSERT_TRUE(WaitFor([&] { return !frame->IsBusy() && bodyLoaded; }, kBrowserWaitMs));
    EXPECT_EQ(host.Browser(), view);
    EXPECT_EQ(view->page(), page);
    EXPECT_TRUE(host.IsBrowserVisible());
    // A load that finished may be the text body's, replaced by the archive's that follows it.
    QString text;
    EXPECT_TRUE(WaitFor(
        [&] {
            text = PageText(host);
            return text.contains("Please find the report attached.");
        },
        kBrowserWaitMs))
        << text.toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
