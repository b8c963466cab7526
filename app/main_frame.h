// The main window: menu bar, main toolbar, status bar, the folder pane on the left and the item
// list over the item preview on the right. It holds the settings and the busy and close-pending
// state that coordinate long work, and decides what a close request does while work runs. Folder
// and item requests go to its load controller (app/load_controller.h), which runs the loads
// through the frame.
#pragma once

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMap>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <array>
#include <memory>

#include "app/banner_zone.h"
#include "app/dialogs/progress_wait_dlg.h"
#include "app/grid/list_view.h"
#include "app/load_controller.h"
#include "app/main_tool_bar.h"
#include "app/preview/preview_view.h"
#include "app/reader_wiring.h"
#include "app/tree/folder_view.h"

class CEdbReader;

class CMainFrame : public QMainWindow, private ILoadHost {
    Q_OBJECT
  public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The panes.
    CTesselFolderView* FolderView() const { return folderView_; }
    CTesselListView* ListView() const { return listView_; }
    CTesselMailPreviewView* PreviewView() const { return previewView_; }
    QSplitter* LeftSplitter() const { return leftSplitter_; }
    QSplitter* RightSplitter() const { return rightSplitter_; }
    CMainToolBar* MainToolBar() const { return toolBar_; }
    CProgressWaitDlg* ProgressDialog() const { return progressDlg_; }
    QAction* CommandAction(int id) const { return actions_.value(id); }

    // State.
    int Look() const { return look_; }
    bool AdvancedSetting(int n) const { return n >= 1 && n <= 6 && advanced_[n - 1]; }
    bool IsBusy() const { return busyDepth_ > 0; }
    bool StopFlag() const { return loads_.StopRequested(); }
    void ClearStopFlag() { loads_.ClearStop(); }
    bool IsClosePending() const { return closePending_; }
    int ListedItemCount() const { return listedItemCount_; }
    void SetListedItemCount(int count) { listedItemCount_ = count; }
    bool CalendarFlag() const { return calendarFlag_; }
    void SetCalendarFlag(bool on) { calendarFlag_ = on; }
    QString ItemDateText() const { return itemDateText_; }

    // Running work: a scan, a folder load or an item load counts from BeginWork to EndWork.
    // Work may nest (loads dispatch events); the busy state ends with the outermost, and only
    // then a close confirmed meanwhile is carried out.
    void BeginWork() override;
    void EndWork() override;

    // The reader of the open database; nullptr when none is open.
    CEdbReader* Reader() const { return reader_.get(); }
    QString DatabasePath() const { return databasePath_; }
    QString StreamPath() const { return streamPath_; }
    QString WorkFolder() const { return workFolder_; }

    // The fixed wait between the source selection and the opening, in milliseconds.
    static constexpr int kOpenDelayMs = 2000;
    // The frame's size until it is maximised.
    static constexpr QSize kNormalSize{1024, 768};
    // The start's source selection waits at most this long for the maximised frame (a window
    // system without a window manager never maximises it), looking every kStartPollMs.
    static constexpr int kMaxStartWaitMs = 1000;
    static constexpr int kStartPollMs = 20;

    // Commands.
    void OnSelectFile();
    // Opens and scans a database into the panes; called by OnSelectFile while the frame is busy.
    bool OpenAndScanDatabase(const QString& databasePath, const QString& streamPath,
                             const QString& workFolder);
    // Folder-request state: a folder load is running, the folder it loads.
    bool IsFolderLoadRunning() const { return loads_.IsFolderLoadRunning(); }
    TreeItem LoadingFolder() const { return loads_.LoadingFolder(); }
    bool IsItemLoadRunning() const { return loads_.IsItemLoadRunning(); }
    void OnAbout();
    void OnSaveToPst();
    void OnFileNew();
    void OnFileOpen();
    bool OpenDocumentFile(const QString& path);
    void OnApplicationLook(int look);

