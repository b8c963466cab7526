// The source selection dialog: its checks in their order with their messages (files that are
// missing, folders, FIFOs, locked, or the open database under another name), the numbered private
// work folder, Browse with the streaming-file lookup, Enter and Escape, and the histories written
// only by Ok.
#include "app/dialogs/select_source_dlg.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <functional>

#include "app/dialogs/search_edb_dlg.h"
#include "platform/raw_file.h"
#include "platform/temp_folders.h"
#include "tests/app/app_test_support.h"
#include "tests/app/modal_script.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

// The text every open failure is expected to show, compared exactly with its odd spacing: a
// missing streaming file, a database that is a folder, a FIFO, or a file locked through another
// descriptor.
const char kUnableToOpen[] = "Unable to open file , Please be sure that its not shared";

// Each test gets cleared settings and its own fresh temporary folder; Make, MakeFolder and Path
// all build names under root_.
class SelectSourceDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Histories left by an earlier test would otherwise fill the combos and the settings that
        // later tests read.
        ClearAllSettings();
        // The checks look for the letters EDB and STM anywhere in a path: the test folder (named
        // with digits only) must hold neither, so neither may the temporary folder it is made in.
        root_ = QString::fromStdString(tmp_.Path());
        ASSERT_FALSE(root_.toUpper().contains("EDB") || root_.toUpper().contains("STM"))
            << "TMPDIR must not hold the letters EDB or STM: " << tmp_.Path();
    }
    // Writes one byte "x" by default, making missing parent folders first; a failed write is
    // reported but does not stop the test, and the full path is returned.
    QString Make(const QString& name, const QByteArray& data = "x") {
        const QString path = root_ + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(WriteTestFile(path, data)) << path.toStdString();
        return path;
    }
    // Returns the path without a trailing slash; callers add one where the dialog expects a folder
    // ending in "/".
    QString MakeFolder(const QString& name) {
        const QString path = root_ + "/" + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Only builds the name and creates nothing, for paths that must not exist or that system calls
    // make.
    QString Path(const QString& name) const { return root_ + "/" + name; }

    // tmp_ owns the folder for the whole test, so every file made under root_ lives until the
    // fixture is destroyed.
    FreshTmpdir tmp_;
    QString root_;
};

