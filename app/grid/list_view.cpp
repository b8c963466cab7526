/*
 * Builds the list pane from a toolbar, a busy animation, a caption bar, the item grid and the
 * planner, and places them by hand on each resize rather than through a layout. Each toolbar
 * action is kept in actions_ under its command id and calls a member handler; whether it is
 * enabled comes from the shared rule table, fed with itemCount_, busy_ and calendarShown_. A
 * folder load drives the pane through SetFolderCaption, SetBusy and UpdateItemCount. A change of
 * the selected row becomes two signals carrying the row's texts, type image and key; selecting the
 * same row again, recognised by its serial, sends nothing.
 */
#include "app/grid/list_view.h"

#include <QEvent>
#include <QFile>
#include <QLayout>
#include <QToolButton>

#include "app/command_ids.h"
#include "app/grid/html_list_report.h"
#include "app/grid/list_command_rules.h"
#include "app/image_lists.h"
#include "app/shell_services.h"

namespace {
constexpr int kTopRow = 25;
constexpr int kToolBarWidth = 170;
constexpr int kAnimationWidth = 21;
}  // namespace

CTesselListView::CTesselListView(QWidget* parent) : QWidget(parent) {
    grid_ = new CItemGridWidget(this);
    caption_ = new CCaptionBar("", this);
    animation_ = new CBusyAnimation(this);
    planner_ = new CPlannerWidget(this);
    // The planner starts in the week view, type 2 of PlannerType.
    planner_->SetView(CPlannerWidget::View::Week);
    planner_->setObjectName("planner");

    toolBar_ = new QToolBar(this);
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->setContentsMargins(1, 1, 1, 1);
    // Seven buttons of 23 x 22 pixels fit the 170 pixels of the toolbar.
    toolBar_->layout()->setSpacing(0);
    toolBar_->setStyleSheet(
        "QToolBar { border: 0px; padding: 1px; spacing: 0px; }"
        " QToolButton { padding: 1px; margin: 0px; }");
    // Each text is the prompt, a newline and the tooltip.
    AddCommand(ID_SAVE_LIST_HTML, "tb_save_html",
               "Save list information to HTML file\nSave list information to HTML file",
               &CTesselListView::OnSaveListToHtml);
    AddCommand(ID_STOP_PROCESS, "tb_stop", "Stop current process \n Stop current process ",
               &CTesselListView::OnStopProcess);
    AddCommand(ID_TOGGLE_CALENDAR, "tb_calendar",
               "Show/hide Calendar view\nShow/hide Calendar view",
               &CTesselListView::OnToggleCalendar);
    AddCommand(ID_CALENDAR_DAY, "tb_day", "Show one day\nShow one day",
               &CTesselListView::OnCalendarDay);
    AddCommand(ID_CALENDAR_WORKWEEK, "tb_workweek", "Show working days\nShow working days",
               &CTesselListView::OnCalendarWorkWeek);
    AddCommand(ID_CALENDAR_WEEK, "tb_week", "Show week days \n Show week days",
               &CTesselListView::OnCalendarWeek);
    AddCommand(ID_CALENDAR_MONTH, "tb_month", "Show month days \n Show month days",
               &CTesselListView::OnCalendarMonth);

    // With mouse tracking on, the viewport gets MouseMove events even when no button is held, and
    // the filter below uses them to give the grid the focus.
    connect(grid_, &CItemGridWidget::SelectedRowChanged, this, [this] { OnListSelChanged(); });
    grid_->viewport()->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    // The children are placed at the widget's present size here, without waiting for a resize
    // event.
    LayoutTopRow();
    LayoutGridAndPlanner();
}

QAction* CTesselListView::AddCommand(int id, const QString& icon, const QString& text,
                                     void (CTesselListView::*handler)()) {
    // The text splits at its first newline: the part before it is the status-bar prompt, and
    // everything after it is the tooltip. A text with no newline gives an empty tooltip, and in "
    // \n " the tooltip keeps its leading space.
    const QString prompt = text.section('\n', 0, 0);
    const QString tip = text.section('\n', 1);
    QAction* action = toolBar_->addAction(ArtworkIcon(icon), tip);
    action->setToolTip(tip);
    action->setStatusTip(prompt);
    // The id is stored both as the action's data and as its key in actions_, so CommandAction(id)
    // finds it; an unknown id gives a null action from QMap::value.
    action->setData(id);
    if (QWidget* button = toolBar_->widgetForAction(action)) button->setFixedSize(23, 22);
    // The lambda captures the member-function pointer and calls it on this, so one AddCommand
    // serves every handler.
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    actions_.insert(id, action);
    return action;
}

