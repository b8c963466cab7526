// The folder pane: a "Folder List" caption over the folder tree. A click on an item's label
// posts a folder request; releasing Up or Down sends one for the selected item.
#pragma once

#include <QWidget>

#include "app/caption_bar.h"
#include "app/folder_tree_control.h"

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
    CCaptionBar* caption_;
    CFolderTreeControl* tree_;
    bool doubleClickRelease_ = false;  // the next left release ends a double-click
};
