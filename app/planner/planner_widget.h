// The calendar beside the item list: one day, working days, week and month views of the
// appointments the store adds. It shows, it never edits. What it shows is held by CPlannerModel
// and placed by LayOutPlanner; the widget paints that, passes the wheel to its scroll bar and
// keeps the scroll bar in step with the layout.
#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/planner/planner_layout.h"
#include "app/planner/planner_model.h"
#include "store/planner.h"

class QScrollBar;

class CPlannerWidget : public QWidget, public IPlanner {
    Q_OBJECT

  public:
    using View = PlannerView;
    using DrawnAppointment = PlannerDrawnAppointment;

    explicit CPlannerWidget(QWidget* parent = nullptr);
    ~CPlannerWidget() override;

    void SetView(View view);
    View GetView() const { return model_.View(); }
    QDate CurrentDate() const { return model_.Date(); }
    int AppointmentCount() const { return model_.Count(); }

    // IPlanner
    void AddAppointment(const Appointment& appointment, bool redraw) override;
    void RemoveAllAppointments(bool redraw) override;
    void SetDate(const CivilTime& date, bool redraw) override;

    // The first and last day the current view shows.
    QDate FirstVisibleDate() const { return model_.FirstVisibleDate(); }
    QDate LastVisibleDate() const { return model_.LastVisibleDate(); }

    // Indices of the appointments that touch the day (any part of them lies on it).
    std::vector<int> AppointmentsOnDay(QDate day) const { return model_.AppointmentsOnDay(day); }
    // What the current view draws, at the widget's current size.
    std::vector<DrawnAppointment> DrawnAppointments() const;
    // The rectangle of a visible day (its column or month cell); empty for days not shown.
    QRect DayRect(QDate day) const;
    // Appointments of visible month cells that did not fit and are counted as "+N".
    int HiddenAppointmentCount() const;

    QColor AppointmentColor(int index) const;
    QString AppointmentText(int index) const;
    // A Windows colour value 0x00BBGGRR as a colour.
    static QColor ColorFromColorRef(uint32_t colorRef) { return ::ColorFromColorRef(colorRef); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    PlannerMetrics Metrics() const;
    // The layout at the widget's current size, computed when first asked for after a change.
    const PlannerLayout& CurrentLayout() const;
    // After a change that leaves the areas and the scroll range as they are (an appointment that
    // is not a band bar): the appointments are placed again when next asked for.
    void Invalidate(bool redraw);
    // After any other change: the layout computed now and the scroll bar set to it.
    void Relayout(bool redraw);
    void SetScrollBar(const PlannerScrollRange& range);
    void OnScroll(int value);
    void PaintTimeView(QPainter& painter, const PlannerLayout& layout, const QRect& exposed) const;
    void PaintMonthView(QPainter& painter, const PlannerLayout& layout, const QRect& exposed) const;
    void PaintAppointment(QPainter& painter, const DrawnAppointment& drawn, bool showTime) const;

    CPlannerModel model_;
    QScrollBar* scroll_ = nullptr;
    int topSeconds_ = 8 * 3600;  // time of day at the top of the visible time grid
    bool bandHasRoom_ = false;   // as the last layout computed by Relayout found it
    mutable std::optional<PlannerLayout> layout_;
    mutable QSize layoutSize_;  // the size layout_ was computed for
};
