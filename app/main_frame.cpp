#include "app/main_frame.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>

#include "app/about_info_dlg.h"
#include "app/app_settings.h"
#include "app/application_look.h"
#include "app/command_ids.h"
#include "app/image_lists.h"
#include "app/shell_services.h"

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    look_ = ReadApplicationLook();
    setWindowTitle("Vantorview - Version 11.05.01");
    setWindowIcon(ArtworkIcon("vantorview"));
    resize(1024, 768);
    OnCreate();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    if (handCursor_) QApplication::restoreOverrideCursor();
}

QAction* CMainFrame::MakeCommand(int id, const QString& text, const QString& prompt,
                                 const QString& tip) {
    auto* action = new QAction(text, this);
    action->setStatusTip(prompt);
    action->setToolTip(tip);
    action->setData(id);
    actions_.insert(id, action);
    return action;
}

bool CMainFrame::OnCreate() {
    OnCreateClient();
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
    connect(progressDlg_, &CProgressWaitDlg::StopRequested, this, &CMainFrame::OnStopRequest,
            Qt::DirectConnection);

    advanced_ = ReadAdvancedSettings();
    bannerPage_ = ReadLinkTargets().bannerPage;

    // The list toolbar's enable state is refreshed at idle time.
    connect(&idleUpdate_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    idleUpdate_.start(250);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || now->window() != this) return;
        listViewActive_ = listView_->isAncestorOf(now);
        UpdateCommandUI();
    });
    qApp->installEventFilter(this);
    UpdateCommandUI();
    return true;
}

void CMainFrame::OnCreateClient() {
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

    connect(folderView_, &CTesselFolderView::FolderRequestPosted, this,
            &CMainFrame::OnFolderSelected, Qt::QueuedConnection);
    connect(folderView_, &CTesselFolderView::FolderRequestSent, this, &CMainFrame::OnFolderSelected,
            Qt::DirectConnection);
    connect(listView_, &CTesselListView::PreviewHeaderRequested, this,
            &CMainFrame::SetPreviewHeader, Qt::DirectConnection);
    connect(listView_, &CTesselListView::ItemRequested, this, &CMainFrame::OnItemSelected,
            Qt::DirectConnection);
    connect(listView_, &CTesselListView::StopRequested, this, &CMainFrame::OnStopRequest,
            Qt::DirectConnection);
    connect(listView_, &CTesselListView::CalendarToggled, this,
            [this](bool shown) { calendarFlag_ = shown; });
}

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
    look_ = look;
    ApplyLookStyle(look);
    if (toolBar_) toolBar_->SetBannerBackground(IsBannerLook(look));
    update();
    WriteApplicationLook(look);
}

// ----- Work and close -----

void CMainFrame::BeginWork() {
    ++busyDepth_;
}

void CMainFrame::EndWork() {
    if (busyDepth_ > 0) --busyDepth_;
    if (busyDepth_ == 0 && closePending_) CloseFrameNow();
}

void CMainFrame::CloseFrameNow() {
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
    event->ignore();
    if (!AskYesNo(this, "Are you sure, you want to close this application ?")) return;
    stopFlag_ = true;
    if (IsBusy()) {
        closePending_ = true;
        return;
    }
    closingNow_ = true;
    progressDlg_->hide();
    event->accept();
}

// ----- Commands -----

void CMainFrame::OnStartSelectFile() {
    OnSelectFile();
}

void CMainFrame::OnSelectFile() {
    if (IsBusy()) {
        ShowMessage(this, "Please stop the current process.");
        return;
    }
    // The source selection and the opening of the chosen database are served here once the
    // source dialog exists; until then the command has no further effect.
    if (closePending_) CloseFrameNow();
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
    AddToRecentFileList(path);
    return true;
}

// ----- User messages -----

void CMainFrame::OnFolderSelected(TreeItem item) {
    emit FolderRequested(item);
}

void CMainFrame::OnItemSelected(int itemType, qint64 key) {
    previewView_->SetDateText(itemDateText_.toStdU16String());
    emit ItemRequested(itemType, key);
}

void CMainFrame::SetPreviewHeader(const QString& from, const QString& subject, int itemType,
                                  const QString& date) {
    itemDateText_ = date;
    previewView_->SetHeader(from.toStdU16String(), subject.toStdU16String(), itemType);
}

void CMainFrame::OnScanFinished() {
    folderView_->Tree()->setEnabled(true);
    listView_->Grid()->setEnabled(true);
    listView_->Planner()->setEnabled(true);
    previewView_->GetHostDialog()->setEnabled(true);
}

void CMainFrame::OnStopRequest() {
    stopFlag_ = true;
}

// ----- Enable rules -----

bool CMainFrame::IsListViewActive() const {
    return listViewActive_;
}

bool CMainFrame::IsCommandEnabledByFrame(int id) const {
    switch (id) {
        case ID_SAVE_LIST_HTML:
            return listedItemCount_ != 0;
        case ID_STOP_PROCESS:
        case ID_TOGGLE_CALENDAR:
            return true;
        case ID_CALENDAR_DAY:
        case ID_CALENDAR_WORKWEEK:
        case ID_CALENDAR_WEEK:
        case ID_CALENDAR_MONTH:
            return calendarFlag_;
        default:
            return true;
    }
}

void CMainFrame::UpdateCommandUI() {
    const bool viewRules = IsListViewActive();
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
    const QRect frame = frameGeometry();
    return globalPos.x() > frame.right() + 1 - 450 && globalPos.y() > frame.top() + 40 &&
           globalPos.y() < frame.top() + 100;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Keys and the banner act only for the frame's own widgets, and not while work runs (the
    // work's event dispatching bypasses them).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this || IsBusy())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // An event propagated to the parents of its receiver acts only once.
            const MouseStamp stamp{event->type(), mouse->timestamp(),
                                   mouse->globalPosition().toPoint()};
            if (stamp == lastMouse_) break;
            lastMouse_ = stamp;
            const bool inZone = InBannerZone(mouse->globalPosition().toPoint());
            if (event->type() == QEvent::MouseMove) {
                if (inZone && !handCursor_) {
                    QApplication::setOverrideCursor(Qt::PointingHandCursor);
                    handCursor_ = true;
                } else if (!inZone && handCursor_) {
                    QApplication::restoreOverrideCursor();
                    handCursor_ = false;
                }
            } else if (inZone && mouse->button() == Qt::LeftButton) {
                OpenInShell(QUrl(bannerPage_));
            }
            break;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // R or X with Ctrl held, whatever other modifier is held with it.
            const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
            if (ctrl && key->key() == Qt::Key_R) {
                OnSelectFile();
                return true;
            }
            if (ctrl && key->key() == Qt::Key_X) {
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
