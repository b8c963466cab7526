// The dialog in which the user names the database to open: the Exchange database file and, for
// Exchange 2000/2003, its streaming file. It fills its rows from the path histories, offers a file
// chooser for each file and the database-file search, checks the paths in a fixed order with one
// message per failure, makes a private work folder and saves the histories.
#pragma once

#include <sys/types.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <optional>

#include "app/dialogs/dialog_units.h"
#include "app/dialogs/history_combo.h"

class CSelectSourceDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSelectSourceDlg(QWidget* parent = nullptr);

    // The files of the database open now (empty when none): choosing them again passes the
    // exclusive-open test, since this program holds them.
    void SetOpenFiles(const QString& databasePath, const QString& streamPath);

    // Valid after the dialog ended with Accepted. The log path is the folder of the database last
    // picked with Browse or Search, or empty; the temporary folder is the work folder made by Ok,
    // ending in '/'.
    QString GetLogPath() const { return logPath_; }
    QString GetEdbPath() const { return edbPath_; }
    QString GetStmPath() const { return stmPath_; }
    QString GetTempFolder() const { return tempFolder_; }

    // Buttons.
    void OnBrowseEdb();
    void OnBrowseStm();
    void OnSearch();
    void OnOk();
    void OnCancelButton();

    // The streaming file of the database named `databaseName` in a folder (ending in '/'), with the
    // folder in front: the "*.stm" entry of the database's base name, letter case aside (a data
    // folder holds priv1.edb, priv1.stm, pub1.edb and pub1.stm), else the first by sorted name;
    // empty when there is none.
    static QString FindStmFileFor(const QString& folder, const QString& databaseName);

    // The controls.
    CHistoryCombo* EdbCombo() const { return edbCombo_; }    // 1079
    CHistoryCombo* StmCombo() const { return stmCombo_; }    // 1081
    CHistoryCombo* LogCombo() const { return logCombo_; }    // 1080, never shown
    CHistoryCombo* TempCombo() const { return tempCombo_; }  // 1082, never shown
    QPushButton* BrowseEdbButton() const { return browseEdb_; }
    QPushButton* BrowseStmButton() const { return browseStm_; }
    QPushButton* SearchButton() const { return search_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

  protected:
    // Enter and Escape neither confirm nor cancel: they are taken before any control sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // A file's identity on its file system.
    struct FileId {
        dev_t device;
        ino_t inode;
        bool operator==(const FileId&) const = default;
    };
    static std::optional<FileId> IdentityOf(const QString& path);

    // A database path chosen by Browse or Search: the log folder and the streaming file beside it.
    void TakeChosenDatabase(const QString& path);
    // The database-file search: the chosen path, or empty when nothing was chosen.
    QString RunDatabaseSearch();
    // True when the file may be opened: empty, one of the open files, or openable exclusively.
    bool IsFileLockedElsewhere(const QString& path) const;
    // Makes the work folder under the temporary folder; empty when it cannot be made private.
    static QString MakeWorkFolder(const QString& tempFolder);
    QLabel* AddLabel(const QString& text, const QRect& dialogUnits, const QColor& color, bool bold);
    QPushButton* AddButton(const QString& text, const QRect& dialogUnits);

    // The dialog font's units, measured once for the whole layout.
    const CDialogUnits du_{font()};

    QPushButton* ok_;
    QPushButton* cancel_;
    CHistoryCombo* tempCombo_;
    CHistoryCombo* stmCombo_;
    CHistoryCombo* logCombo_;
    CHistoryCombo* edbCombo_;
    QPushButton* search_;
    QPushButton* browseStm_;
    QPushButton* browseEdb_;

    QString logPath_;
    QString edbPath_;
    QString stmPath_;
    QString tempFolder_;
    std::optional<FileId> openDatabase_;
    std::optional<FileId> openStream_;
};
