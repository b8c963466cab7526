/*
 * Collects the paths for opening a database: the EDB and STM files in visible history combos, plus
 * a folder and a temporary folder in two hidden combos the dialog fills itself. Browse or Search
 * puts a database path in place and derives the folder and a matching STM file from it. OnOk runs
 * its checks in order, stops at the first failure with that check's message, makes a private work
 * folder under the temporary folder, and only then saves all four histories and accepts. Enter and
 * Escape are swallowed in every child and in the dialog, so only the buttons end it.
 */
#include "app/dialogs/select_source_dlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <cerrno>
#include <functional>
#include <iterator>

#include "app/dialogs/dialog_background.h"
#include "app/dialogs/search_edb_dlg.h"
#include "app/image_lists.h"
#include "app/shell_services.h"
#include "platform/private_folder.h"
#include "platform/raw_file.h"
#include "platform/temp_folders.h"

namespace {

const QColor kHintText(0, 60, 0);

// Work folders are numbered up to this bound; beyond it the temporary folder is taken as full.
constexpr int kMaxWorkFolderNumber = 100000;

// The path in the system's file-name encoding, as stat and mkdir take it.
QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

bool IsFolder(const QString& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat info {};
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// Makes one folder level with mode 0700. False when it exists already (`*exists` set) or cannot
// be made.
bool MakePrivateFolder(const QString& path, bool* exists) {
    *exists = false;
    if (::mkdir(NativePath(path).constData(), 0700) == 0) return true;
    *exists = errno == EEXIST;
    return false;
}

}  // namespace

CSelectSourceDlg::CSelectSourceDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Source EDB File");
    // With CustomizeWindowHint, only the title-bar hint given here is asked for, not the usual
    // system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(du_.Size(436, 138));
    SetDialogBackground(this);

    AddLabel(
        "Please click the Browse button to select source EDB file or click search to find "
        "EDB file(s).",
        QRect(7, 19, 422, 12), Qt::black, true);
    AddLabel("Select source EDB file", QRect(18, 46, 89, 12), Qt::black, true);
    edbCombo_ = new CHistoryCombo(this);
    edbCombo_->setObjectName("1079");
    edbCombo_->setGeometry(du_.Rect(111, 46, 187, 12));
    browseEdb_ = AddButton("&Browse", QRect(305, 44, 51, 17));
    browseEdb_->setToolTip("Select EDB file");
    search_ = AddButton("&Search ", QRect(361, 44, 51, 17));
    search_->setToolTip("Find EDB file(s) in Drive");
    AddLabel("Select the exchange .EDB file", QRect(111, 63, 187, 10), kHintText, false);
    AddLabel("Select STM file", QRect(18, 82, 88, 14), Qt::black, true);
    stmCombo_ = new CHistoryCombo(this);
    stmCombo_->setObjectName("1081");
    stmCombo_->setGeometry(du_.Rect(111, 82, 187, 13));
    browseStm_ = AddButton("B&rowse", QRect(305, 80, 51, 17));
    AddLabel("Select .STM file if EDB file is created using Exchange 2000 or 2003",
             QRect(111, 100, 400, 11), kHintText, false);
    ok_ = AddButton("Ok", QRect(165, 117, 50, 14));
    cancel_ = AddButton("Cancel", QRect(224, 117, 50, 14));

    // The rows that carry values without being shown.
    logCombo_ = new CHistoryCombo(this);
    logCombo_->setObjectName("1080");
    logCombo_->setGeometry(du_.Rect(111, 2, 187, 12));
    logCombo_->hide();
    tempCombo_ = new CHistoryCombo(this);
    tempCombo_->setObjectName("1082");
    tempCombo_->setGeometry(du_.Rect(56, 117, 16, 16));
    tempCombo_->hide();

    for (QPushButton* button : {browseEdb_, browseStm_}) button->setIcon(ArtworkIcon("btn_browse"));
    search_->setIcon(ArtworkIcon("btn_search"));
    for (QPushButton* button : {browseEdb_, browseStm_, search_})
        button->setCursor(Qt::PointingHandCursor);

    connect(browseEdb_, &QPushButton::clicked, this, &CSelectSourceDlg::OnBrowseEdb);
    connect(browseStm_, &QPushButton::clicked, this, &CSelectSourceDlg::OnBrowseStm);
    connect(search_, &QPushButton::clicked, this, &CSelectSourceDlg::OnSearch);
    connect(ok_, &QPushButton::clicked, this, &CSelectSourceDlg::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &CSelectSourceDlg::OnCancelButton);

