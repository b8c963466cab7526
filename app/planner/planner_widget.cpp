/*
 * Paints the planner from its model and the computed layout, and keeps its scroll bar in step.
 * Every change goes to the model first, then to Invalidate, which only drops the cached layout, or
 * to Relayout, which computes it at once and copies its band room and scroll range into the
 * widget. CurrentLayout computes the layout again whenever the cache is empty or the widget's size
 * has changed. Scrolling turns the bar's value into the time of day at the top of the grid and
 * lays out again. Painting fills the background, draws the time or month view from the cached
 * layout, and frames the widget last.
 */
#include "app/planner/planner_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "app/planner/planner_text.h"

namespace {

// Working hours, drawn lighter on Monday to Friday.
constexpr int kWorkStartHour = 8;
// An exclusive end: the light working time runs from the 8:00 line to the 17:00 line.
constexpr int kWorkEndHour = 17;

const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kOffHours(0xEE, 0xF2, 0xF7);
const QColor kHeaderBackground(0xE8, 0xE6, 0xE3);
const QColor kCurrentDayHeader(0xC8, 0xDC, 0xF2);
const QColor kOtherMonth(0xF0, 0xF0, 0xF0);
const QColor kHourLine(0xC8, 0xC8, 0xC8);
const QColor kHalfHourLine(0xE4, 0xE4, 0xE4);
const QColor kFrameLine(0x9A, 0x9A, 0x9A);
const QColor kMutedText(0x80, 0x80, 0x80);

bool IsWorkingDay(QDate day) {
    // dayOfWeek counts Monday as 1, so 1 to 5 are Monday to Friday.
    return day.dayOfWeek() <= 5;
}

}  // namespace

CPlannerWidget::CPlannerWidget(QWidget* parent) : QWidget(parent) {
    // The paint event fills the whole widget before drawing, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A child of the widget, hidden until a layout reports a scroll range to show.
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->hide();
    connect(scroll_, &QScrollBar::valueChanged, this, &CPlannerWidget::OnScroll);
}

CPlannerWidget::~CPlannerWidget() = default;

void CPlannerWidget::SetView(View view) {
    // The same view changes no areas, so nothing is computed again.
    if (view == model_.View()) return;
    model_.SetView(view);
    Relayout(true);
}

void CPlannerWidget::AddAppointment(const Appointment& appointment, bool redraw) {
    const int index = model_.Add(appointment);
    // Only an appointment on a day shown changes the picture; only a band bar, and only while
    // the band can grow, changes the areas and the scroll range.
    if (!model_.IsVisible(index)) return;
    if (model_.IsTimeView() && model_.At(index).InBand() && bandHasRoom_) {
        Relayout(redraw);
    } else {
        Invalidate(redraw);
    }
}

void CPlannerWidget::RemoveAllAppointments(bool redraw) {
    model_.Clear();
    // Relayout rather than Invalidate: removing band bars can shrink the band and so change the
    // grid's area and the scroll range.
    Relayout(redraw);
}

void CPlannerWidget::SetDate(const CivilTime& date, bool redraw) {
    // A time that is no real date leaves the model's date and the layout as they were; only a
    // repaint is asked for.
    if (!model_.SetDate(date)) {
        if (redraw) update();
        return;
    }
    Relayout(redraw);
}

QColor CPlannerWidget::AppointmentColor(int index) const {
    // An index out of range gives an invalid colour instead of reaching At, which needs a valid
    // index.
    if (index < 0 || index >= AppointmentCount()) return QColor();
    return model_.At(index).color;
}

QString CPlannerWidget::AppointmentText(int index) const {
    if (index < 0 || index >= AppointmentCount()) return QString();
    return model_.At(index).text;
}

std::vector<CPlannerWidget::DrawnAppointment> CPlannerWidget::DrawnAppointments() const {
    // The cached list is copied, computed first if the cache was dropped or the size changed.
    return CurrentLayout().drawn;
}

QRect CPlannerWidget::DayRect(QDate day) const {
    for (const PlannerDayArea& area : CurrentLayout().days) {
        if (area.day == day) return area.rect;
    }
    return QRect();
}

int CPlannerWidget::HiddenAppointmentCount() const {
    return CurrentLayout().hidden;
}

PlannerMetrics CPlannerWidget::Metrics() const {
    // Every size is taken from the current font, which is why a font change lays out again in
    // changeEvent.
    const QFontMetrics metrics(font());
    PlannerMetrics sizes;
    sizes.lineHeight = metrics.height();
    sizes.rulerTextWidth = metrics.horizontalAdvance(QStringLiteral("00:00"));
    sizes.scrollBarWidth = scroll_->sizeHint().width();
    return sizes;
}

