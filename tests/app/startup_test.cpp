// Start-up: defaults without settings, the look written back, the advanced settings read, the
// single-instance guard and the deferred start of the source selection.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QScreen>

#include "app/application_look.h"
#include "app/dialogs/select_source_dlg.h"
#include "app/main_frame.h"
#include "app/vantor_app.h"
#include "tests/app/app_test_support.h"
#include "tests/app/modal_script.h"

namespace {

// Settings are cleared before and after each test, so none of them sees a look, a lock setting or
// a recent file left by another.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearAllSettings(); }
    void TearDown() override { ClearAllSettings(); }
};

TEST_F(StartupTest, FirstStartUsesDefaultsAndWritesTheLookBack) {
    EXPECT_FALSE(OpenAppSettings()->contains("Settings/ApplicationLook"));
    CMainFrame frame;
    // With nothing stored, the frame uses the look value 32838 and writes it back to the settings.
    EXPECT_EQ(frame.Look(), 32838);
    EXPECT_EQ(CurrentLookName(), "Office 2007");
    EXPECT_TRUE(frame.MainToolBar()->HasBannerBackground());
    // Every advanced setting, 1 to 6, is false when nothing is stored.
    for (int n = 1; n <= 6; ++n) EXPECT_FALSE(frame.AdvancedSetting(n)) << n;
    EXPECT_EQ(OpenAppSettings()->value("Settings/ApplicationLook").toInt(), 32838);
    // The settings live under the organization and application names.
    EXPECT_TRUE(OpenAppSettings()->fileName().endsWith("Vantorview last14rw/Vantorview.conf"))
        << OpenAppSettings()->fileName().toStdString();
}

TEST_F(StartupTest, StoredLooksAreAppliedAndWrittenBackUnchanged) {
    struct Case {
        int stored;
        QString lookName;  // empty: the current look stays
        bool banner;
    };
    // A known look is set first, so the case with an unknown stored value has a known look to
    // keep.
    ApplyLookStyle(32838);
    const Case cases[] = {{32836, "Windows XP", false},
                          {32841, "Office 2007", true},
                          {12345, "", false},
                          {32833, "Office 2000", false}};
    // Cases run in turn on one shared current look, so each compares against the look the case
    // before it left.
    for (const Case& c : cases) {
        const QString before = CurrentLookName();
        OpenAppSettings()->setValue("Settings/ApplicationLook", c.stored);
        CMainFrame frame;
        EXPECT_EQ(frame.Look(), c.stored);
        EXPECT_EQ(CurrentLookName(), c.lookName.isEmpty() ? before : c.lookName) << c.stored;
        EXPECT_EQ(frame.MainToolBar()->HasBannerBackground(), c.banner) << c.stored;
        // Even the unknown value 12345 is written back as stored.
        EXPECT_EQ(OpenAppSettings()->value("Settings/ApplicationLook").toInt(), c.stored);
    }
}

TEST_F(StartupTest, AdvancedSettingsAreReadFromTheirOwnGroupsOnly) {
    auto settings = OpenAppSettings();
    settings->setValue("CTesselAdvanceSettingDlg2/Check2", 1);
    settings->setValue("CTesselAdvanceSettingDlg5/Check5", 7);
    settings->setValue("CTesselAdvanceSettingDlg6/Check6", 0);
    settings->setValue("CTesselAdvanceSettingDlg1/Check3", 1);  // wrong key: ignored
    settings->sync();
    CMainFrame frame;
    // Check5 stored as 7 reads as true, so any nonzero value counts; Check3 sits in group 1 and is
    // not read, so setting 3 stays false.
    const bool expected[] = {false, true, false, false, true, false};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(frame.AdvancedSetting(n), expected[n - 1]) << n;
    // The flags are only read.
    EXPECT_EQ(OpenAppSettings()->value("CTesselAdvanceSettingDlg6/Check6").toInt(), 0);
    // Reading a flag that is missing does not create its key.
    EXPECT_FALSE(OpenAppSettings()->contains("CTesselAdvanceSettingDlg3/Check3"));
}

