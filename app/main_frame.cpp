/*
 * The main window: it builds the menu, the toolbar and three panes (folder tree, item list and
 * preview), opens a database through a reader, and scans its folders into the tree. Folder and
 * item requests from the panes go to the load controller loads_, which calls back into the
 * window's BeginWork, ShowFolderLoading, ReadFolder, LoadItem, PostFolderRequest and related
 * methods to do the work. Long work dispatches events through PumpMessagesAndCheckCancel, so
 * requests, stop clicks and close requests arrive while it runs. busyDepth_ counts nested work,
 * and a close asked for meanwhile waits in closePending_ until the outermost work ends. An
 * application-wide event filter handles Ctrl+R, Ctrl+X and the banner, but not while work runs.
 */
#include "app/main_frame.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "app/app_settings.h"
#include "app/application_look.h"
#include "app/command_ids.h"
#include "app/database_page_size.h"
#include "app/dialogs/about_info_dlg.h"
#include "app/dialogs/information_dlg.h"
#include "app/dialogs/select_source_dlg.h"
#include "app/grid/list_command_rules.h"
#include "app/image_lists.h"
#include "app/scope_exit.h"
#include "app/shell_services.h"
#include "store/edb_reader.h"
#include "store/folder_images.h"
#include "store/item_record.h"

namespace {

// The text the preview shows while a database is being opened and scanned.
constexpr char16_t kPleaseWait[] = u"Please wait while current process finish";

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    // The look is read before OnCreate, which applies it and sets the toolbar's banner background
    // from it.
    look_ = ReadApplicationLook();
    setWindowTitle("Vantorview - Version 11.05.01");
    setWindowIcon(ArtworkIcon("vantorview"));
    // kNormalSize is the size HasShownGeometry compares against to tell whether a maximize has
    // taken effect yet.
    resize(kNormalSize);
    OnCreate();
}

CMainFrame::~CMainFrame() {
    // The filter is removed first, so no application event reaches a frame that is partly
    // destroyed.
    qApp->removeEventFilter(this);
    // The reader is released here, before the base destructor deletes the child panes and progress
    // texts that its wiring points to.
    reader_.reset();
    // A hand cursor still pushed for the banner is popped, so the override does not outlive the
    // window.
    if (banner_.HandShown()) QApplication::restoreOverrideCursor();
}

QAction* CMainFrame::MakeCommand(int id, const QString& text, const QString& prompt,
                                 const QString& tip) {
    // The frame owns each action. The command id is kept both as the action's data and as the key
    // in actions_.
    auto* action = new QAction(text, this);
    action->setStatusTip(prompt);
    action->setToolTip(tip);
    action->setData(id);
    actions_.insert(id, action);
    return action;
}

