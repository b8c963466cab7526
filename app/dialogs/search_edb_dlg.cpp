/*
 * The search runs synchronously: FindFiles blocks in OnRunSearch while the static OnFileFound,
 * given the dialog as its context, marks the status pending, refreshes at most once per interval
 * and dispatches events. A second Search click, with the button then reading Stop, re-enters
 * OnSearch and only calls Stop. SetSearching runs the progress timer and disables every other
 * control for the run. The model holds no paths: Refresh only tells it how many of the finder's
 * results to show, and OK reads the path of the marked row back from it.
 */
#include "app/dialogs/search_edb_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimerEvent>

#include "app/image_lists.h"
#include "app/shell_services.h"

namespace {

constexpr int kProgressStep = 10;  // the progress control's default step
constexpr int kProgressTimerMs = 100;
constexpr int kFileNameColumnWidth = 400;
// One refresh per display frame at 25 frames a second.
constexpr int kRefreshIntervalMs = 40;

}  // namespace

bool CSearchEdbDlg::running_ = false;

CSearchEdbDlg::CSearchEdbDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      refreshInterval_(kRefreshIntervalMs) {
    setWindowTitle("Search EDB File");
    // du_ is initialised from the dialog's font before this body runs, so every control here can
    // be placed with it.
    setFixedSize(du_.Size(426, 234));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    status_ = new QLabel(
        "Click Browse button to select and list the path for .EDB file. After path selection, "
        "click Search button to locate the .EDB file(s).",
        this);
    // It shows the folders searched: names from the disk, never read as rich text.
    status_->setTextFormat(Qt::PlainText);
    status_->setGeometry(du_.Rect(7, 9, 292, 26));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);

    animation_ = new CBusyAnimation(this);
    animation_->setGeometry(du_.Rect(316, 9, 96, 29));
    animation_->hide();

    pathEdit_ = new QLineEdit(this);
    pathEdit_->setGeometry(du_.Rect(8, 45, 186, 13));
    browse_ = AddButton("&Browse", 200, 43, 53, 18);
    browse_->setIcon(ArtworkIcon("btn_browse"));
    browse_->setToolTip("Select path for searching EDB file(s)");
    search_ = AddButton("&Search", 259, 43, 53, 18);
    search_->setIcon(ArtworkIcon("btn_search"));
    search_->setToolTip("Start search");

    progress_ = new QProgressBar(this);
    progress_->setGeometry(du_.Rect(7, 67, 412, 10));
    progress_->setTextVisible(false);
    progress_->hide();

    list_ = new QTreeView(this);
    list_->setGeometry(du_.Rect(7, 84, 412, 120));
    list_->setModel(&model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->header()->setStretchLastSection(false);
    list_->header()->resizeSection(0, kFileNameColumnWidth);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // A pure deselection leaves the mark as it was.
                if (selected.isEmpty()) return;
                const QModelIndex current = list_->currentIndex();
                // The current row when it is selected, else the last newly selected index; as a
                // persistent index it follows its row when new finds are inserted above it, and
                // Clear drops it.
                selectionMark_ = list_->selectionModel()->isSelected(current)
                                     ? current
                                     : selected.indexes().constLast();
            });

    ok_ = AddButton("&OK", 151, 210, 56, 16);
    cancel_ = AddButton("&Cancel", 220, 210, 56, 16);

    connect(browse_, &QPushButton::clicked, this, &CSearchEdbDlg::OnBrowse);
    connect(search_, &QPushButton::clicked, this, &CSearchEdbDlg::OnSearch);
    connect(ok_, &QPushButton::clicked, this, &CSearchEdbDlg::OnOkButton);
    connect(cancel_, &QPushButton::clicked, this, &CSearchEdbDlg::reject);

    // OnFileFound is static; the dialog pointer given here comes back to it as its context.
    finder_.SetCallback(&CSearchEdbDlg::OnFileFound, this);
}