// Each case fills the three fields and calls OnOk directly, so no modal loop runs; it then expects
// either acceptance with the paths handed back unchanged, or exactly one message and no
// acceptance.
TEST_F(SelectSourceDlgTest, ChecksRunInTheirOrderWithTheirMessages) {
    const QString edb = Make("mail.edb");
    const QString stm = Make("mail.stm");
    const QString open = Make("Open.edb");
    const QString openStm = Make("open.stm");
    // Both links name the same file as Open.edb, and the cases below expect them to pass as the
    // open database, which is locked and would otherwise fail to open.
    ASSERT_EQ(::symlink(open.toLocal8Bit().constData(), Path("link.edb").toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::link(open.toLocal8Bit().constData(), Path("hard.edb").toLocal8Bit().constData()),
              0);
    // The open database is held as the reader holds it: opened with the exclusive lock.
    CRawFile openDatabase;
    // Held until the end of the test, so every case sees Open.edb and open.stm locked.
    ASSERT_TRUE(openDatabase.Open(open.toStdString()));
    CRawFile openStream;
    ASSERT_TRUE(openStream.Open(openStm.toStdString()));
    // A file differing only in letter case from the open one is another file, here held by
    // another descriptor.
    const QString otherCase = Make("OPEN.edb");
    // The nonblocking exclusive lock must succeed here, so that the case naming OPEN.edb finds it
    // held and expects kUnableToOpen.
    const int holder = ::open(otherCase.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    // The name contains edb, so it passes the name check and is stopped only by the open check.
    ASSERT_EQ(::mkfifo(Path("pipe.edb").toLocal8Bit().constData(), 0600), 0);
    MakeFolder("folder.edb");
    // The folder name holds the letters EDB, which the "edb in a folder name" case expects to be
    // enough.
    Make("edb files/mail.dat");
    Make("mail.dat");
    Make("notes.txt");
    MakeFolder("logs");

    // An empty log means no log folder; a null message means the dialog is expected to accept.
    struct Case {
        const char* what;
        QString edb, stm, log;
        const char* message;  // nullptr: the dialog ends with Ok
    };
    // The order shows the order of the checks: in "missing log folder comes first" the database is
    // empty too, yet the log message is the one shown, and in "missing streaming file" the
    // database is valid, so only the open check fails.
    const Case cases[] = {
        {"all valid", edb, stm, "", nullptr},
        {"log folder given", edb, stm, Path("logs"), nullptr},
        {"missing log folder comes first", "", "", Path("nologs"),
         "Please provide a valid path for log files"},
        {"empty database", "", stm, "", "Please provide a valid path for EDB file"},
        {"missing database", Path("none.edb"), "", "", "Please provide a valid path for EDB file"},
        {"no edb in the path", Path("mail.dat"), "", "", "Please provide a valid EDB file path"},
        {"edb in a folder name", Path("edb files/mail.dat"), "", "", nullptr},
        {"streaming file without stm", edb, Path("notes.txt"), "",
         "Please provide a valid STM file path"},
        {"missing streaming file", edb, Path("none.stm"), "", kUnableToOpen},
        {"log path is a file", edb, "", Path("notes.txt"), "Please provide a valid Log path"},
        {"database is a folder", Path("folder.edb"), "", "", kUnableToOpen},
        {"database is a FIFO", Path("pipe.edb"), "", "", kUnableToOpen},
        {"database held by another descriptor", otherCase, "", "", kUnableToOpen},
        {"the open database", open, openStm, "", nullptr},
        {"the open database through a symbolic link", Path("link.edb"), "", "", nullptr},
        {"the open database through a hard link", Path("hard.edb"), "", "", nullptr},
    };
    // Each case has a fresh dialog and a fresh message-box capture, so texts holds only the
    // messages of that case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageBoxes boxes;
        CSelectSourceDlg dialog;
        // Naming the locked files as already open lets the last three cases pass, directly or
        // through either link, while OPEN.edb still fails.
        dialog.SetOpenFiles(open, openStm);
        dialog.EdbCombo()->setEditText(c.edb);
        dialog.StmCombo()->setEditText(c.stm);
        dialog.LogCombo()->setEditText(c.log);
        dialog.OnOk();
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.GetEdbPath(), c.edb);
            EXPECT_EQ(dialog.GetStmPath(), c.stm);
            EXPECT_EQ(dialog.GetLogPath(), c.log);
        } else {
            // A single message means the checks stop at the first failure.
            EXPECT_EQ(boxes.texts, QStringList{c.message});
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // The fields stay as they were.
            EXPECT_EQ(dialog.EdbCombo()->currentText(), c.edb);
            EXPECT_EQ(dialog.StmCombo()->currentText(), c.stm);
        }
    }
    ::close(holder);
}

