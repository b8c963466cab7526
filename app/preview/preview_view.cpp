/*
 * Lays out and paints the item preview pane: the view draws a frame coloured by item type, a white
 * panel and the header texts itself, and places the body host, the attachment list and the details
 * text over it. Setters store the texts and repaint. FillAttachmentList and SetLeftOutNote also
 * run LayoutPreviewPanes, which picks the layout with or without the list and sets labelShown_,
 * read by SeparatorY and paintEvent. Resize and font changes redo the layout with the stored
 * listShown_. SetHeader returns to the layout without the list, so the list is filled after it and
 * the note added after that.
 */
#include "app/preview/preview_view.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/image_lists.h"
#include "store/message_class.h"

namespace {
const QString kAttachments = QStringLiteral("Attachments:");
constexpr int kLabelGap = 2;  // between the label's text and a list moved right of it
}  // namespace

// Names run top to bottom and wrap into further columns, which suits the 35-pixel-high strip
// LayoutPreviewPanes gives the list.
CPreviewListCtrl::CPreviewListCtrl(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::NoContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Accepted without the base class, so a double click neither activates nor edits an item.
void CPreviewListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

// A right press is swallowed before the base class sees it, so it leaves the selection alone;
// other buttons act as usual.
void CPreviewListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

// Looks the type up by extension alone. It tries the theme's specific icon, then its generic one.
// With neither, a name ending in .msg (any case) gets the message artwork, and any other name gets
// the file artwork. One database serves all calls.
QIcon IconForFileName(const QString& name) {
    static QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QIcon fallback =
        ArtworkIcon(name.toLower().endsWith(".msg") ? "icon_message" : "icon_file");
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    return icon.isNull() ? fallback : icon;
}

// These child geometries are placeholders until the first resize runs LayoutPreviewPanes. There is
// no background fill, since paintEvent covers the widget with the frame and the panel.
CTesselMailPreviewView::CTesselMailPreviewView(QWidget* parent) : QWidget(parent) {
    host_ = new CPreviewHostDlg(this);
    list_ = new CPreviewListCtrl(this);
    list_->setGeometry(QRect(QPoint(10, 10), QPoint(400, 200)));
    details_ = new QTextEdit(this);
    details_->setReadOnly(true);
    details_->setLineWrapMode(QTextEdit::NoWrap);
    details_->setGeometry(QRect(QPoint(10, 10), QPoint(100, 100)));
    setAutoFillBackground(false);
}

QColor CTesselMailPreviewView::FrameColor(int itemType) {
    switch (itemType) {
        case kItemJournal:
            return QColor(0, 128, 0);
        case kItemTask:
            return QColor(255, 85, 85);
        case kItemAppointment:
            return QColor(80, 80, 255);
        case kItemContact:
            return QColor(255, 191, 128);
        case kItemStickyNote:
            return QColor(255, 255, 128);
        default:
            return QColor(133, 133, 133);
    }
}

bool CTesselMailPreviewView::HasDetailsColumn(int itemType) {
    return itemType == kItemJournal || itemType == kItemTask || itemType == kItemAppointment ||
           itemType == kItemContact || itemType == kItemDistributionList;
}

// With kBorder 7 this is 21 + 110 + 14 + 48 = 193 pixels high, at any width.
QSize CTesselMailPreviewView::minimumSizeHint() const {
    // The body's top and bottom margins of the layout with the attachment list (the larger).
    return QSize(0, 3 * kBorder + 110 + 2 * kBorder + kMinimumBodyHeight);
}

QFont CTesselMailPreviewView::HeaderFont(bool bold) const {
    QFont header = font();
    header.setBold(bold);
    return header;
}

// 115 with the attachments label, just under the list that ends at 110; 95 without it.
int CTesselMailPreviewView::SeparatorY() const {
    return labelShown_ ? kHeaderLineBase + 15 : kHeaderLineBase - 5;
}

// f is the body host's left edge. With a details column, cx 800 gives f = 7 + 400 = 407 and a
// details text 393 wide from x 14. Otherwise f = 14 and the details text is zero wide. Both
// layouts end at cy - 14: 131 + (cy - 145) and 130 + (cy - 144). Only labelShown_ is set here;
// callers keep listShown_.
void CTesselMailPreviewView::LayoutPreviewPanes(bool list, int cx, int cy) {
    const int d = kBorder;
    const int f = HasDetailsColumn(itemType_) ? d + cx / 2 : 2 * d;
    if (list) {
        labelShown_ = true;
        host_->setGeometry(f, 3 * d + 110, cx - 2 * d - f, cy - 5 * d - 110);
        // The list starts 100 pixels right of the panel's inner margin, or right of the
        // "Attachments:" label when the header font makes the label wider than that.
        const int labelRight =
            3 * d + QFontMetrics(HeaderFont(true)).horizontalAdvance(kAttachments);
        // A label 60 pixels wide gives labelRight 81, so the list starts at max(114, 83) = 114.
        const int listLeft = std::max(2 * d + 100, labelRight + kLabelGap);
        list_->setGeometry(listLeft, 75, cx - 2 * d - listLeft, 35);
        details_->setGeometry(2 * d, 3 * d + 110, f - 2 * d, cy - 5 * d - 110);
    } else {
        labelShown_ = false;
        host_->setGeometry(f, 5 * d + 95, cx - 2 * d - f, cy - 7 * d - 95);
        // A zero rectangle takes the list out of view without hiding the widget.
        list_->setGeometry(0, 0, 0, 0);
        details_->setGeometry(2 * d, 5 * d + 75, f - 2 * d, cy - 7 * d - 75);
    }
    update();
}

void CTesselMailPreviewView::resizeEvent(QResizeEvent*) {
    LayoutPreviewPanes(listShown_, width(), height());
}

void CTesselMailPreviewView::changeEvent(QEvent* event) {
    // The attachment list's place follows the header font.
    if (event->type() == QEvent::FontChange) LayoutPreviewPanes(listShown_, width(), height());
    QWidget::changeEvent(event);
}

void CTesselMailPreviewView::SetHeader(const std::u16string& from, const std::u16string& subject,
                                       int itemType) {
    from_ = QString::fromStdU16String(from);
    subject_ = QString::fromStdU16String(subject);
    itemType_ = itemType;
    // itemType_ is stored first because the layout reads it for the details column.
    LayoutPreviewPanes(false, width(), height());
    listShown_ = false;
    update();
}

void CTesselMailPreviewView::SetToText(const std::u16string& text) {
    to_ = QString::fromStdU16String(text);
    update();
}

void CTesselMailPreviewView::SetDateText(const std::u16string& text) {
    date_ = QString::fromStdU16String(text);
    update();
}

// Each name is inserted at row 0, so the list shows the names in reverse order. A name with no dot
// gets ".msg" appended, which then chooses its icon. The note is cleared here, so SetLeftOutNote
// must follow. An empty vector leaves the list out of the layout.
void CTesselMailPreviewView::FillAttachmentList(const std::vector<std::u16string>& names) {
    list_->clear();
    note_.clear();
    for (const std::u16string& raw : names) {
        QString name = QString::fromStdU16String(raw);
        if (!name.contains('.')) name += ".msg";
        list_->insertItem(0, new QListWidgetItem(IconForFileName(name), name));
    }
    listShown_ = !names.empty();
    LayoutPreviewPanes(listShown_, width(), height());
}

void CTesselMailPreviewView::SetLeftOutNote(const std::u16string& text) {
    // Empty text changes nothing: the list and any earlier note stay.
    if (text.empty()) return;
    note_ = QString::fromStdU16String(text);
    // The note leads the list, as plain text that cannot be selected.
    auto* item = new QListWidgetItem(QIcon::fromTheme("dialog-warning"), note_);
    item->setFlags(Qt::ItemIsEnabled);
    list_->insertItem(0, item);
    listShown_ = true;
    LayoutPreviewPanes(listShown_, width(), height());
}

void CTesselMailPreviewView::SetItemDetailsText(const std::u16string& text) {
    details_->setPlainText(QString::fromStdU16String(text));
}

// The frame is four kBorder-wide strips; a QRect built from two points includes both corners. The
// header rows sit at fixed y values: subject 21, sender and date 41, To 60, and the attachments
// label 76, beside the list at 75.
void CTesselMailPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int d = kBorder;
    const QColor frame = FrameColor(itemType_);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(d - 1, h - 1)), frame);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, d - 1)), frame);
    painter.fillRect(QRect(QPoint(w - d, 0), QPoint(w - 1, h - 1)), frame);
    painter.fillRect(QRect(QPoint(0, h - d), QPoint(w - 1, h - 1)), frame);

    // White panel with a 1-pixel black outline over (d, d)-(w - d, h - d), the right and bottom
    // edges excluded (a stroked QRect covers one pixel more than its size).
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(QPoint(d, d), QPoint(w - d - 2, h - d - 2)));

    painter.setPen(QPen(QColor(192, 192, 192), 1));
    const int lineY = SeparatorY();
    painter.drawLine(2 * d, lineY, w - 2 * d - 1, lineY);  // the end point is not drawn

    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    // Each text is cut to one line and elided on the right to fit between left and right. With no
    // room it is not drawn.
    auto drawText = [&](const QString& text, int left, int top, int right) {
        if (right <= left) return;
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, right - left);
        painter.drawText(QRect(left, top, right - left, h - top),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    };

    const QFont regular = HeaderFont(false);
    const QFont bold = HeaderFont(true);

    painter.setFont(regular);
    painter.setPen(Qt::black);
    drawText(subject_, 3 * d, 3 * d, w - 3 * d);

    painter.setFont(bold);
    painter.setPen(QColor(130, 130, 130));
    if (labelShown_) drawText(kAttachments, 3 * d, 3 * d + 55, w - 3 * d);
    drawText("To:", 3 * d, 3 * d + 39, w - 3 * d);

    // The recipients start 30 pixels after the label, or after the drawn "To:" when the header
    // font makes it wider than that.
    const int toLeft =
        std::max(3 * d + 30, 3 * d + painter.fontMetrics().horizontalAdvance("To:") + kLabelGap);
    painter.setFont(regular);
    painter.setPen(Qt::black);
    drawText(to_, toLeft, 3 * d + 39, w - 3 * d);
    // The sender stops 200 pixels short of the right margin, where the date starts. On a pane 242
    // pixels wide or less, the sender is not drawn.
    drawText(from_, 3 * d, 3 * d + 20, w - 3 * d - 200);
    drawText(date_, w - 3 * d - 200, 3 * d + 20, w - 3 * d);
}