bool CMainFrame::OnCreate() {
    // The panes must exist first, because the toolbar wiring, readerWiring_ and the focus handler
    // all use listView_ and previewView_.
    OnCreateClient();
    // toolBar_ does not exist yet at this point, so OnApplicationLook skips it; its banner
    // background is set once the toolbar has been built.
    OnApplicationLook(look_);

    // Menu bar.
    QAction* selectFile = MakeCommand(ID_SELECT_FILE, "&Select File...\tCtrl+R", "Select File",
                                      "Select file (Ctrl+R)");
    QAction* about =
        MakeCommand(ID_APP_ABOUT, "About Vantorview",
                    "Display program information, version number and copyright", "About");
    QAction* exitApp = MakeCommand(ID_APP_EXIT, "E&xit", "Quit the application", "Exit");
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(selectFile);
    file->addAction(exitApp);
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(about);
    connect(selectFile, &QAction::triggered, this, &CMainFrame::OnSelectFile);
    connect(about, &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(exitApp, &QAction::triggered, this, &QWidget::close);

    // Main toolbar: Select File, About, Exit.
    toolBar_ = new CMainToolBar("Standard", this);
    toolBar_->setObjectName("Standard");
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(48, 58));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setContentsMargins(1, 1, 1, 1);
    QAction* selectButton = toolBar_->addAction(ArtworkIcon("main_select_file"), "Select File");
    QAction* aboutButton = toolBar_->addAction(ArtworkIcon("main_about"), "About");
    QAction* exitButton = toolBar_->addAction(ArtworkIcon("main_exit"), "Exit");
    // Each toolbar button copies its menu command's id, tip and prompt, and triggering the button
    // triggers the command, so both reach the same slot.
    for (auto [button, command] :
         {std::pair{selectButton, selectFile}, {aboutButton, about}, {exitButton, exitApp}}) {
        button->setData(command->data());
        button->setToolTip(command->toolTip());
        button->setStatusTip(command->statusTip());
        connect(button, &QAction::triggered, command, &QAction::trigger);
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    toolBar_->setMouseTracking(true);
    toolBar_->SetBannerBackground(IsBannerLook(look_));

    // Status bar.
    statusBar()->setSizeGripEnabled(true);

    // Keys: Ctrl+S (nothing), Ctrl+N and Ctrl+O (the document commands); Ctrl+R and Ctrl+X are
    // taken before them (see eventFilter); F1 does nothing. Like Ctrl+R and Ctrl+X, no key acts
    // while work runs.
    auto addKey = [this](QKeySequence key, void (CMainFrame::*handler)()) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, handler] {
            // Busy is checked when the key fires, so a key pressed during work is dropped rather
            // than queued.
            if (!IsBusy()) (this->*handler)();
        });
    };
    addKey(QKeySequence("Ctrl+S"), &CMainFrame::OnSaveToPst);
    addKey(QKeySequence("Ctrl+N"), &CMainFrame::OnFileNew);
    addKey(QKeySequence("Ctrl+O"), &CMainFrame::OnFileOpen);

    // Progress dialog: modeless, owned by the frame, hidden.
    progressDlg_ = new CProgressWaitDlg(this);
    progressDlg_->shownFlag = false;
    progressDlg_->hide();
    // The stop signal arrives from inside the work's own event dispatching. The direct call sets
    // the flag before the pump returns and the walk reads it.
    connect(progressDlg_, &CProgressWaitDlg::StopRequested, this, &CMainFrame::OnStopRequest,
            Qt::DirectConnection);

    advanced_ = ReadAdvancedSettings();
    // The reader gets the panes and progress texts it writes to, the pump callback, and the frame
    // as the callback's context. PumpMessagesAndCheckCancel casts that context back to CMainFrame.
    readerWiring_ = {previewView_,
                     previewView_->GetHostDialog(),
                     listView_->Planner(),
                     progressDlg_->StepText(),
                     progressDlg_->NameText(),
                     progressDlg_->CounterText(),
                     progressDlg_->ProgressBar(),
                     &PumpMessagesAndCheckCancel,
                     this};
    bannerPage_ = ReadLinkTargets().bannerPage;

    // The list toolbar's enable state is refreshed at idle time.
    connect(&idleUpdate_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    // The enable state is polled every 250 ms as well as on each focus change.
    idleUpdate_.start(250);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only focus moving inside this window updates listViewActive_. Focus moving to a dialog
        // leaves it unchanged, so the toolbar keeps the rules of the last pane used.
        if (now == nullptr || now->window() != this) return;
        listViewActive_ = listView_->isAncestorOf(now);
        UpdateCommandUI();
    });
    // An application-wide filter sees key and mouse events of every child widget before that
    // widget does.
    qApp->installEventFilter(this);
    UpdateCommandUI();
    return true;
}