    // The histories. The settings names cross over between the rows; stored histories depend on
    // exactly this pairing.
    tempCombo_->LoadHistory("Tessel Info 1", "Edb File");
    stmCombo_->LoadHistory("Tessel Info 2", "Log File");
    logCombo_->LoadHistory("Tessel Info 3", "Stm File");
    edbCombo_->LoadHistory("Tessel Info 4", "Temp Path");
    // Loading also restores each stored current text; clearing it afterwards starts every row
    // empty, and the hidden temporary row then takes the private temp folder.
    for (CHistoryCombo* combo : {tempCombo_, stmCombo_, logCombo_, edbCombo_})
        combo->setEditText(QString());
    tempCombo_->setEditText(QString::fromStdString(GetPrivateTempFolder()));

    FitOneLineTexts(this);
    // Every child existing at this point gets the filter, so Enter and Escape are stopped before a
    // combo's line edit or a button acts on them.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    edbCombo_->setFocus();
}

QLabel* CSelectSourceDlg::AddLabel(const QString& text, const QRect& dialogUnits,
                                   const QColor& color, bool bold) {
    auto* label = new QLabel(text, this);
    label->setGeometry(
        du_.Rect(dialogUnits.x(), dialogUnits.y(), dialogUnits.width(), dialogUnits.height()));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* CSelectSourceDlg::AddButton(const QString& text, const QRect& dialogUnits) {
    auto* button = new QPushButton(text, this);
    button->setGeometry(
        du_.Rect(dialogUnits.x(), dialogUnits.y(), dialogUnits.width(), dialogUnits.height()));
    // Without auto-default, no button takes Enter as focus moves between controls.
    button->setAutoDefault(false);
    return button;
}

void CSelectSourceDlg::SetOpenFiles(const QString& databasePath, const QString& streamPath) {
    openDatabase_ = IdentityOf(databasePath);
    openStream_ = IdentityOf(streamPath);
}

std::optional<CSelectSourceDlg::FileId> CSelectSourceDlg::IdentityOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(NativePath(path).constData(), &info) != 0) return std::nullopt;
    // Device and inode name a file by whatever path reaches it; nullopt for an empty path or a
    // failed stat.
    return FileId{info.st_dev, info.st_ino};
}

// ----- Choosing files -----