const PlannerLayout& CPlannerWidget::CurrentLayout() const {
    // Keyed by the size too: a hidden widget gets its resize event only when it is shown.
    if (!layout_ || layoutSize_ != size()) {
        // layout_ and layoutSize_ are mutable so that const getters such as DrawnAppointments can
        // refresh the cache.
        layout_.emplace();
        layoutSize_ = size();
        LayOutPlanner(model_, size(), Metrics(), topSeconds_, &*layout_);
    }
    return *layout_;
}

void CPlannerWidget::Invalidate(bool redraw) {
    layout_.reset();
    if (redraw) update();
}

void CPlannerWidget::Relayout(bool redraw) {
    // Reset first, so the layout is computed afresh even when the size has not changed.
    layout_.reset();
    const PlannerLayout& layout = CurrentLayout();
    // Kept for AddAppointment, which chooses between Invalidate and Relayout by it.
    bandHasRoom_ = layout.bandHasRoom;
    SetScrollBar(layout.scroll);
    if (redraw) update();
}

void CPlannerWidget::SetScrollBar(const PlannerScrollRange& range) {
    if (!range.shown) {
        scroll_->hide();
        return;
    }
    // valueChanged is blocked while range and value are set; otherwise setRange or setValue would
    // call OnScroll, which would lay out again from inside this layout.
    const QSignalBlocker blocker(scroll_);
    scroll_->setGeometry(range.geometry);
    scroll_->setRange(0, range.maximum);
    scroll_->setPageStep(range.pageStep);
    scroll_->setSingleStep(range.singleStep);
    scroll_->setValue(range.value);
    scroll_->show();
}

void CPlannerWidget::OnScroll(int value) {
    // The bar's value is a pixel offset into the day; it is turned into a time of day with the
    // current layout's hour height, and the layout that follows places the grid from that time.
    topSeconds_ = SecondsOfDayAtOffset(value, CurrentLayout().hourHeight);
    Relayout(true);
}

void CPlannerWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No repaint is asked for here, since Qt repaints a resized widget itself.
    Relayout(false);
}

void CPlannerWidget::wheelEvent(QWheelEvent* event) {
    // Only a time view with its bar shown scrolls: the wheel is sent to the bar so its steps and
    // range apply. Any other wheel goes to the base class, which ignores it so a parent can take
    // it.
    if (model_.IsTimeView() && scroll_->isVisible()) {
        QCoreApplication::sendEvent(scroll_, event);
        return;
    }
    QWidget::wheelEvent(event);
}

void CPlannerWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font changes the line height and the ruler width, and so the areas.
    if (event->type() == QEvent::FontChange) Relayout(true);
    // Disabled, the appointments are drawn paler.
    if (event->type() == QEvent::EnabledChange) update();
}

void CPlannerWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // The background is filled even at zero size; with no area there is nothing to lay out.
    if (width() <= 0 || height() <= 0) return;
    const PlannerLayout& layout = CurrentLayout();
    if (model_.IsTimeView()) {
        // The exposed rectangle lets the views skip appointments outside the region being
        // repainted.
        PaintTimeView(painter, layout, event->rect());
    } else {
        PaintMonthView(painter, layout, event->rect());
    }
    painter.setPen(kFrameLine);
    painter.setBrush(Qt::NoBrush);
    // Adjusted by -1 so the right and bottom lines fall on the widget's last pixels rather than
    // just outside it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CPlannerWidget::PaintAppointment(QPainter& painter, const DrawnAppointment& drawn,
                                      bool showTime) const {
    const PlannerAppointment& appointment = model_.At(drawn.index);
    QColor fill = appointment.color;
    // lighter(130) brightens the fill by 30 percent.
    if (!isEnabled()) fill = fill.lighter(130);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    // The half-pixel inset puts the antialiased one-pixel outline on pixel centres, inside the
    // drawn rectangle.
    const QRectF shape = QRectF(drawn.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is at most 4 and at most a third of the shorter side: a bar 9 pixels high gives a
    // shape 8 high and a radius of about 2.7.
    const qreal radius = std::min<qreal>(4.0, std::min(shape.width(), shape.height()) / 3.0);
    painter.drawRoundedRect(shape, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect textBox = drawn.rect.adjusted(4, 1, -3, -1);
    // Boxes under 4 pixels wide get the coloured shape only, no text.
    if (textBox.width() < 4) return;
    QString text = appointment.text;
    if (showTime) text = TimeOfDayText(appointment.start) + QLatin1Char(' ') + text;
    painter.setPen(TextColorOn(fill));
    DrawElidedText(painter, textBox, text);
}

void CPlannerWidget::PaintTimeView(QPainter& painter, const PlannerLayout& layout,
                                   const QRect& exposed) const {
    const QFontMetrics metrics(font());
    const QFont normalFont = font();
    QFont boldFont = normalFont;
    boldFont.setBold(true);

    // Header with the days.
    painter.fillRect(layout.header, kHeaderBackground);
    painter.fillRect(layout.band, kHeaderBackground.lighter(104));
    // The corner over the ruler, across header and band, in the header colour.
    painter.fillRect(QRect(0, layout.header.top(), layout.ruler.width(),
                           layout.header.height() + layout.band.height()),
                     kHeaderBackground);
    // One form of the date for all columns: the longest that fits the narrowest column.
    int narrowest = std::numeric_limits<int>::max();
    std::vector<QDate> days;
    for (const PlannerDayArea& column : layout.days) {
        narrowest = std::min(narrowest, column.rect.width());
        days.push_back(column.day);
    }
    const QFontMetrics boldMetrics(boldFont);
    // 6 pixels less for the 3-pixel margins on each side of the text. Bold metrics are used for
    // every column because the current day is drawn bold, so the chosen form fits it too.
    const int form = DayHeaderFormThatFits(days, narrowest - 6, boldMetrics);
    for (const PlannerDayArea& column : layout.days) {
        const QRect headerCell(column.rect.left(), layout.header.top(), column.rect.width(),
                               layout.header.height());
        const bool current = column.day == model_.Date();
        if (current) painter.fillRect(headerCell.adjusted(1, 1, 0, -1), kCurrentDayHeader);
        painter.setFont(current ? boldFont : normalFont);
        painter.setPen(Qt::black);
        const QRect textBox = headerCell.adjusted(3, 0, -3, 0);
        // Still elided, since even the shortest form may not fit a very narrow column.
        painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                         boldMetrics.elidedText(DayHeaderText(column.day, form), Qt::ElideRight,
                                                textBox.width()));
    }
    painter.setFont(normalFont);

    // Hours: working time light, the rest shaded, lines every half hour.
    const int gridTop = layout.grid.top();
    const int offset = layout.offset;
    const int hourHeight = std::max(1, layout.hourHeight);
    painter.save();
    painter.setClipRect(layout.grid.united(layout.ruler));
    for (const PlannerDayArea& column : layout.days) {
        const QRect area(column.rect.left(), gridTop, column.rect.width(), layout.grid.height());
        painter.fillRect(area, kOffHours);
        if (IsWorkingDay(column.day)) {
            // gridTop - offset is where the 0:00 line falls; with hourHeight 40 and offset 320,
            // the 8:00 line lies at gridTop and 17:00 at gridTop + 360.
            const int top = gridTop - offset + kWorkStartHour * hourHeight;
            const int bottom = gridTop - offset + kWorkEndHour * hourHeight;
            painter.fillRect(QRect(area.left(), top, area.width(), bottom - top), kBackground);
        }
    }
    painter.fillRect(layout.ruler, kHeaderBackground);
    for (int hour = 0; hour < 24; ++hour) {
        const int y = gridTop - offset + hour * hourHeight;
        // Hours wholly above or below the grid are skipped.
        if (y + hourHeight < gridTop || y > layout.grid.bottom()) continue;
        painter.setPen(kHourLine);
        painter.drawLine(layout.grid.left(), y, layout.grid.right(), y);
        painter.setPen(kHalfHourLine);
        painter.drawLine(layout.grid.left(), y + hourHeight / 2, layout.grid.right(),
                         y + hourHeight / 2);
        if (y < gridTop) continue;  // no half-cut hour label at the top
        painter.setPen(kFrameLine);
        painter.drawLine(layout.ruler.left() + 4, y, layout.ruler.right(), y);
        painter.setPen(Qt::black);
        painter.drawText(
            QRect(layout.ruler.left(), y + 1, layout.ruler.width() - 4, metrics.height()),
            Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
            QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    painter.restore();

    // Day separators over header, band and grid.
    painter.setPen(kFrameLine);
    for (const PlannerDayArea& column : layout.days) {
        // Each separator runs from the widget's top to the column's bottom, through header, band
        // and grid.
        painter.drawLine(column.rect.left(), 0, column.rect.left(), column.rect.bottom());
    }
    painter.drawLine(0, layout.band.top(), layout.grid.right(), layout.band.top());
    // At grid.top() - 1 so the line lies just above the grid instead of over its first row.
    painter.drawLine(0, layout.grid.top() - 1, layout.grid.right(), layout.grid.top() - 1);

    // Appointments: band bars, then the time grid clipped to its area.
    for (const DrawnAppointment& drawn : layout.drawn) {
        if (!drawn.rect.intersects(exposed)) continue;
        // A rectangle ending above the grid is a band bar; appointments in the grid are clipped to
        // it so those partly scrolled out of view do not draw over the header or band.
        const bool inBand = drawn.rect.bottom() < layout.grid.top();
        if (!inBand) {
            painter.save();
            painter.setClipRect(layout.grid);
        }
        PaintAppointment(painter, drawn, false);
        if (!inBand) painter.restore();
    }
    painter.setPen(kMutedText);
    // The "+N" counts go at the bottom right of the areas the layout gives for appointments that
    // did not fit.
    for (const auto& [area, count] : layout.more) {
        painter.drawText(area.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("+%1").arg(count));
    }
}

void CPlannerWidget::PaintMonthView(QPainter& painter, const PlannerLayout& layout,
                                    const QRect& exposed) const {
    const QFontMetrics metrics(font());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QFont normalFont = font();
    QFont boldFont = normalFont;
    boldFont.setBold(true);
    // A cell's day number line: the font's height plus 4 pixels.
    const int numberHeight = metrics.height() + 4;

    painter.fillRect(layout.header, kHeaderBackground);
    // The first seven cells name the weekday columns; FittingText picks the full name, the short
    // one or its first letter, whichever fits first.
    for (int col = 0; col < 7 && col < static_cast<int>(layout.days.size()); ++col) {
        const QRect& cell = layout.days[static_cast<size_t>(col)].rect;
        const QRect box(cell.left() + 2, layout.header.top(), cell.width() - 4,
                        layout.header.height());
        const QDate day = layout.days[static_cast<size_t>(col)].day;
        const QStringList names = {english.toString(day, QStringLiteral("dddd")),
                                   english.toString(day, QStringLiteral("ddd")),
                                   english.toString(day, QStringLiteral("ddd")).left(1)};
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                         FittingText(metrics, names, box.width()));
    }

    for (size_t i = 0; i < layout.days.size(); ++i) {
        const PlannerDayArea& column = layout.days[i];
        if (!column.rect.intersects(exposed)) continue;
        const bool inMonth = column.day.month() == model_.Date().month();
        // Days of the neighbouring months are shaded.
        painter.fillRect(column.rect, inMonth ? kBackground : kOtherMonth);
        const bool current = column.day == model_.Date();
        const QRect numberBox(column.rect.left(), column.rect.top(), column.rect.width(),
                              numberHeight);
        if (current) painter.fillRect(numberBox.adjusted(1, 1, 0, 0), kCurrentDayHeader);
        // The first cell and the first day of each month show the month too, as "Jun 1", so the
        // grid shows where a month begins.
        const QString number = (column.day.day() == 1 || i == 0)
                                   ? english.toString(column.day, QStringLiteral("MMM d"))
                                   : QString::number(column.day.day());
        painter.setFont(current ? boldFont : normalFont);
        painter.setPen(inMonth ? QColor(Qt::black) : kMutedText);
        painter.drawText(numberBox.adjusted(4, 0, -4, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, number);
        painter.setFont(normalFont);
    }
    painter.setPen(kFrameLine);
    for (const PlannerDayArea& column : layout.days) {
        // Each cell draws its top and left lines; the frame that paintEvent draws last closes the
        // outer right and bottom edges.
        painter.drawLine(column.rect.left(), column.rect.top(), column.rect.right(),
                         column.rect.top());
        painter.drawLine(column.rect.left(), column.rect.top(), column.rect.left(),
                         column.rect.bottom());
    }

    // The start time goes before the text only where it leaves room for the text.
    const bool roomForTime =
        !layout.days.empty() &&
        layout.days.front().rect.width() >= 3 * metrics.horizontalAdvance(QStringLiteral("00:00 "));
    for (const DrawnAppointment& drawn : layout.drawn) {
        if (!drawn.rect.intersects(exposed)) continue;
        const PlannerAppointment& appointment = model_.At(drawn.index);
        // The time goes only on the piece whose first day is the appointment's first day, and
        // never on band appointments; later pieces show the text alone.
        const bool startsHere = appointment.FirstDay() == drawn.firstDay.toJulianDay();
        PaintAppointment(painter, drawn, startsHere && !appointment.InBand() && roomForTime);
    }
    painter.setPen(kMutedText);
    for (const auto& [area, count] : layout.more) {
        painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("+%1").arg(count));
    }
}
