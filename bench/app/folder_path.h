// The benchmarks name a folder of the window's tree by its path below the database item.
#pragma once

#include <QString>
#include <QTreeWidgetItem>

#include "app/tree/folder_tree_control.h"

// The tree item of "a/b" below the database item; 0 when missing.
inline TreeItem FindFolder(const CFolderTreeControl& tree, const QString& path) {
    if (tree.topLevelItemCount() == 0) return 0;
    const QTreeWidgetItem* item = tree.topLevelItem(0);
    for (const QString& step : path.split('/')) {
        const QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && next == nullptr; ++i)
            if (item->child(i)->text(0) == step) next = item->child(i);
        if (next == nullptr) return 0;
        item = next;
    }
    return tree.HandleOf(item);
}
