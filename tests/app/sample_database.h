// The sample databases of tools/edbbuild/samples written into a test folder, and what the store
// makes of them through the recording fakes (the tree and a folder's list), to compare with what
// the application's widgets show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/grid/item_grid_widget.h"
#include "app/image_lists.h"
#include "app/tree/folder_tree_control.h"
#include "ese/database_header.h"
#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "tests/store/recording_fakes.h"
#include "tests/support/sample_description.h"
#include "tools/writer/exchange_database.h"

struct SampleDatabase {
    std::string edb;
    std::string stm;  // empty when the sample has no streaming file
    EseDatabaseInfo info;
};

// Writes sample `name` ("exchange2013", ...) into `folder`; the streaming file only for the
// Exchange 2000/2003 layout, as the build's samples have it.
inline SampleDatabase WriteSampleDatabase(const std::string& name, const std::string& folder) {
    esewriter::ExchangeDescription description;
    EXPECT_TRUE(ReadSampleDescription(name, &description)) << SampleJsonPath(name);
    SampleDatabase sample;
    sample.edb = folder + "/" + name + ".edb";
    const std::string stm = folder + "/" + name + ".stm";
    esewriter::WriteExchangeDatabase(description, sample.edb, stm);
    if (name == "exchange2003") {
        sample.stm = stm;
    } else {
        std::filesystem::remove(stm);
    }
    EXPECT_TRUE(GetDatabaseFileInfo(sample.edb, sample.info)) << sample.edb;
    return sample;
}

// Follows "a/b/c" from `from` through any tree control; 0 when a step is missing.
inline TreeItem FindTreePath(const ITreeControl& tree, TreeItem from, const std::u16string& path) {
    TreeItem item = from;
    size_t start = 0;
    while (item != 0) {
        const size_t slash = path.find(u'/', start);
        const std::u16string step = path.substr(start, slash - start);
        TreeItem child = tree.GetChildItem(item);
        while (child != 0 && tree.GetItemText(child) != step)
            child = tree.GetNextSiblingItem(child);
        item = child;
        if (slash == std::u16string::npos) break;
        start = slash + 1;
    }
    return item;
}

// The fake tree's dump format ("text [image]", two blanks per level), with "+" for an expanded
// item, read from the widget items themselves. A widget item whose icon is not the folder image
// of its index is marked "(icon?)".
inline void DumpWidgetLevel(const CFolderTreeControl& tree, const QTreeWidgetItem* item, int depth,
                            std::string* out) {
    const int image = tree.GetItemImage(tree.HandleOf(item));
    const auto& images = FolderImages();
    const bool iconMatches =
        image >= 0 && image < images.size() && item->icon(0).cacheKey() == images[image].cacheKey();
    *out += std::string(static_cast<size_t>(depth) * 2, ' ') + item->text(0).toStdString() + " [" +
            std::to_string(image) + "]" + (item->isExpanded() ? "+" : "") +
            (iconMatches ? "" : "(icon?)") + "\n";
    for (int i = 0; i < item->childCount(); ++i)
        DumpWidgetLevel(tree, item->child(i), depth + 1, out);
}

inline std::string DumpWidgetTree(const CFolderTreeControl& tree) {
    std::string out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        DumpWidgetLevel(tree, tree.topLevelItem(i), 0, &out);
    return out;
}

inline void DumpFakeLevel(const fakes::RecordingTree& tree, TreeItem parent, int depth,
                          std::string* out) {
    for (TreeItem child : tree.Children(parent)) {
        *out += std::string(static_cast<size_t>(depth) * 2, ' ') +
                Utf16ToUtf8(tree.GetItemText(child)) + " [" +
                std::to_string(tree.GetItemImage(child)) + "]" +
                (tree.IsExpanded(child) ? "+" : "") + "\n";
        DumpFakeLevel(tree, child, depth + 1, out);
    }
}

// What the store makes of a database, read with the given page size and revision: its tree in
// the dump format and, for `listPath` (a folder below the database item), the folder's rows.
struct StoreView {
    std::string tree;
    std::vector<std::string> rows;
};

inline StoreView ReadStoreView(const SampleDatabase& sample, int64_t pageSize, int32_t revision,
                               const std::u16string& listPath, const std::string& workFolder) {
    std::filesystem::create_directories(workFolder);
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
    fakes::RecordingPlanner planner;
    CEdbReader reader(workFolder + "/");
    reader.SetDatabaseFormat(pageSize, revision);
    reader.planner = &planner;
    reader.rootItem = tree.InsertItem(Utf8ToUtf16(sample.edb), 9, kTreeRoot);
    StoreView view;
    reader.ScanDatabase(sample.edb, sample.stm, pageSize, &tree);
    DumpFakeLevel(tree, kTreeRoot, 0, &view.tree);
    if (!listPath.empty()) {
        // The scan moves the reader's root item to "Public Folder" in a public store.
        const TreeItem folder = FindTreePath(tree, tree.GetChildItem(kTreeRoot), listPath);
        EXPECT_NE(folder, 0u) << Utf16ToUtf8(listPath) << "\n" << view.tree;
        if (folder != 0 && reader.LoadFolderItems(folder, &grid))
            for (const GridRow& row : grid.rows) view.rows.push_back(fakes::RowLine(row));
    }
    return view;
}

// The rows of the application's grid in the fakes' row format.
inline std::vector<std::string> WidgetRows(const CItemGridWidget& grid) {
    std::vector<std::string> rows;
    for (int i = 0; i < grid.GetRowCount(); ++i) rows.push_back(fakes::RowLine(grid.RowCells(i)));
    return rows;
}