void CMainFrame::OnCreateClient() {
    // The horizontal splitter holds the folder tree and a vertical splitter, and the vertical
    // splitter holds the list above the preview.
    leftSplitter_ = new QSplitter(Qt::Horizontal, this);
    leftSplitter_->setChildrenCollapsible(false);
    folderView_ = new CTesselFolderView(leftSplitter_);
    rightSplitter_ = new QSplitter(Qt::Vertical, leftSplitter_);
    rightSplitter_->setChildrenCollapsible(false);
    listView_ = new CTesselListView(rightSplitter_);
    previewView_ = new CTesselMailPreviewView(rightSplitter_);
    setCentralWidget(leftSplitter_);

    // The folder pane and the list keep their sizes; the other panes take any later growth, and
    // a shrinking window takes from the list once the preview is down to its smallest.
    leftSplitter_->setStretchFactor(0, 0);
    leftSplitter_->setStretchFactor(1, 1);
    rightSplitter_->setStretchFactor(0, 0);
    rightSplitter_->setStretchFactor(1, 1);
    SizePanes();

    // Both signals reach the same slot. The posted one is queued and so runs after the current
    // event, while the sent one runs at once.
    connect(folderView_, &CTesselFolderView::FolderRequestPosted, this,
            &CMainFrame::OnFolderSelected, Qt::QueuedConnection);
    connect(folderView_, &CTesselFolderView::FolderRequestSent, this, &CMainFrame::OnFolderSelected,
            Qt::DirectConnection);
    // SetPreviewHeader stores the date that OnItemSelected then puts into the preview, so the
    // header must reach the frame before the item request for the date to match the item.
    connect(listView_, &CTesselListView::PreviewHeaderRequested, this,
            &CMainFrame::SetPreviewHeader, Qt::DirectConnection);
    connect(listView_, &CTesselListView::ItemRequested, this, &CMainFrame::OnItemSelected,
            Qt::DirectConnection);
    connect(listView_, &CTesselListView::StopRequested, this, &CMainFrame::OnStopRequest,
            Qt::DirectConnection);
    connect(listView_, &CTesselListView::CalendarToggled, this,
            [this](bool shown) { calendarFlag_ = shown; });
}

// Example with height() 700 and width() 1000: the folder pane is 200 and the right side 800, the
// list is 700/2-60 = 290 and the preview 410. At height 100 the list gets max(0, -10) = 0.
void CMainFrame::SizePanes() {
    // The folder pane 200 pixels wide, the list half the client height less 60.
    const int clientHeight = height();
    leftSplitter_->setSizes({200, std::max(1, width() - 200)});
    const int listHeight = std::max(0, clientHeight / 2 - 60);
    rightSplitter_->setSizes({listHeight, std::max(1, clientHeight - listHeight)});
}

void CMainFrame::showEvent(QShowEvent* event) {
    // The window's real size is known once it is shown (it may have been resized since its
    // creation): the panes are sized from it then, once.
    if (!panesSized_) {
        panesSized_ = true;
        SizePanes();
    }
    QMainWindow::showEvent(event);
}

void CMainFrame::OnApplicationLook(int look) {
    // Called once from OnCreate, before toolBar_ exists, and each time the look changes. The
    // chosen look is written back to settings every time.
    look_ = look;
    ApplyLookStyle(look);
    if (toolBar_) toolBar_->SetBannerBackground(IsBannerLook(look));
    update();
    WriteApplicationLook(look);
}

// ----- Work and close -----

void CMainFrame::BeginWork() {
    // Work nests, for example an item load posted during the opening of a database, and each level
    // has a matching EndWork.
    ++busyDepth_;
}

void CMainFrame::EndWork() {
    // The guard keeps an unmatched EndWork from making the depth negative. Example: at depth 2
    // with a close pending, the first call leaves depth 1 and the second reaches 0 and closes.
    if (busyDepth_ > 0) --busyDepth_;
    if (busyDepth_ == 0 && closePending_) CloseFrameNow();
}