int CTesselListView::PlannerType() const {
    // Both planner-type methods cast between int and the planner's View enum, so the numbers 0 to
    // 3 used by the four calendar handlers rely on that enum's order.
    return static_cast<int>(planner_->GetView());
}

void CTesselListView::SetPlannerType(int type) {
    planner_->SetView(static_cast<CPlannerWidget::View>(type));
}

void CTesselListView::resizeEvent(QResizeEvent*) {
    LayoutTopRow();
    LayoutGridAndPlanner();
}

void CTesselListView::LayoutTopRow() {
    const int cx = width();
    toolBar_->setGeometry(0, 0, kToolBarWidth, kTopRow);
    // While busy, the animation takes 21 pixels right of the toolbar and the caption gives them
    // up: at a width of 600 the caption is 409 pixels wide from x = 191; when not busy the
    // animation gets an empty rectangle and the caption is 430 pixels wide from x = 170.
    if (busy_) {
        animation_->setGeometry(kToolBarWidth, 0, kAnimationWidth, kTopRow);
        caption_->setGeometry(kToolBarWidth + kAnimationWidth, 0,
                              cx - kToolBarWidth - kAnimationWidth, kTopRow);
    } else {
        animation_->setGeometry(0, 0, 0, 0);
        caption_->setGeometry(kToolBarWidth, 0, cx - kToolBarWidth, kTopRow);
    }
}

void CTesselListView::LayoutGridAndPlanner() {
    const int cx = width();
    const int cy = height();
    if (calendarShown_) {
        // The grid gets the left half, rounded down, and the planner gets the rest: at a width of
        // 601 the grid is 300 pixels wide and the planner 301 pixels wide from x = 300.
        grid_->setGeometry(0, kTopRow, cx / 2, cy - kTopRow);
        planner_->setGeometry(cx / 2, kTopRow, cx - cx / 2, cy - kTopRow);
    } else {
        grid_->setGeometry(0, kTopRow, cx, cy - kTopRow);
        planner_->setGeometry(0, 0, 0, 0);
    }
}

void CTesselListView::SetFolderCaption(const QString& text, const QIcon& icon, bool calendar) {
    caption_->SetCaption(text, icon);
    captionText_ = text;
    calendarShown_ = calendar;
    LayoutGridAndPlanner();
    // The count goes back to 0 for the new folder, which disables the HTML report under the rules
    // until UpdateItemCount reads the grid.
    itemCount_ = 0;
}

int CTesselListView::UpdateItemCount(const QIcon& icon) {
    // The caption is first reset to the bare text, so an empty grid shows no count; with 42 rows
    // it reads the text followed by " (42 )".
    caption_->SetCaption(captionText_, icon);
    itemCount_ = grid_->GetRowCount();
    if (itemCount_ == 0) return 0;
    caption_->SetCaption(captionText_ + QStringLiteral(" (%1 )").arg(itemCount_), icon);
    return itemCount_;
}

void CTesselListView::SetBusy(bool busy) {
    busy_ = busy;
    LayoutTopRow();
}

bool CTesselListView::IsCommandEnabled(int id) const {
    // busy_ is passed as folderLoading, so under the list view's rules Stop is enabled only while
    // the busy animation shows.
    return IsListCommandEnabled(id, ListCommandRules::kListView,
                                {itemCount_, busy_, calendarShown_});
}

QString CTesselListView::AskReportFolder() {
    QString folder = ChooseFolder(this, "Select location to save HTML file");
    if (folder.isEmpty()) return {};
    if (!folder.endsWith('/')) folder += '/';
    const QByteArray type = FileSystemTypeOf(folder);
    // A folder whose file system is one of the two optical-disc types is refused with a message
    // and gives an empty result.
    if (type == "iso9660" || type == "udf") {
        ShowMessage(this, "Please appropriate path for saving HTNL file");
        return {};
    }
    return folder;
}