// The work folders are left in place between runs, so each run finds those of the runs before it.
TEST_F(SelectSourceDlgTest, TemporaryFolderChecksAndThePrivateNumberedWorkFolder) {
    const QString edb = Make("mail.edb");
    const QString temp = MakeFolder("temp") + "/";
    // Returns the work folder only when the dialog accepts, otherwise an empty string; prepare may
    // be null, and it runs after the two fields are filled.
    auto runOk = [&](const std::function<void(CSelectSourceDlg&)>& prepare, QStringList* texts) {
        ScopedMessageBoxes boxes;
        CSelectSourceDlg dialog;
        dialog.EdbCombo()->setEditText(edb);
        dialog.TempCombo()->setEditText(temp);
        if (prepare) prepare(dialog);
        dialog.OnOk();
        *texts = boxes.texts;
        return dialog.result() == QDialog::Accepted ? dialog.GetTempFolder() : QString();
    };
    QStringList texts;

    // The work folders: TempBkp, then ((0)), ((1)) inside it, each private to the user.
    struct Numbered {
        const char* what;
        QString expected;
    };
    // First run: no TempBkp, so TempBkp/ itself is used; second run: it exists, so ((0)) is made
    // inside it; third run: ((0)) exists too, so ((1)) is made.
    const Numbered numbered[] = {
        {"first", temp + "TempBkp/"},
        {"TempBkp exists", temp + "TempBkp/((0))/"},
        {"((0)) exists", temp + "TempBkp/((1))/"},
    };
    for (const Numbered& n : numbered) {
        SCOPED_TRACE(n.what);
        const QString work = runOk(nullptr, &texts);
        EXPECT_EQ(work, n.expected);
        EXPECT_TRUE(texts.isEmpty());
        // lstat rather than stat, so a symbolic link would fail S_ISDIR; masking with 0777 must
        // leave exactly 0700.
        struct stat info {};
        ASSERT_EQ(::lstat(work.toLocal8Bit().constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }

    struct Failing {
        const char* what;
        std::function<void(CSelectSourceDlg&)> prepare;
        const char* message;
    };
    // Each prepare overrides the temporary folder set by runOk, or builds the obstacle inside a
    // folder of its own.
    const Failing failing[] = {
        {"missing temporary folder",
         [&](CSelectSourceDlg& d) { d.TempCombo()->setEditText(Path("notemp")); },
         "Please provide a valid path for temporary folder"},
        {"empty temporary folder", [&](CSelectSourceDlg& d) { d.TempCombo()->setEditText(""); },
         "Please provide a valid path for temporary folder"},
        {"temporary folder is a file",
         [&](CSelectSourceDlg& d) { d.TempCombo()->setEditText(edb); },
         "Please provide a valid Temp path"},
        {"TempBkp is a link to another folder",
         [&](CSelectSourceDlg& d) {
             // A failing ASSERT inside the lambda returns only from the lambda, not from the test.
             const QString other = MakeFolder("elsewhere");
             d.TempCombo()->setEditText(MakeFolder("linked") + "/");
             ASSERT_EQ(::symlink(other.toLocal8Bit().constData(),
                                 Path("linked/TempBkp").toLocal8Bit().constData()),
                       0);
         },
         "Please provide a valid path for temporary folder"},
        {"TempBkp is a file",
         [&](CSelectSourceDlg& d) {
             // The folder is given without a trailing slash, and a plain file then takes the
             // TempBkp name.
             d.TempCombo()->setEditText(MakeFolder("filed"));
             Make("filed/TempBkp");
         },
         "Please provide a valid path for temporary folder"},
    };
    for (const Failing& f : failing) {
        SCOPED_TRACE(f.what);
        EXPECT_TRUE(runOk(f.prepare, &texts).isEmpty());
        EXPECT_EQ(texts, QStringList{f.message});
    }
    // The link's target got no numbered folder, so the dialog did not follow TempBkp through the
    // link.
    EXPECT_FALSE(QFileInfo::exists(Path("elsewhere/((0))")));
}

// The file chooser is scripted: it records each filter it is shown and hands back the next answer,
// and with answers used up it behaves as cancelled.
TEST_F(SelectSourceDlgTest, BrowseFillsTheDatabaseItsFolderAndTheFirstStreamingFile) {
    const QString edb = Make("db/priv1.edb");
    Make("db/b.stm");
    Make("db/a.STM");
    // The folder 0.stm would come first by name, so a.STM being chosen shows that folders are
    // skipped.
    MakeFolder("db/0.stm");  // a folder is no streaming file
    const QString lonely = Make("lonely/x.edb");
    // The C++ escape makes a name with one literal backslash, a\b.edb.
    const QString backslash = Make("odd/a\\b.edb");
    Make("odd/c.stm");

    ScopedFileChooser chooser;
    CSelectSourceDlg dialog;
    chooser.answers = {edb};
    dialog.BrowseEdbButton()->click();
    EXPECT_EQ(chooser.filters, QStringList{"EDB File(*.EDB *.edb)"});
    EXPECT_EQ(dialog.EdbCombo()->currentText(), edb);
    // The log folder becomes the database's folder, with no trailing slash.
    EXPECT_EQ(dialog.LogCombo()->currentText(), Path("db"));
    // a.STM comes before b.stm by name and is accepted although its extension is in capitals.
    EXPECT_EQ(dialog.StmCombo()->currentText(), Path("db/a.STM"));

    // A cancelled chooser or search changes nothing.
    dialog.BrowseEdbButton()->click();
    dialog.BrowseStmButton()->click();
    ModalScript script;
    // The search dialog is rejected as soon as it opens, and Done confirms that this step ran.
    script.Then<CSearchEdbDlg>([](CSearchEdbDlg* search) { search->reject(); });
    dialog.SearchButton()->click();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(dialog.EdbCombo()->currentText(), edb);
    EXPECT_EQ(dialog.StmCombo()->currentText(), Path("db/a.STM"));
    // The last recorded filter comes from the streaming-file Browse, the chooser that was
    // cancelled there.
    EXPECT_EQ(chooser.filters.last(), "Stm File(*.stm *.STM)");

    // A folder without a streaming file clears an earlier choice.
    chooser.answers = {lonely};
    dialog.BrowseEdbButton()->click();
    EXPECT_EQ(dialog.LogCombo()->currentText(), Path("lonely"));
    EXPECT_EQ(dialog.StmCombo()->currentText(), "");

    // A backslash is part of a file name, never a separator.
    chooser.answers = {backslash};
    dialog.BrowseEdbButton()->click();
    // With the backslash kept inside the name, the folder is odd, where c.stm is found.
    EXPECT_EQ(dialog.LogCombo()->currentText(), Path("odd"));
    EXPECT_EQ(dialog.StmCombo()->currentText(), Path("odd/c.stm"));

    // A database at the root: the log folder is "/".
    chooser.answers = {"/x.edb"};
    dialog.BrowseEdbButton()->click();
    EXPECT_EQ(dialog.LogCombo()->currentText(), "/");

    // The streaming-file chooser sets only its own row.
    chooser.answers = {Path("db/b.stm")};
    dialog.BrowseStmButton()->click();
    EXPECT_EQ(dialog.StmCombo()->currentText(), Path("db/b.stm"));
    // The database field still holds the value from the step before.
    EXPECT_EQ(dialog.EdbCombo()->currentText(), "/x.edb");
}

// An Exchange 2000/2003 data folder holds priv1.edb with priv1.stm and pub1.edb with pub1.stm: a
// database is paired with the streaming file of its own base name, letter case aside, and with the
// first of the folder only when none has that name.
TEST_F(SelectSourceDlgTest, BrowseAndSearchPairTheDatabaseWithItsOwnStreamingFile) {
    struct Case {
        const char* what;
        QStringList files;   // made in a folder of their own
        QString chosen;      // the database chosen
        QString streamFile;  // the streaming file filled in, empty for none
    };
    const Case cases[] = {
        {"public store after the private one",
         {"priv1.edb", "priv1.stm", "pub1.edb", "pub1.stm"},
         "pub1.edb",
         "pub1.stm"},
        {"private store before the public one",
         {"priv1.edb", "priv1.stm", "pub1.edb", "pub1.stm"},
         "priv1.edb",
         "priv1.stm"},
        {"names in other letter cases",
         {"PUB1.EDB", "priv1.STM", "Pub1.Stm"},
         "PUB1.EDB",
         "Pub1.Stm"},
        {"a name with dots",
         {"my.store.edb", "my.stm", "my.store.stm", "store.stm"},
         "my.store.edb",
         "my.store.stm"},
        {"no streaming file of that name: the first",
         {"mail.edb", "b.stm", "a.STM"},
         "mail.edb",
         "a.STM"},
        {"a folder of that name is no streaming file",
         {"mail.edb", "z.stm", "mail.stm/"},
         "mail.edb",
         "z.stm"},
        {"no streaming file", {"mail.edb"}, "mail.edb", ""},
    };
    // Each case gets its own folder, pair0, pair1 and so on, so the files of one case never meet
    // those of another.
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = "pair" + QString::number(folder++);
        for (const QString& file : c.files) {
            // A trailing slash in the list marks a folder to create instead of a file.
            if (file.endsWith('/')) {
                MakeFolder(dir + "/" + file);
            } else {
                Make(dir + "/" + file);
            }
        }
        // Compared as std::string so that a failure prints the paths.
        const std::string expected =
            c.streamFile.isEmpty() ? "" : Path(dir + "/" + c.streamFile).toStdString();

        // Browse.
        ScopedFileChooser chooser;
        CSelectSourceDlg dialog;
        // Only one answer is queued for each case's fresh chooser and dialog.
        chooser.answers = {Path(dir + "/" + c.chosen)};
        dialog.BrowseEdbButton()->click();
        EXPECT_EQ(dialog.StmCombo()->currentText().toStdString(), expected);

        // Search, from the folder's own search.
        CSelectSourceDlg searched;
        ModalScript script;
        // The search runs on the case's folder, and the row ending in "/" plus the chosen name is
        // selected alone; the slash keeps "store.edb" from matching "my.store.edb".
        script.Then<CSearchEdbDlg>([&](CSearchEdbDlg* search) {
            search->SetRefreshInterval(0);
            search->PathEdit()->setText(Path(dir));
            search->OnSearch();
            const QAbstractItemModel& rows = search->Results();
            for (int row = 0; row < rows.rowCount(); ++row) {
                if (rows.index(row, 0).data().toString().endsWith("/" + c.chosen)) {
                    search->ResultList()->selectionModel()->select(
                        rows.index(row, 0),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
            }
            search->OkButton()->click();
        });
        searched.SearchButton()->click();
        EXPECT_TRUE(script.Done());
        // Picking through the search fills the database and streaming-file fields just as Browse
        // does.
        EXPECT_EQ(searched.EdbCombo()->currentText(), Path(dir + "/" + c.chosen));
        EXPECT_EQ(searched.StmCombo()->currentText().toStdString(), expected);
    }
}

TEST_F(SelectSourceDlgTest, EnterAndEscapeDoNothingAndOnlyOkWritesTheHistories) {
    const QString edb = Make("mail.edb");
    ScopedMessageBoxes boxes;
    ModalScript script;
    // Three dialogs are run with exec in turn below, and each step of the script handles one of
    // them while it is modal.
    script
        .Then<CSelectSourceDlg>([&](CSelectSourceDlg* dialog) {
            dialog->EdbCombo()->setEditText(edb);
            // Return, keypad Enter and Escape are sent to the line edit, to the Ok button and to
            // the dialog itself, nine key presses in all.
            for (QWidget* target :
                 {static_cast<QWidget*>(dialog->EdbCombo()->lineEdit()),
                  static_cast<QWidget*>(dialog->OkButton()), static_cast<QWidget*>(dialog)}) {
                target->setFocus();
                QTest::keyClick(target, Qt::Key_Return);
                QTest::keyClick(target, Qt::Key_Enter);
                QTest::keyClick(target, Qt::Key_Escape);
            }
            // None of them closed the dialog or changed the field.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->EdbCombo()->currentText(), edb);
            dialog->CancelButton()->click();
        })
        .Then<CSelectSourceDlg>([&](CSelectSourceDlg* dialog) {
            // Cancel wrote nothing: the list is empty; every field starts empty but the
            // temporary folder.
            EXPECT_EQ(dialog->EdbCombo()->count(), 0);
            EXPECT_EQ(dialog->EdbCombo()->currentText(), "");
            // The temporary folder starts with the private temporary folder, while both its row
            // and the log row stay hidden.
            EXPECT_EQ(dialog->TempCombo()->currentText().toStdString(), GetPrivateTempFolder());
            EXPECT_FALSE(dialog->TempCombo()->isVisible());
            EXPECT_FALSE(dialog->LogCombo()->isVisible());
            dialog->EdbCombo()->setEditText(edb);
            dialog->OkButton()->click();
        })
        .Then<CSelectSourceDlg>([&](CSelectSourceDlg* dialog) {
            // Ok wrote the rows under their crossed-over names.
            EXPECT_EQ(dialog->EdbCombo()->count(), 1);
            EXPECT_EQ(dialog->EdbCombo()->itemText(0), edb);
            // The history holds the path, but the field starts empty.
            EXPECT_EQ(dialog->EdbCombo()->currentText(), "");
            dialog->CancelButton()->click();
        });
    // One result for each of the three dialogs; only the first two are checked.
    int results[3] = {};
    for (int& result : results) {
        CSelectSourceDlg dialog;
        result = dialog.exec();
    }
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.unexpected.isEmpty());
    EXPECT_EQ(results[0], QDialog::Rejected);
    EXPECT_EQ(results[1], QDialog::Accepted);
    // No message appeared, so the Ok in the second dialog passed every check.
    EXPECT_TRUE(boxes.texts.isEmpty());
    auto settings = OpenAppSettings();
    // The database path is stored under the Temp Path keys and the temporary folder under Edb
    // File0; with an empty log, only Log File is written and no Log File0.
    EXPECT_EQ(settings->value("Tessel Info 4/Temp Path0").toString(), edb);
    EXPECT_EQ(settings->value("Tessel Info 4/Temp Path").toString(), edb);
    EXPECT_EQ(settings->value("Tessel Info 1/Edb File0").toString().toStdString(),
              GetPrivateTempFolder());
    EXPECT_FALSE(settings->contains("Tessel Info 2/Log File0"));
    EXPECT_TRUE(settings->contains("Tessel Info 2/Log File"));
}

}  // namespace