void CMainFrame::CloseFrameNow() {
    // closingNow_ is set before close(), so closeEvent accepts at once instead of asking again.
    closingNow_ = true;
    progressDlg_->shownFlag = false;
    progressDlg_->hide();
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closingNow_) {
        event->accept();
        return;
    }
    OnClose(event);
}

void CMainFrame::OnClose(QCloseEvent* event) {
    // The event is ignored first, so every early return below leaves the window open.
    event->ignore();
    if (!AskYesNo(this, "Are you sure, you want to close this application ?")) return;
    // The stop flag makes the running walk end at its next pump. The close itself waits for the
    // outermost EndWork.
    loads_.RequestStop();
    if (IsBusy()) {
        closePending_ = true;
        return;
    }
    closingNow_ = true;
    progressDlg_->hide();
    event->accept();
}

// ----- Commands -----

bool CMainFrame::HasShownGeometry() const {
    // A window that is not maximized counts as shown. A maximized one counts as shown only once
    // its size has left kNormalSize or its frame fills the screen's available area.
    if (!isMaximized()) return true;
    const QScreen* shownOn = screen();
    return size() != kNormalSize ||
           (shownOn != nullptr && frameGeometry() == shownOn->availableGeometry());
}

void CMainFrame::OnStartSelectFile() {
    // The check is polled every kStartPollMs. After kMaxStartWaitMs in total the dialog opens
    // anyway, so a maximize that never settles cannot block the start.
    if (!HasShownGeometry() && startWaitedMs_ < kMaxStartWaitMs) {
        startWaitedMs_ += kStartPollMs;
        QTimer::singleShot(kStartPollMs, this, &CMainFrame::OnStartSelectFile);
        return;
    }
    OnSelectFile();
}

