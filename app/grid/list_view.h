// The item list pane: a toolbar, the busy animation and the folder caption in a 25-pixel top
// row; below it the item grid and, when the calendar is shown, the planner in the right half.
#pragma once

#include <QAction>
#include <QIcon>
#include <QMap>
#include <QToolBar>
#include <QWidget>

#include "app/busy_animation.h"
#include "app/caption_bar.h"
#include "app/grid/item_grid_widget.h"
#include "app/planner/planner_widget.h"

class CTesselListView : public QWidget {
    Q_OBJECT
  public:
    explicit CTesselListView(QWidget* parent = nullptr);

    CItemGridWidget* Grid() const { return grid_; }
    CPlannerWidget* Planner() const { return planner_; }
    CBusyAnimation* BusyAnimation() const { return animation_; }
    CCaptionBar* Caption() const { return caption_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QAction* CommandAction(int id) const { return actions_.value(id); }

    // Caption and count.
    void SetFolderCaption(const QString& text, const QIcon& icon, bool calendar);
    int UpdateItemCount(const QIcon& icon);

    // The busy state of a folder load: shows the animation left of the caption or hides it.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_; }
    bool IsCalendarShown() const { return calendarShown_; }
    int ItemCount() const { return itemCount_; }
    // Planner type: 0 one day, 1 working days, 2 week, 3 month.
    int PlannerType() const;

    // The list view's enable rule for a command of its toolbar.
    bool IsCommandEnabled(int id) const;

    // Commands of the toolbar. The report writes the grid's rows into a new file in a folder the
    // user picks and opens it with the desktop.
    void OnSaveListToHtml();
    // The folder for the report, ending in '/'; empty when there is none to use (cancelled, or a
    // folder on a CD-ROM, which is refused with a message).
    QString AskReportFolder();
    void OnStopProcess();
    void OnToggleCalendar();
    void OnCalendarDay();
    void OnCalendarWorkWeek();
    void OnCalendarWeek();
    void OnCalendarMonth();

    // A change of the grid's selected row.
    void OnListSelChanged();

  signals:
    // Sent (direct connections) on a change of the selected row: first the header, then the
    // item request with the row's type and 64-bit key.
    void PreviewHeaderRequested(const QString& from, const QString& subject, int type,
                                const QString& date);
    void ItemRequested(int type, qint64 key);
    // The Stop command: the frame's stop request, called directly.
    void StopRequested();
    // The calendar was switched on or off by the toggle command.
    void CalendarToggled(bool shown);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LayoutTopRow();
    void LayoutGridAndPlanner();
    void SetPlannerType(int type);
    QAction* AddCommand(int id, const QString& icon, const QString& text,
                        void (CTesselListView::*)());

    QToolBar* toolBar_;
    CBusyAnimation* animation_;
    CCaptionBar* caption_;
    CItemGridWidget* grid_;
    CPlannerWidget* planner_;
    QMap<int, QAction*> actions_;

    quint64 lastRow_ = 0;  // serial of the row last acted on, 0 for none
    QString captionText_;
    bool busy_ = false;
    bool calendarShown_ = false;
    int itemCount_ = 0;
};