void CTesselListView::OnSaveListToHtml() {
    const QString folder = AskReportFolder();
    if (folder.isEmpty()) return;
    CReportFile file;
    // The folder goes to the report file in the local 8-bit file-name encoding; when Create fails,
    // nothing is written and nothing is opened.
    if (!file.Create(QFile::encodeName(folder).toStdString())) return;
    const int rows = grid_->GetRowCount();
    file.Write(kReportHead);
    // The row and line buffers are reused: their storage stays from row to row.
    std::string line;
    GridRow cells;
    for (int index = 0; index < rows; ++index) {
        // The row buffer is resized only when this row's cell count differs from the previous
        // row's, so the text storage of its cells is reused.
        const int given = grid_->CellCount(index);
        if (cells.cells.size() != static_cast<size_t>(given)) cells.cells.resize(given);
        // Only the cells the report shows are read.
        for (const ReportColumn& column : kReportColumns)
            if (column.gridColumn < given)
                grid_->CellOf(index, column.gridColumn, &cells.cells[column.gridColumn]);
        line.clear();
        // Report columns at or past the row's cell count are not read, and AppendReportRow numbers
        // the rows from 1.
        AppendReportRow(&line, index + 1, cells);
        file.Write(line);
    }
    file.Write(kReportTail);
    // The finished file is handed to the desktop only when Finish succeeds; its 8-bit path is
    // decoded back to a QString to build the file URL.
    if (!file.Finish()) return;
    OpenInShell(QUrl::fromLocalFile(QFile::decodeName(file.Path().c_str())));
}

void CTesselListView::OnStopProcess() {
    emit StopRequested();
}

void CTesselListView::OnToggleCalendar() {
    // The flag is flipped first so that CalendarToggled carries the new state; the relayout then
    // gives the right half to the planner or takes it back.
    calendarShown_ = !calendarShown_;
    emit CalendarToggled(calendarShown_);
    LayoutGridAndPlanner();
}

void CTesselListView::OnCalendarDay() {
    SetPlannerType(0);
}
void CTesselListView::OnCalendarWorkWeek() {
    SetPlannerType(1);
}
void CTesselListView::OnCalendarWeek() {
    SetPlannerType(2);
}
void CTesselListView::OnCalendarMonth() {
    SetPlannerType(3);
}

void CTesselListView::OnListSelChanged() {
    const int row = grid_->SelectedRow();
    const quint64 serial = grid_->RowSerial(row);
    // An unselected row of -1 gives serial 0. When nothing is selected, or the selected row has
    // the serial last acted on, no signal is sent and only the focus goes back to the grid;
    // because serials are never reused, a new row at the same position still counts as a change.
    if (row < 0 || serial == lastRow_) {
        grid_->setFocus();
        return;
    }
    lastRow_ = serial;
    const GridRow cells = grid_->RowCells(row);
    // RowCells returns all kGridColumnCount cells, so indexing by the column constants stays
    // inside the vector; tabs in From and Subject become spaces before the header is sent.
    QString from = QString::fromStdU16String(cells.cells[kGridFrom].text);
    QString subject = QString::fromStdU16String(cells.cells[kGridSubject].text);
    from.replace('\t', ' ');
    subject.replace('\t', ' ');
    const QString date = QString::fromStdU16String(cells.cells[kGridDate].text);
    const int type = cells.cells[kGridType].image;
    const qint64 key = cells.cells[kGridKey].value;
    emit PreviewHeaderRequested(from, subject, type, date);
    // With direct connections the item load runs inside this emit, so an exception thrown by its
    // receiver arrives at this catch.
    try {
        emit ItemRequested(type, key);
    } catch (...) {
        // An item load that fails leaves the preview as far as it got.
    }
    grid_->setFocus();
}

bool CTesselListView::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse move over the grid's viewport gives the grid the focus; the event is still passed
    // on, not filtered out.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) grid_->setFocus();
    return QWidget::eventFilter(watched, event);
}