void CMainFrame::OnSelectFile() {
    if (IsBusy()) {
        ShowMessage(this, "Please stop the current process.");
        return;
    }
    CSelectSourceDlg dialog(this);
    dialog.SetOpenFiles(databasePath_, streamPath_);
    if (dialog.exec() == QDialog::Accepted) {
        // The caption, calendar mode and item count are reset before the wait, so the frame
        // repaints without the previous database's list state.
        listView_->SetFolderCaption(QString(), QIcon(), false);
        calendarFlag_ = false;
        listedItemCount_ = 0;
        // A fixed wait. The dialog's going and the frame's repainting reach the screen during it;
        // user input (and a close request) waits in the window system's queue until it is over.
        QEventLoop wait;
        QTimer::singleShot(kOpenDelayMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The tree is emptied only after the wait, once the dialog's area has been redrawn.
        folderView_->Tree()->DeleteAllItems();
        progressDlg_->StepText()->setText(QString());
        progressDlg_->NameText()->setText(QString());
        progressDlg_->CounterText()->setText(QString());
        progressDlg_->ProgressBar()->SetPosition(0);
        databasePath_ = dialog.GetEdbPath();
        streamPath_ = dialog.GetStmPath();
        workFolder_ = dialog.GetTempFolder();
        // Counting this as work blocks keys, Ctrl+R and direct closes during the opening, and the
        // ScopeExit ends the work even on an exception.
        BeginWork();
        const ScopeExit work([this] { EndWork(); });
        OpenAndScanDatabase(databasePath_, streamPath_, workFolder_);
    }
    // This catches a pending close that the EndWork above did not already carry out; closingNow_
    // keeps it from running twice.
    if (closePending_ && !closingNow_) CloseFrameNow();
}

void CMainFrame::EnablePanes(bool enabled) {
    folderView_->Tree()->setEnabled(enabled);
    listView_->Grid()->setEnabled(enabled);
    listView_->Planner()->setEnabled(enabled);
    previewView_->GetHostDialog()->setEnabled(enabled);
}

// Every path returns true. A page size of 0 ends the opening with only the root in the tree and no
// reader.
bool CMainFrame::OpenAndScanDatabase(const QString& databasePath, const QString& streamPath,
                                     const QString& workFolder) {
    CFolderTreeControl* tree = folderView_->Tree();
    CItemGridWidget* grid = listView_->Grid();
    listView_->Planner()->RemoveAllAppointments(true);
    grid->RemoveAll();
    grid->Invalidate();
    const TreeItem root =
        tree->InsertItem(databasePath.toStdU16String(), kImageDatabase, kTreeRoot);

    EnablePanes(false);
    previewView_->GetHostDialog()->ShowPlainText(kPleaseWait);
    previewView_->SetToText(u"");
    previewView_->SetDateText(u"");
    previewView_->SetHeader(u"", u"", -1);
    progressDlg_->shownFlag = true;
    progressDlg_->show();

    // However the opening ends, the progress dialog goes and the panes come back.
    const ScopeExit finish([this] {
        progressDlg_->shownFlag = false;
        progressDlg_->hide();
        OnScanFinished();
        previewView_->GetHostDialog()->ShowPlainText(u"");
    });

    // Clearing the stop flag keeps a stop left over from earlier work from ending this scan at
    // once. The previous reader is released before the new database is probed.
    loads_.ClearStop();
    reader_.reset();
    int32_t revision = 0;
    const int32_t pageSize = DetectDatabasePageSize(databasePath, advanced_[0], &revision, this);
    if (pageSize == 0) return true;

    // The new reader is wired to the pump, so events are dispatched and the stop flag is read
    // throughout ScanDatabase.
    reader_ = MakeWiredReader(workFolder, readerWiring_, advanced_, pageSize, revision, root);
    CEdbReader* reader = reader_.get();

    {
        // The tree is drawn once it is built: drawn at every pump of the scan, a tree of
        // thousands of folders would take seconds to build.
        tree->setUpdatesEnabled(false);
        const ScopeExit drawTree([tree] {
            tree->setUpdatesEnabled(true);
            tree->doItemsLayout();
        });
        // The paths are converted with QFile::encodeName, the file system's local 8-bit encoding,
        // before reaching the reader.
        reader->ScanDatabase(QFile::encodeName(databasePath).toStdString(),
                             QFile::encodeName(streamPath).toStdString(), pageSize, tree);
    }

    // At least one folder under the root, or a scan the user stopped, counts as opened: the reader
    // is kept for later loads. Otherwise the reader is dropped and the tree emptied.
    if (tree->GetChildItem(root) != 0 || loads_.StopRequested()) {
        // The progress dialog is hidden before the modal notice is shown. The ScopeExit hides it
        // again afterwards, which changes nothing.
        progressDlg_->shownFlag = false;
        progressDlg_->hide();
        CInformationDlg notice(this);
        notice.exec();
    } else {
        reader_.reset();
        ShowMessage(this, "The EDB file is severely damaged.");
        tree->DeleteAllItems();
    }
    return true;
}

void CMainFrame::OnAbout() {
    CAboutInfoDlg dialog(this);
    dialog.exec();
}

void CMainFrame::OnSaveToPst() {}

void CMainFrame::OnFileNew() {}

void CMainFrame::OnFileOpen() {
    const QString path = QFileDialog::getOpenFileName(this, "Open");
    if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    // The document holds no data: the file is only opened, never read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(this, "Failed to open document.");
        return false;
    }
    // The path is added to the recent files only after it opens successfully.
    AddToRecentFileList(path);
    return true;
}

// ----- User messages -----

void CMainFrame::OnFolderSelected(TreeItem item) {
    loads_.OnFolderSelected(item);
}

void CMainFrame::OnItemSelected(int itemType, qint64 key) {
    // The date stored by the last SetPreviewHeader is shown even when the controller defers the
    // request.
    previewView_->SetDateText(itemDateText_.toStdU16String());
    loads_.OnItemSelected(itemType, key);
}

// ----- The loads, as the load controller runs them -----

