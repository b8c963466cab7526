// The folder pane: a "Folder List" caption over the folder tree. A click on an item's label
// posts a folder request; releasing Up or Down sends one for the selected item. The highlight
// moves with the requests: a label click highlights its folder, any other click (beside a label,
// on an icon, below the rows, another button) leaves the highlight where it was, so the folder
// highlighted is the folder listed. A click on an icon loads nothing: the label alone is the
// folder's target, as the tree's hit test has it.
#pragma once

#include <QWidget>

#include "app/caption_bar.h"
#include "app/tree/folder_tree_control.h"

class CTesselFolderView : public QWidget {
    Q_OBJECT
  public:
    explicit CTesselFolderView(QWidget* parent = nullptr);

    CFolderTreeControl* Tree() const { return tree_; }
    CCaptionBar* Caption() const { return caption_; }

    // The folder request for a click at a position of the tree's viewport.
    void OnFolderTreeClick(const QPoint& viewportPos);

  signals:
    // A label click: delivered after the current event (the frame connects it queued).
    void FolderRequestPosted(TreeItem item);
    // An Up or Down key release: handled at once (the frame connects it directly).
    void FolderRequestSent(TreeItem item);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // True when a press at a position of the viewport goes to the tree: on a label (the press
    // highlights it, the release loads it) or on the expand button of an item with children.
    bool PressReachesTree(const QPoint& viewportPos) const;
    // After a release that loads nothing: the highlight as it was before the press.
    void RestoreHighlight();

    CCaptionBar* caption_;
    CFolderTreeControl* tree_;
    bool doubleClickRelease_ = false;  // the next left release ends a double-click
    TreeItem highlightBeforePress_ = 0;
};