    // The pane whose rules decide the list toolbar's enable state: the list view while it
    // holds the focus, the frame otherwise.
    bool IsListViewActive() const;
    // Refreshes the enable state of the list toolbar's commands.
    void UpdateCommandUI();
    // The frame's own enable rule for a list toolbar command.
    bool IsCommandEnabledByFrame(int id) const;

    // The banner zone, in global coordinates.
    bool InBannerZone(const QPoint& globalPos) const;

    // Closes the frame without asking (a confirmed close carried out later).
    void CloseFrameNow();

  public slots:
    // The user messages (each a queued or direct call). The start's source selection is centred
    // on the frame, so it opens once the frame has the maximised geometry it was shown with,
    // which the window system gives it some time after the request (under X11 once the window
    // manager has answered).
    void OnStartSelectFile();
    void OnFolderSelected(TreeItem item);
    void OnItemSelected(int itemType, qint64 key);
    void OnScanFinished();
    void OnStopRequest();
    void SetPreviewHeader(const QString& from, const QString& subject, int itemType,
                          const QString& date);

  signals:
    // Each folder or item request as it is served (a request that arrives during an item load is
    // served, and reported, once that load has ended).
    void FolderRequested(TreeItem item);
    void ItemRequested(int itemType, qint64 key);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The frame has the geometry it was shown with: not asked to be maximised, or maximised.
    bool HasShownGeometry() const;
    bool OnCreate();
    void OnCreateClient();
    void SizePanes();
    void OnClose(QCloseEvent* event);
    QAction* MakeCommand(int id, const QString& text, const QString& prompt, const QString& tip);
    void EnablePanes(bool enabled);
    // The icon of the folder's tree image; none for an image out of the list.
    QIcon FolderIcon(TreeItem folder) const;

    // The loads, as the load controller runs them.
    void FolderRequestServed(TreeItem folder) override;
    void ItemRequestServed(int itemType, int64_t key) override;
    bool HasDatabase() const override { return reader_ != nullptr; }
    void ShowFolderLoading(TreeItem folder) override;
    void ReadFolder(TreeItem folder) override;
    void ShowFolderLoaded(TreeItem folder) override;
    void EndBusyLook() override;
    void EnableSelection(bool enabled) override;
    void LoadItem(int itemType, int64_t key) override;
    void PostFolderRequest(TreeItem folder) override;
    void PostItemRequest(int itemType, int64_t key) override;

    // Panes and bars.
    QSplitter* leftSplitter_ = nullptr;
    QSplitter* rightSplitter_ = nullptr;
    CTesselFolderView* folderView_ = nullptr;
    CTesselListView* listView_ = nullptr;
    CTesselMailPreviewView* previewView_ = nullptr;
    CMainToolBar* toolBar_ = nullptr;
    CProgressWaitDlg* progressDlg_ = nullptr;
    QMap<int, QAction*> actions_;
    QTimer idleUpdate_;

    // The open database, and what each reader made for one is wired to.
    std::unique_ptr<CEdbReader> reader_;
    ReaderWiring readerWiring_;

    // Folder and item requests, and the stop flag.
    CLoadController loads_{this};

    // State.
    int listedItemCount_ = 0;
    bool calendarFlag_ = false;
    int look_ = 0;
    QString workFolder_;
    QString itemDateText_;
    QString databasePath_;
    QString streamPath_;
    std::array<bool, 6> advanced_{};
    bool closePending_ = false;
    int busyDepth_ = 0;
    bool closingNow_ = false;
    bool panesSized_ = false;
    bool browserAsked_ = false;
    int startWaitedMs_ = 0;
    bool listViewActive_ = false;
    CBannerZone banner_;
    QString bannerPage_;
};

// Dispatches the pending events and tells whether the user asked to stop: the progress callback
// of every walk, with the main frame as its context.
bool PumpMessagesAndCheckCancel(void* context);
