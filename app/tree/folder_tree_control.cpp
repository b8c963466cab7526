#include "app/tree/folder_tree_control.h"

#include <QApplication>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleFactory>
#include <memory>

#include "app/image_lists.h"

namespace {
constexpr int kHandleRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// The tree is one with lines and buttons: dotted lines join each item to its parent and its
// siblings, and a box with a plus or a minus marks an item with children. The application's style
// draws only an arrow there; the branches come from the Windows style, everything else from the
// application's style as it was when the tree was made.
class CTreeLinesStyle : public QProxyStyle {
  public:
    CTreeLinesStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
          lines_(QStyleFactory::create("Windows")) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorBranch && lines_) {
            lines_->drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

  private:
    std::unique_ptr<QStyle> lines_;
};

}  // namespace

CFolderTreeControl::CFolderTreeControl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    // Labels are shown whole (the database's path is the root's label): the one column is as wide
    // as its widest label, and a horizontal scroll bar comes when that is wider than the pane.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* style = new CTreeLinesStyle;
    style->setParent(this);
    setStyle(style);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    // Every row is one line beside a 16-pixel image: the layout of a tree of thousands of
    // folders then measures one row, not each.
    setUniformRowHeights(true);
}

TreeItem CFolderTreeControl::InsertItem(const std::u16string& text, int image, TreeItem parent) {
    QTreeWidgetItem* parentItem = nullptr;
    if (parent != kTreeRoot) {
        parentItem = ItemOf(parent);
        if (parentItem == nullptr) return 0;
    }
    const QString label = QString::fromStdU16String(text);
    auto* item = new QTreeWidgetItem;
    item->setText(0, label);
    const auto& images = FolderImages();
    if (image >= 0 && image < images.size()) item->setIcon(0, images[image]);
    item->setData(0, kImageRole, image);
    const TreeItem handle = nextHandle_++;
    item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));

    // Sorted position among the siblings: after every sibling whose text does not sort after
    // the new one (case-insensitive). Siblings only come in here, so they are in that order and
    // the position is found by halving.
    int position = 0;
    int count = parentItem ? parentItem->childCount() : topLevelItemCount();
    while (count > 0) {
        const int half = count / 2;
        const int middle = position + half;
        const QTreeWidgetItem* sibling =
            parentItem ? parentItem->child(middle) : topLevelItem(middle);
        if (QString::compare(sibling->text(0), label, Qt::CaseInsensitive) > 0) {
            count = half;
        } else {
            position = middle + 1;
            count -= half + 1;
        }
    }
    if (parentItem)
        parentItem->insertChild(position, item);
    else
        insertTopLevelItem(position, item);
    items_[handle] = item;
    return handle;
}

void CFolderTreeControl::Expand(TreeItem item) {
    if (QTreeWidgetItem* widgetItem = ItemOf(item)) widgetItem->setExpanded(true);
}

void CFolderTreeControl::Forget(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
    items_.erase(HandleOf(item));
}

void CFolderTreeControl::DeleteItem(TreeItem item) {
    QTreeWidgetItem* widgetItem = ItemOf(item);
    if (widgetItem == nullptr) return;
    Forget(widgetItem);
    delete widgetItem;
}

void CFolderTreeControl::DeleteAllItems() {
    items_.clear();
    clear();
}

TreeItem CFolderTreeControl::GetChildItem(TreeItem item) const {
    if (item == kTreeRoot) return topLevelItemCount() ? HandleOf(topLevelItem(0)) : 0;
    const QTreeWidgetItem* widgetItem = ItemOf(item);
    return widgetItem && widgetItem->childCount() ? HandleOf(widgetItem->child(0)) : 0;
}

TreeItem CFolderTreeControl::GetNextSiblingItem(TreeItem item) const {
    const QTreeWidgetItem* widgetItem = ItemOf(item);
    if (widgetItem == nullptr) return 0;
    const QTreeWidgetItem* parentItem = widgetItem->parent();
    if (parentItem) {
        const int index = parentItem->indexOfChild(const_cast<QTreeWidgetItem*>(widgetItem));
        return index + 1 < parentItem->childCount() ? HandleOf(parentItem->child(index + 1)) : 0;
    }
    const int index = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(widgetItem));
    return index + 1 < topLevelItemCount() ? HandleOf(topLevelItem(index + 1)) : 0;
}

std::u16string CFolderTreeControl::GetItemText(TreeItem item) const {
    const QTreeWidgetItem* widgetItem = ItemOf(item);
    return widgetItem ? widgetItem->text(0).toStdU16String() : std::u16string();
}

int CFolderTreeControl::GetItemImage(TreeItem item) const {
    const QTreeWidgetItem* widgetItem = ItemOf(item);
    return widgetItem ? widgetItem->data(0, kImageRole).toInt() : -1;
}

TreeItem CFolderTreeControl::HandleOf(const QTreeWidgetItem* item) const {
    return item ? item->data(0, kHandleRole).value<qulonglong>() : 0;
}

QTreeWidgetItem* CFolderTreeControl::ItemOf(TreeItem handle) const {
    const auto found = items_.find(handle);
    return found == items_.end() ? nullptr : found->second;
}

TreeItem CFolderTreeControl::GetSelectedItem() const {
    return HandleOf(currentItem());
}

void CFolderTreeControl::SelectItem(TreeItem item) {
    setCurrentItem(ItemOf(item));
}

QRect CFolderTreeControl::LabelRect(TreeItem item) const {
    QTreeWidgetItem* widgetItem = ItemOf(item);
    if (widgetItem == nullptr) return {};
    const QRect cell = visualItemRect(widgetItem);
    const int iconWidth = widgetItem->icon(0).isNull() ? 0 : iconSize().width() + 4;
    const int textWidth = fontMetrics().horizontalAdvance(widgetItem->text(0)) + 6;
    return QRect(cell.left() + iconWidth, cell.top(), textWidth, cell.height());
}

TreeItem CFolderTreeControl::HitTestLabel(const QPoint& viewportPos) const {
    const TreeItem item = HandleOf(itemAt(viewportPos));
    if (item == 0) return 0;
    return LabelRect(item).contains(viewportPos) ? item : 0;
}

int CFolderTreeControl::sizeHintForColumn(int column) const {
    if (!updatesEnabled()) return header()->sectionSize(column);
    return QTreeWidget::sizeHintForColumn(column);
}