TEST_F(StartupTest, SecondInstanceIsRefusedAndTheFirstKeepsItsLock) {
    InstanceMutex first = CreateInstanceMutex();
    ASSERT_FALSE(first.alreadyExists);
    ASSERT_TRUE(first.lock->isLocked());

    ScopedMessageBoxes boxes;
    {
        // The second app gets its own mutex object, which sees the first one's lock; leaving the
        // block destroys it before the first lock is checked again.
        CVantorExchengeMigrationApp second(CreateInstanceMutex());
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(second.MainFrame(), nullptr);
    }
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], "Another instance of program is running");
    // The refusal offers only an Ok button.
    EXPECT_EQ(boxes.offered[0], QMessageBox::Ok);
    EXPECT_TRUE(first.lock->isLocked());

    // Once the first instance has gone, a new one starts.
    first.lock->unlock();
    InstanceMutex third = CreateInstanceMutex();
    EXPECT_FALSE(third.alreadyExists);
}

TEST_F(StartupTest, StartShowsTheFrameMaximizedAndPostsTheSourceSelection) {
    ScopedMessageBoxes boxes;
    CVantorExchengeMigrationApp app(CreateInstanceMutex());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    // The selection runs only once events are dispatched (and the frame has its maximised
    // geometry); a busy frame refuses it, which makes the posted call visible.
    frame->BeginWork();
    EXPECT_TRUE(boxes.texts.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.isEmpty(); }));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], "Please stop the current process.");
    // Work is ended before ExitInstance, which is expected to return 0.
    frame->EndWork();
    EXPECT_EQ(app.ExitInstance(), 0);
}

// The source selection opens at once, while the window system may not yet have given the frame its
// maximised geometry: the dialog is centred on the frame as it is once maximised.
TEST_F(StartupTest, TheFirstSourceDialogIsCentredOnTheMaximisedFrame) {
    ScopedMessageBoxes boxes;
    CVantorExchengeMigrationApp app(CreateInstanceMutex());
    QRect dialogRect;
    ModalScript script;
    script.Then<CSelectSourceDlg>([&](CSelectSourceDlg* dialog) {
        dialogRect = dialog->frameGeometry();
        dialog->reject();
    });
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(WaitFor([&] { return script.Done(); }));
    // The maximised frame is expected to fill the screen's available geometry; the wait makes sure
    // the centre is compared after that geometry arrives.
    const QRect maximised = frame->screen()->availableGeometry();
    ASSERT_TRUE(WaitFor([&] { return frame->frameGeometry() == maximised; }));
    const QPoint offset = dialogRect.center() - frame->frameGeometry().center();
    // A tolerance of 2 allows for integer centres; an offset of (1, 1), for instance, passes.
    EXPECT_LE(offset.manhattanLength(), 2)
        << "dialog centre " << dialogRect.center().x() << "," << dialogRect.center().y()
        << ", frame centre " << frame->frameGeometry().center().x() << ","
        << frame->frameGeometry().center().y();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(StartupTest, FileArgumentIsOpenedAsTheDocumentAndRemembered) {
    ScopedMessageBoxes boxes;
    // A file in the build folder, which exists in any build, serves as the document.
    const QString path = QString(VANTOR_BINARY_DIR) + "/CMakeCache.txt";
    {
        CVantorExchengeMigrationApp app(CreateInstanceMutex());
        ASSERT_TRUE(app.InitInstance({path}));
    }
    // The opened file becomes the first entry of the recent-file list.
    EXPECT_EQ(OpenAppSettings()->value("Recent File List/File1").toString(), path);
    {
        CVantorExchengeMigrationApp app(CreateInstanceMutex());
        EXPECT_FALSE(app.InitInstance({"/nonexistent/file.edb"}));
    }
    // Boxes from both apps are gathered, and only the failed open produced one.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], "Failed to open document.");
}

}  // namespace