QPushButton* CSearchEdbDlg::AddButton(const QString& text, int x, int y, int width, int height) {
    auto* button = new QPushButton(text, this);
    button->setGeometry(du_.Rect(x, y, width, height));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

int CSearchEdbDlg::SelectionMark() const {
    // -1 when nothing was marked or the marked row went away with Clear.
    return selectionMark_.isValid() ? selectionMark_.row() : -1;
}

void CSearchEdbDlg::OnBrowse() {
    const QString folder = ChooseFolder(this, "Directory name:");
    if (!folder.isEmpty()) pathEdit_->setText(folder);
}

void CSearchEdbDlg::OnSearch() {
    // Reached through the processEvents inside a running search, while the button reads Stop; the
    // finder stops and the outer call finishes the run.
    if (running_) {
        finder_.Stop();
        return;
    }
    path_ = pathEdit_->text();
    if (path_.isEmpty()) {
        ShowMessage(this, "Please select path using Browse button");
        return;
    }
    if (!PathExists(path_)) {
        ShowMessage(this, "Please select valid path using Browse button");
        return;
    }
    search_->setText("Stop");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    SetSearching(true);
    model_.Clear();
    // Set before the blocking run, so a click during it takes the stop branch above.
    running_ = true;
    OnRunSearch();
}

void CSearchEdbDlg::SetSearching(bool searching) {
    if (searching) {
        // Every 100 ms timerEvent moves the bar on by one step.
        progressTimer_ = startTimer(kProgressTimerMs);
    } else if (progressTimer_ != 0) {
        killTimer(progressTimer_);
        progressTimer_ = 0;
    }
    progress_->setVisible(searching);
    animation_->setVisible(searching);
    for (QWidget* control : {static_cast<QWidget*>(pathEdit_), static_cast<QWidget*>(browse_),
                             static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
        control->setEnabled(!searching);
}

void CSearchEdbDlg::OnRunSearch() {
    CFileSearchOptions options;
    options.Reset();
    // The folder goes to the finder in the system's file-name encoding.
    options.folder = QFile::encodeName(path_).toStdString();
    options.mask = "*.edb";
    options.searchSubfolders = true;
    finder_.ClearResults();
    // Invalid, so the first report of this search refreshes at once.
    sinceRefresh_.invalidate();
    statusPending_ = false;
    finder_.FindFiles(options);
    // Shows the finds and the folder that the refresh interval held back since the last timed
    // refresh.
    Refresh();
    SetSearching(false);
    status_->setText(model_.rowCount() > 0
                         ? "Please select the path for searching, using the Browse button and "
                           "click the Search button"
                         : "No EDB file found. Please select different location and click the "
                           "Search button");
    search_->setText("Search");
    // Cleared only after the controls are restored, so IsSearchRunning stays true through the
    // final refresh.
    running_ = false;
}

void CSearchEdbDlg::OnFileFound(CFileSearch* /*finder*/, int code, void* context) {
    auto* dialog = static_cast<CSearchEdbDlg*>(context);
    // The folder is read when shown: decoding its path at every report would cost the time of
    // the path's length for every folder and find, quadratic in the depth of a chain.
    if (code == kFileFound || code == kFolderStarted) dialog->statusPending_ = true;
    // Example with 40 ms: reports at 0, 15 and 45 ms refresh at 0 (timer invalid) and at 45,
    // restarting the timer each time; an interval of 0 refreshes on every report.
    if (!dialog->sinceRefresh_.isValid() ||
        dialog->sinceRefresh_.elapsed() >= dialog->refreshInterval_) {
        dialog->Refresh();
        dialog->sinceRefresh_.start();
    }
    // Lets clicks, the progress timer and painting run while FindFiles still holds the thread.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CSearchEdbDlg::Refresh() {
    // The model inserts only results beyond those already shown, so a count that has not grown
    // changes nothing.
    model_.ShowResultsUpTo(finder_.GetResultCount());
    // The folder reported last (the finder's folder changes only where it reports a new one);
    // its path bounded as a row's, as the label lays out the whole of its text.
    const QString folder =
        statusPending_ ? QFile::decodeName(finder_.CurrentFolder().c_str()) : QString();
    if (!folder.isEmpty()) status_->setText(ShownPathText(folder));
    statusPending_ = false;
}

void CSearchEdbDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == progressTimer_) {
        // Example: from 90 the bar goes to 100; from 100 the next value, 110, passes the maximum
        // and the bar starts again at 0.
        const int next = progress_->value() + kProgressStep;
        progress_->setValue(next > progress_->maximum() ? progress_->minimum() : next);
        return;
    }
    QDialog::timerEvent(event);
}

void CSearchEdbDlg::OnOkButton() {
    accept();
}

void CSearchEdbDlg::accept() {
    const int mark = SelectionMark();
    if (mark < 0) {
        ShowMessage(this, "Please Select file from list");
        return;
    }
    // PathAt maps the row back to the finder's result and gives the whole path, not the shortened
    // text the row shows.
    path_ = model_.PathAt(mark);
    QDialog::accept();
}

void CSearchEdbDlg::closeEvent(QCloseEvent* event) {
    if (running_) finder_.Stop();
    event->ignore();
}

void CSearchEdbDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
