// The folder tree as the store drives it: a QTreeWidget behind the tree-control interface.
// Items are addressed by handles that are never reused while the control lives.
#pragma once

#include <QTreeWidget>
#include <unordered_map>

#include "store/tree_control.h"

class CFolderTreeControl : public QTreeWidget, public ITreeControl {
    Q_OBJECT
  public:
    explicit CFolderTreeControl(QWidget* parent = nullptr);

    TreeItem InsertItem(const std::u16string& text, int image, TreeItem parent) override;
    void Expand(TreeItem item) override;
    void DeleteItem(TreeItem item) override;
    void DeleteAllItems() override;
    TreeItem GetChildItem(TreeItem item) const override;
    TreeItem GetNextSiblingItem(TreeItem item) const override;
    std::u16string GetItemText(TreeItem item) const override;
    int GetItemImage(TreeItem item) const override;

    // The handle of a widget item (0 for none) and the reverse.
    TreeItem HandleOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(TreeItem handle) const;
    // The caret (selected) item, 0 when none.
    TreeItem GetSelectedItem() const;
    void SelectItem(TreeItem item);
    // The item whose label (its text, not its icon or button) lies under a position of the
    // viewport; 0 when none.
    TreeItem HitTestLabel(const QPoint& viewportPos) const;
    // The rectangle of an item's label in viewport coordinates.
    QRect LabelRect(TreeItem item) const;

  protected:
    // The width the column needs for its labels. While the tree is not drawn (updates disabled,
    // as while a scan fills it) the column keeps its width: measuring the labels at every layout
    // of a tree of thousands of folders takes seconds. Whoever draws it again lays it out again
    // (doItemsLayout).
    int sizeHintForColumn(int column) const override;

  private:
    void Forget(QTreeWidgetItem* item);

    std::unordered_map<TreeItem, QTreeWidgetItem*> items_;
    TreeItem nextHandle_ = 1;
};
