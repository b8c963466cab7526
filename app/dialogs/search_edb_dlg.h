// "Search EDB File": the user names a folder, starts the search for database files below it,
// watches the folders go by, may stop it, and picks one found file, which the dialog hands back.
//
// The search runs inside the Search click on the user-interface thread; the finder's callback
// dispatches pending events after every folder and every find (and while a large folder is
// read), which is how Stop, the progress timer and painting reach the dialog meanwhile. The
// status text and the list take in what the finder reported at most once per refresh interval:
// drawing them after each of thousands of finds would make the search many times slower.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTreeView>

#include "app/busy_animation.h"
#include "app/dialogs/dialog_units.h"
#include "app/dialogs/search_result_model.h"
#include "platform/file_search.h"

class CSearchEdbDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSearchEdbDlg(QWidget* parent = nullptr);

    // The chosen file's path, after the dialog ended with Accepted.
    QString GetSelectedPath() const { return path_; }
    // True while a search runs (one flag for the whole program).
    static bool IsSearchRunning() { return running_; }

    // Buttons.
    void OnBrowse();
    // Starts a search, or stops the running one; returns when the search has ended.
    void OnSearch();
    void OnOkButton();

    // The controls.
    QLabel* StatusText() const { return status_; }            // 1053
    CBusyAnimation* Animation() const { return animation_; }  // 1054
    QLineEdit* PathEdit() const { return pathEdit_; }         // 1042
    QPushButton* BrowseButton() const { return browse_; }     // 1037
    QPushButton* SearchButton() const { return search_; }     // 1036
    QProgressBar* ProgressBar() const { return progress_; }   // 1055
    QTreeView* ResultList() const { return list_; }           // 1046
    QPushButton* OkButton() const { return ok_; }             // 1034
    QPushButton* CancelButton() const { return cancel_; }     // 1035
    const CSearchResultModel& Results() const { return model_; }
    // The row last selected, -1 for none.
    int SelectionMark() const;
    // How often the status text and the list show the finder's progress during a search; 0
    // shows every folder and find as it is reported.
    void SetRefreshInterval(int milliseconds) { refreshInterval_ = milliseconds; }

  protected:
    // The check of OK: a selected row ends the dialog with its path.
    void accept() override;
    // A close request never ends the dialog; during a search it stops the search.
    void closeEvent(QCloseEvent* event) override;
    // Enter and Escape do nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    static void OnFileFound(CFileSearch* finder, int code, void* context);
    void OnRunSearch();
    void SetSearching(bool searching);
    // Shows the finds and the folder reported since the last refresh.
    void Refresh();
    QPushButton* AddButton(const QString& text, int x, int y, int width, int height);

    // The dialog font's units, measured once for the whole layout.
    const CDialogUnits du_{font()};
    QPushButton* cancel_;
    QPushButton* ok_;
    QPushButton* search_;
    QPushButton* browse_;
    QLabel* status_;
    QLineEdit* pathEdit_;
    QTreeView* list_;
    QProgressBar* progress_;
    CBusyAnimation* animation_;
    CFileSearch finder_;
    CSearchResultModel model_{&finder_};  // shows finder_'s results
    QString path_;
    QPersistentModelIndex selectionMark_;
    int progressTimer_ = 0;
    int refreshInterval_;
    QElapsedTimer sinceRefresh_;  // invalid until the search's first refresh
    bool statusPending_ = false;  // a folder or find was reported since the last refresh

    static bool running_;
};
