// The calendar beside the item list: one day, working days, week and month views of the
// appointments the store adds. It shows, it never edits.
#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/planner.h"

class QFontMetrics;
class QScrollBar;

class CPlannerWidget : public QWidget, public IPlanner {
    Q_OBJECT

  public:
    enum class View { Day, WorkWeek, Week, Month };

    // One appointment (or the part of it that falls on one day of the time grid) as drawn.
    struct DrawnAppointment {
        int index = -1;  // the appointment, in the order of adding
        QDate firstDay;  // the days the drawn rectangle covers
        QDate lastDay;
        QRect rect;
    };

    explicit CPlannerWidget(QWidget* parent = nullptr);
    ~CPlannerWidget() override;

    void SetView(View view);
    View GetView() const { return m_view; }
    QDate CurrentDate() const { return m_date; }
    int AppointmentCount() const { return static_cast<int>(m_items.size()); }

    // IPlanner
    void AddAppointment(const Appointment& appointment, bool redraw) override;
    void RemoveAllAppointments(bool redraw) override;
    void SetDate(const CivilTime& date, bool redraw) override;

    // The first and last day the current view shows.
    QDate FirstVisibleDate() const;
    QDate LastVisibleDate() const;
    static void DateRangeOf(View view, QDate date, QDate* first, QDate* last);

    // Indices of the appointments that touch the day (any part of them lies on it).
    std::vector<int> AppointmentsOnDay(QDate day) const;
    // What the current view draws, at the widget's current size.
    std::vector<DrawnAppointment> DrawnAppointments() const;
    // The rectangle of a visible day (its column or month cell); empty for days not shown.
    QRect DayRect(QDate day) const;
    // Appointments of visible month cells that did not fit and are counted as "+N".
    int HiddenAppointmentCount() const;

    QColor AppointmentColor(int index) const;
    QString AppointmentText(int index) const;
    // A Windows colour value 0x00BBGGRR as a colour.
    static QColor ColorFromColorRef(uint32_t colorRef);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Item {
        int64_t start = 0;  // seconds on a continuous civil clock: Julian day * 86400 + time of day
        int64_t end = 0;    // exclusive; equal to start for an appointment without duration
        QString text;
        QColor color;
        bool allDay = false;
        bool valid = false;
    };
    struct Column {
        QDate day;
        QRect rect;  // the whole column or cell
    };
    struct Layout {
        bool valid = false;
        QRect header;
        QRect band;  // appointments of a whole day or longer, above the time grid
        QRect grid;  // the hours
        QRect ruler;
        int hourHeight = 0;
        int offset = 0;  // pixels of the day scrolled away above the grid
        std::vector<Column> columns;
        std::vector<DrawnAppointment> drawn;
        std::vector<std::pair<QRect, int>> more;  // month cells with appointments left out
        int hidden = 0;
    };

    bool IsTimeView() const { return m_view != View::Month; }
    bool InBand(const Item& item) const;
    void IndexItem(int index);
    void CollectOnDay(int64_t julianDay, std::vector<int>* out) const;
    void Invalidate(bool redraw);
    const Layout& CurrentLayout() const;
    void BuildLayout(Layout* layout) const;
    void BuildTimeLayout(Layout* layout) const;
    void BuildMonthLayout(Layout* layout) const;
    void UpdateScrollBar() const;
    void OnScroll(int value);
    void PaintTimeView(QPainter& painter, const QRect& exposed) const;
    void PaintMonthView(QPainter& painter, const QRect& exposed) const;
    void PaintAppointment(QPainter& painter, const DrawnAppointment& drawn, bool showTime) const;
    QString HeaderText(QDate day, int form) const;
    int HeaderForm(const std::vector<Column>& columns, int width,
                   const QFontMetrics& metrics) const;

    View m_view = View::Week;
    QDate m_date;
    std::vector<Item> m_items;
    // Appointments by the days they touch; long ones (see the source) are kept apart and scanned.
    std::unordered_map<int64_t, std::vector<int>> m_byDay;
    std::vector<int> m_long;
    QScrollBar* m_scroll = nullptr;
    int m_topSeconds = 8 * 3600;  // time of day at the top of the visible time grid
    mutable Layout m_layout;
};