void CMainFrame::FolderRequestServed(TreeItem folder) {
    emit FolderRequested(folder);
}

void CMainFrame::ItemRequestServed(int itemType, int64_t key) {
    emit ItemRequested(itemType, key);
}

QIcon CMainFrame::FolderIcon(TreeItem folder) const {
    const int image = folderView_->Tree()->GetItemImage(folder);
    const QList<QIcon>& images = FolderImages();
    // An image index outside FolderImages, negative included, gives an empty icon.
    return image >= 0 && image < images.size() ? images[image] : QIcon();
}

void CMainFrame::ShowFolderLoading(TreeItem folder) {
    listView_->Grid()->RemoveAll();
    listView_->Planner()->RemoveAllAppointments(true);

    previewView_->SetToText(u"");
    previewView_->SetDateText(u"");
    previewView_->SetHeader(u"", u"", -1);
    previewView_->GetHostDialog()->ShowPlainText(u"");

    CFolderTreeControl* tree = folderView_->Tree();
    // A folder counts as a calendar only when its tree image is kImageCalendar.
    const bool calendar = tree->GetItemImage(folder) == kImageCalendar;
    listView_->SetFolderCaption(QString::fromStdU16String(tree->GetItemText(folder)),
                                FolderIcon(folder), calendar);
    calendarFlag_ = calendar;
    listedItemCount_ = 0;

    listView_->SetBusy(true);
    // repaint draws the busy look at once instead of at the next event dispatch.
    listView_->repaint();
}

void CMainFrame::ReadFolder(TreeItem folder) {
    CItemGridWidget* grid = listView_->Grid();
    grid->HoldRows();
    // Rows held during the read are shown by the ScopeExit however the read ends, including the
    // exception caught below.
    const ScopeExit shown([grid] { grid->ShowHeldRows(); });
    try {
        reader_->LoadFolderItems(folder, grid);
    } catch (...) {
        // The load ends as a stopped one: the rows read so far are listed and counted, and the
        // requests made meanwhile are served; nothing is reported. Nothing may leave an event
        // handler (the request is a queued event).
    }
}

void CMainFrame::ShowFolderLoaded(TreeItem folder) {
    // The count returned here feeds the frame's enable rules for the list commands.
    listedItemCount_ = listView_->UpdateItemCount(FolderIcon(folder));
    listView_->SetBusy(false);
    listView_->repaint();
}

void CMainFrame::EndBusyLook() {
    listView_->SetBusy(false);
}

void CMainFrame::EnableSelection(bool enabled) {
    CItemGridWidget* grid = listView_->Grid();
    folderView_->Tree()->setEnabled(enabled);
    grid->setEnabled(enabled);
    // Focus goes to the list when selection is re-enabled, so the keyboard keeps working in the
    // list after an item load.
    if (enabled) grid->setFocus();
}

void CMainFrame::LoadItem(int itemType, int64_t key) {
    CItemRecord record;
    std::u16string recipients;
    std::u16string from;
    try {
        // The key is passed as a pointer to this local copy, so any change the reader makes to it
        // does not reach the caller. recipients, from and record are dropped on return.
        reader_->LoadItemContent(itemType, &key, recipients, from, &record, false);
    } catch (...) {
        // The preview stays as far as the load got; nothing is reported.
    }
}

void CMainFrame::PostFolderRequest(TreeItem folder) {
    // The lambda runs after the current event as a new request through OnFolderSelected. With the
    // frame as its context object, it is dropped if the frame is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, folder] { OnFolderSelected(folder); }, Qt::QueuedConnection);
}

void CMainFrame::PostItemRequest(int itemType, int64_t key) {
    QMetaObject::invokeMethod(
        this, [this, itemType, key] { OnItemSelected(itemType, key); }, Qt::QueuedConnection);
}