QString CSelectSourceDlg::FindStmFileFor(const QString& folder, const QString& databaseName) {
    const QStringList names =
        QDir(folder).entryList({"*.stm"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (names.isEmpty()) return {};
    const QString baseName = QFileInfo(databaseName).completeBaseName();
    for (const QString& name : names) {
        // Example: for "priv1.edb" the base name is "priv1", which matches "PRIV1.stm"; with no
        // match the first .stm name in the list is taken.
        if (QFileInfo(name).completeBaseName().compare(baseName, Qt::CaseInsensitive) == 0)
            return folder + name;
    }
    return folder + names.front();
}

void CSelectSourceDlg::TakeChosenDatabase(const QString& path) {
    edbCombo_->setEditText(path);
    const qsizetype slash = path.lastIndexOf(u'/');
    // Example: "/data/mail/priv1.edb" gives "/data/mail" to the log row and looks for the STM file
    // in "/data/mail/"; "/priv1.edb" gives "/". A path without '/' sets only the EDB row.
    if (slash < 0) return;
    // A backslash is a legal file-name character here; only '/' separates folders.
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    logCombo_->setEditText(folder);
    stmCombo_->setEditText(
        FindStmFileFor(folder.endsWith(u'/') ? folder : folder + u'/', path.mid(slash + 1)));
}

void CSelectSourceDlg::OnBrowseEdb() {
    const QString chosen = ChooseExistingFile(this, "EDB File(*.EDB *.edb)");
    if (!chosen.isEmpty()) TakeChosenDatabase(chosen);
}

void CSelectSourceDlg::OnBrowseStm() {
    const QString chosen = ChooseExistingFile(this, "Stm File(*.stm *.STM)");
    if (!chosen.isEmpty()) stmCombo_->setEditText(chosen);
}

QString CSelectSourceDlg::RunDatabaseSearch() {
    CSearchEdbDlg search(this);
    // A cancelled search gives an empty path, which OnSearch ignores, leaving the rows as they
    // were.
    if (search.exec() != QDialog::Accepted) return {};
    return search.GetSelectedPath();
}

void CSelectSourceDlg::OnSearch() {
    const QString chosen = RunDatabaseSearch();
    if (!chosen.isEmpty()) TakeChosenDatabase(chosen);
}

// ----- Ok and Cancel -----

bool CSelectSourceDlg::IsFileLockedElsewhere(const QString& path) const {
    // An empty path returns true, so an empty STM row passes its check.
    if (path.isEmpty()) return true;
    // The open files are compared by identity: on Linux "A.edb" and "a.edb" are two files, and a
    // link names the same file under another path.
    const std::optional<FileId> id = IdentityOf(path);
    // The files given to SetOpenFiles return true without being opened.
    if (id && (id == openDatabase_ || id == openStream_)) return true;
    CRawFile probe;
    // For any other path the result is whatever CRawFile's Open returns for it.
    return probe.Open(NativePath(path).toStdString(), true);
}

QString CSelectSourceDlg::MakeWorkFolder(const QString& tempFolder) {
    // Example: "/tmp/x" and "/tmp/x/" both give "/tmp/x/TempBkp".
    const QString base = (tempFolder.endsWith(u'/') ? tempFolder : tempFolder + u'/') + "TempBkp";
    bool exists = false;
    if (MakePrivateFolder(base, &exists)) return base + u'/';
    // An existing TempBkp is used only if IsPrivateFolder accepts it; any other failure to make it
    // gives an empty result.
    if (!exists || !IsPrivateFolder(NativePath(base).toStdString())) return {};
    for (int n = 0; n <= kMaxWorkFolderNumber; ++n) {
        // The numbered folders are tried as "/tmp/x/TempBkp/((0))", "((1))" and on; the first one
        // made is returned with a trailing '/', and any error other than an existing folder stops
        // the loop.
        const QString candidate = base + QStringLiteral("/((%1))").arg(n);
        if (MakePrivateFolder(candidate, &exists)) return candidate + u'/';
        if (!exists) return {};
    }
    return {};
}

void CSelectSourceDlg::OnOk() {
    logPath_ = logCombo_->currentText();
    edbPath_ = edbCombo_->currentText();
    stmPath_ = stmCombo_->currentText();
    tempFolder_ = tempCombo_->currentText();

    // Upper-cased once, so the name checks below match "edb" and "stm" in any letter case,
    // anywhere in the text.
    const QString edbUpper = edbPath_.toUpper();
    const QString stmUpper = stmPath_.toUpper();
    // Each check is evaluated only when the ones before it passed (the open tests touch files).
    const std::function<bool()> checks[] = {
        [&] { return logPath_.isEmpty() || PathExists(logPath_); },
        [&] { return PathExists(edbPath_); },
        [&] { return !tempFolder_.isEmpty() && PathExists(tempFolder_); },
        [&] { return edbUpper.contains("EDB"); },
        [&] { return stmPath_.isEmpty() || stmUpper.contains("STM"); },
        [&] { return IsFolder(tempFolder_); },
        [&] { return logPath_.isEmpty() || IsFolder(logPath_); },
        [&] { return IsFileLockedElsewhere(edbPath_); },
        [&] { return IsFileLockedElsewhere(stmPath_); },
    };
    // Each message belongs to the check at the same index, so the two arrays must change together.
    static const char* const kMessages[] = {
        "Please provide a valid path for log files",
        "Please provide a valid path for EDB file",
        "Please provide a valid path for temporary folder",
        "Please provide a valid EDB file path",
        "Please provide a valid STM file path",
        "Please provide a valid Temp path",
        "Please provide a valid Log path",
        "Unable to open file , Please be sure that its not shared",
        "Unable to open file , Please be sure that its not shared",
    };
    for (size_t i = 0; i < std::size(checks); ++i) {
        if (!checks[i]()) {
            // Example: an empty temporary folder fails the third check, which shows the third
            // message and leaves the dialog open; the checks after it never run.
            ShowMessage(this, kMessages[i]);
            return;
        }
    }

    // The work folder: made private to this user; when that fails nothing could be shown later,
    // so the dialog says so and stays open.
    const QString work = MakeWorkFolder(tempFolder_);
    if (work.isEmpty()) {
        ShowMessage(this, kMessages[2]);
        return;
    }
    // From here tempFolder_ is the work folder with a trailing '/', not the folder typed in the
    // row; the row's own text is what gets saved.
    tempFolder_ = work;

    // Each save first puts the row's current text at the top of its history.
    tempCombo_->SaveHistory(true);
    stmCombo_->SaveHistory(true);
    logCombo_->SaveHistory(true);
    edbCombo_->SaveHistory(true);
    accept();
}

void CSelectSourceDlg::OnCancelButton() {
    reject();
}

// ----- Keys -----

bool CSelectSourceDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            event->accept();
            // Accepting ShortcutOverride makes the key arrive as an ordinary KeyPress instead of
            // firing a shortcut, and returning true for that KeyPress keeps it from the child and
            // from default-button handling.
            return event->type() == QEvent::KeyPress;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSelectSourceDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The same keys reaching the dialog itself are dropped, so neither accept nor reject runs on
    // them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
