#include "app/tree/folder_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

CTesselFolderView::CTesselFolderView(QWidget* parent) : QWidget(parent) {
    tree_ = new CFolderTreeControl(this);
    caption_ = new CCaptionBar("Folder List", this);
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    tree_->viewport()->setMouseTracking(true);
}

void CTesselFolderView::resizeEvent(QResizeEvent*) {
    caption_->setGeometry(0, 0, width(), 25);
    tree_->setGeometry(0, 25, width(), height() - 25);
}

void CTesselFolderView::OnFolderTreeClick(const QPoint& viewportPos) {
    const TreeItem item = tree_->HitTestLabel(viewportPos);
    if (item != 0) {
        // The press highlighted the label under it; the release may end on another one.
        if (tree_->GetSelectedItem() != item) tree_->SelectItem(item);
        emit FolderRequestPosted(item);
    } else {
        RestoreHighlight();
    }
    tree_->setFocus();
}

bool CTesselFolderView::PressReachesTree(const QPoint& viewportPos) const {
    if (tree_->HitTestLabel(viewportPos) != 0) return true;
    const QTreeWidgetItem* item = tree_->itemAt(viewportPos);
    if (item == nullptr || item->childCount() == 0) return false;
    // The button is drawn in the last step of the item's indentation, left of its icon.
    const QRect cell = tree_->visualItemRect(item);
    return viewportPos.x() < cell.left() && viewportPos.x() >= cell.left() - tree_->indentation();
}

void CTesselFolderView::RestoreHighlight() {
    if (tree_->GetSelectedItem() == highlightBeforePress_) return;
    if (highlightBeforePress_ == 0) {
        tree_->setCurrentItem(nullptr);
        tree_->clearSelection();
    } else if (tree_->ItemOf(highlightBeforePress_) != nullptr) {
        tree_->SelectItem(highlightBeforePress_);
    }
}

bool CTesselFolderView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport()) {
        // A disabled tree (a scan or an item load runs) takes no clicks, also those that reach
        // it through the work's event dispatching or held back until the work began.
        if (!tree_->isEnabled()) return false;
        if (event->type() == QEvent::MouseMove) tree_->setFocus();
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            highlightBeforePress_ = tree_->GetSelectedItem();
            // Any other press would move the highlight to a folder no release loads.
            if (mouse->button() != Qt::LeftButton ||
                !PressReachesTree(mouse->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonDblClick &&
                    mouse->button() == Qt::LeftButton)
                    doubleClickRelease_ = true;
                tree_->setFocus();
                return true;
            }
        }
        // Dragging with the button held would move the highlight from row to row.
        if (event->type() == QEvent::MouseMove &&
            (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
            return true;
        const bool left = (event->type() == QEvent::MouseButtonRelease ||
                           event->type() == QEvent::MouseButtonDblClick) &&
                          static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // A double-click is one click notification: its second release requests nothing.
        if (left && event->type() == QEvent::MouseButtonDblClick) {
            doubleClickRelease_ = true;
        } else if (left && doubleClickRelease_) {
            doubleClickRelease_ = false;
            RestoreHighlight();
        } else if (left) {
            OnFolderTreeClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
        return false;
    }
    if (watched == tree_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space does nothing in the tree.
        if (key->key() == Qt::Key_Space) return true;
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            emit FolderRequestSent(tree_->GetSelectedItem());
            tree_->setFocus();
            return true;
        }
        tree_->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}