void CMainFrame::SetPreviewHeader(const QString& from, const QString& subject, int itemType,
                                  const QString& date) {
    // The date is kept only to be shown when the item request follows.
    itemDateText_ = date;
    previewView_->SetHeader(from.toStdU16String(), subject.toStdU16String(), itemType);
}

void CMainFrame::OnScanFinished() {
    EnablePanes(true);
}

void CMainFrame::OnStopRequest() {
    // A stop asked for while nothing runs would end the next item load before it read anything.
    if (!IsBusy()) return;
    loads_.RequestStop();
}

// ----- Enable rules -----

bool CMainFrame::IsListViewActive() const {
    return listViewActive_;
}

bool CMainFrame::IsCommandEnabledByFrame(int id) const {
    // Outside the list view, the rules depend only on the listed item count, whether a folder load
    // runs, and calendar mode.
    return IsListCommandEnabled(id, ListCommandRules::kFrame,
                                {listedItemCount_, loads_.IsFolderLoadRunning(), calendarFlag_});
}

void CMainFrame::UpdateCommandUI() {
    const bool viewRules = IsListViewActive();
    // Every id in the range is tried, and ids with no action in the list view are skipped.
    for (int id = ID_SAVE_LIST_HTML; id <= ID_CALENDAR_MONTH; ++id) {
        QAction* action = listView_->CommandAction(id);
        if (action == nullptr) continue;
        action->setEnabled(viewRules ? listView_->IsCommandEnabled(id)
                                     : IsCommandEnabledByFrame(id));
    }
    listView_->ToolBar()->update();
    toolBar_->update();
}

// ----- Pre-translation: banner zone, Ctrl+R, Ctrl+X -----

bool CMainFrame::InBannerZone(const QPoint& globalPos) const {
    return ::InBannerZone(frameGeometry(), globalPos);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // This check runs before the busy check below, so the web engine is started once, the first
    // time the window is exposed, even if work is running.
    if (!browserAsked_ && event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        // Once the window has been drawn, the web engine starts (while the user chooses a
        // database): the first body does not wait for it.
        browserAsked_ = true;
        // Queued, so the browser is prepared after the expose event has been handled.
        QMetaObject::invokeMethod(
            this, [this] { previewView_->GetHostDialog()->PrepareBrowser(); },
            Qt::QueuedConnection);
    }
    // Keys and the banner act only for the frame's own widgets, and not while work runs (the
    // work's event dispatching bypasses them).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this || IsBusy())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The banner zone turns mouse events into an action: it pushes the hand cursor on
            // entry, pops it on leaving, and opens the banner page on a left click.
            switch (banner_.OnMouse(event->type(), mouse->timestamp(),
                                    mouse->globalPosition().toPoint(),
                                    mouse->button() == Qt::LeftButton, frameGeometry())) {
                case CBannerZone::Action::kShowHand:
                    QApplication::setOverrideCursor(Qt::PointingHandCursor);
                    break;
                case CBannerZone::Action::kRestoreCursor:
                    QApplication::restoreOverrideCursor();
                    break;
                case CBannerZone::Action::kOpenPage:
                    OpenInShell(QUrl(bannerPage_));
                    break;
                case CBannerZone::Action::kNone:
                    break;
            }
            break;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // R or X with Ctrl held, whatever other modifier is held with it.
            const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
            if (ctrl && key->key() == Qt::Key_R) {
                // Returning true consumes the key, so the focused widget never sees it.
                OnSelectFile();
                return true;
            }
            if (ctrl && key->key() == Qt::Key_X) {
                // The close is queued, so closeEvent and its confirmation run after this key event
                // has been fully handled.
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The reader's progress callback dispatches pending events, letting clicks, stop requests and
// folder or item requests arrive during the walk. It then returns the frame's stop flag, which
// those events may just have set.
bool PumpMessagesAndCheckCancel(void* context) {
    QCoreApplication::processEvents();
    return static_cast<const CMainFrame*>(context)->StopFlag();
}
