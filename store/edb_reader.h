// The reader object of one opened database: its files, page decoder, catalog, table
// descriptors, mailbox and folder lists, the folder-tree bookkeeping and the panes it writes to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ese/btree_walk.h"
#include "ese/catalog_columns.h"
#include "ese/catalog_map.h"
#include "ese/page_decoder.h"
#include "ese/progress.h"
#include "ese/table_def.h"
#include "ese/temp_record_file.h"
#include "platform/raw_file.h"
#include "store/attachment_list.h"
#include "store/body_files.h"
#include "store/column_text_resolver.h"
#include "store/item_content_files.h"
#include "store/item_grid.h"
#include "store/mailbox_folders.h"
#include "store/planner.h"
#include "store/preview_panes.h"
#include "store/progress_controls.h"
#include "store/tree_control.h"

struct CAttachmentList;
struct CItemContentFiles;
struct CItemRecord;
struct ItemListColumns;
struct FolderTreeIndex;

// The most read of a separated text value shown in the folder tree or the item list.
constexpr size_t kSeparatedTextMostBytes = 64 * 1024;

class CEdbReader {
  public:
    // `folder` is the folder under which the reader keeps its work folder ("CommonFunctions/").
    // An empty or relative folder is refused: the reader then has no work folder at all.
    explicit CEdbReader(std::string folder);
    // False when the folder was refused.
    bool HasWorkFolder() const { return !decoder.noWorkFolder; }
    CEdbReader(const CEdbReader&) = delete;
    CEdbReader& operator=(const CEdbReader&) = delete;
    ~CEdbReader();

    // The page size and format revision of the database header, given to the reader and to its
    // page decoder alike.
    void SetDatabaseFormat(int64_t headerPageSize, int32_t revision);

    // Row callback of the page decoder; dispatches by the descriptor's row-set name.
    static uint8_t RowCallback(CTableDef* table, CRowValues* row, void* context, int64_t searchKey,
                               void* extra);
    uint8_t DispatchTableRow(CTableDef* table, CRowValues* row, int64_t searchKey, void* extra);
    // Record peek of the page decoder: true when a record needs no row.
    static bool RecordPeek(CTableDef* table, const uint8_t* record, uint32_t length, void* context);

    // Tables and columns.
    CTableDef* FindTableDef(std::u16string_view name);
    uint32_t LoadTableColumns(CTableDef* table, uint32_t objid, bool secondary);
    // Which columns a table opened for a walk gets: its own, or first those of the template
    // table it was made from (LoadTableColumnsWithTemplate), or none, as it already holds those
    // the scan gave it (the item and attachment tables of the older layout).
    enum class TableColumns { kOwn, kWithTemplate, kGivenByScan };
    // Gives `table` the columns of the catalog table `tableName` and the root of its long-value
    // tree; returns the table's root page, 0 when the catalog names no such table.
    uint32_t OpenTableForWalk(const std::u16string& tableName, TableColumns columns,
                              CTableDef* table);

    // Walks a table's (or long-value tree's) B-tree from `page`.
    void WalkPageTree(int64_t page, VisitedPages& visited, CTableDef* table, int64_t searchKey,
                      std::string outputPath, void* extra);

    // Database scan.
    bool ScanDatabase(const std::string& edbPath, const std::string& stmPath, int64_t pageSize,
                      ITreeControl* tree);
    void LoadFolderTable(const std::u16string& tableName, VisitedPages& visited);

    // Folder tree.
    bool BuildFolderTree();
    void AddFolderChildren(TreeItem parent, const std::u16string& parentId);
    bool HasChildFolders(const std::u16string& folderId) const;
    bool FindTreeChildByText(const std::u16string& name, TreeItem parent) const;
    bool HasFolderPair(const std::u16string& mailboxNumber, const std::u16string& folderId) const;
    std::u16string GetFolderIdOfTreeItem(TreeItem item) const;
    CMailboxFolders* FindMailboxFoldersByName(std::u16string_view name) const;
    std::u16string FindFolderRecordByItem(TreeItem item, std::u16string* folderId,
                                          int64_t* folderId64) const;

    // Folder item list.
    bool LoadFolderItems(TreeItem item, IItemGrid* grid);
    // One row of a folder's item table into the grid (and the calendar). `known`, when given,
    // holds the table's column positions; else they are looked up for this row.
    void AddItemRow(CTableDef* table, CRowValues* row, const ItemListColumns* known = nullptr);

    // Item content (row-only path for the item list's sender lookup).
    void LoadItemContent(int itemType, const int64_t* key, std::u16string& recipients,
                         std::u16string& from, CItemRecord* record, bool rowOnly);
    // Feeds the preview (and the calendar, for appointments) with a loaded item.
    void ShowItemInPanes(CItemContentFiles& files, int itemType,
                         const CAttachmentList& attachments);

    // Attachments. The rows of the keys of a key list (12-byte entries; the list may itself be a
    // long value of the item's body table) are collected into `list`, emptied first.
    void LoadAttachmentRows(const CColumnValue& keyList, CAttachmentList* list);
    // Writes each named attachment into `folder` (ending in '/') as a new file of mode 0600 under
    // the last component of its name, made unique ("x (2).pdf") so that nothing in the folder is
    // replaced; appends to `paths`, for each named attachment in order, the path of its file, or
    // an empty path when it has none, and lists the files in the auxiliary list file. Each long
    // value (its tree root and id) is read and written once: a later attachment naming it gets a
    // hard link to the first one's file. An attachment gets no file when no free name is left,
    // its data cannot be read or written, its link cannot be made, or the data written reached
    // the item's budget (`budget`, shared with the item's bodies: a long value one of them wrote
    // is linked, not written again; without it a budget of itemFilesBytesMost of its own); the
    // last two count as damaged values, and an attachment left out for the budget is named in
    // its note.
    void SaveAttachmentFiles(const std::string& folder, std::vector<std::string>* paths,
                             const CAttachmentList& list, CItemFileBudget* budget = nullptr);
    // The budget of the files one item load writes.
    uint64_t itemFilesBytesMost = kItemFilesBytesMost;

    // ----- Separated values -----
    // The root page of the long-value tree of a table (by its catalog name); 0 when it has none.
    uint32_t LongValueRootOf(std::u16string_view tableName) const;
    // Up to `most` bytes of the long value `longValueId` of the tree at `longValueRoot`; empty
    // when it cannot be read.
    std::vector<uint8_t> ReadLongValueBytes(uint32_t longValueRoot, uint32_t longValueId,
                                            size_t most);
    // Writes the long value `longValueId` of the tree at `longValueRoot` into `out`, at most
    // `most` bytes.
    void StreamLongValue(uint32_t longValueRoot, uint32_t longValueId, std::FILE* out, int64_t most,
                         int64_t* declaredSize = nullptr);
    // The size the root of the long value declares (at most kLongValueMost), read without its
    // data; -1 when no root could be read.
    int64_t LongValueDeclaredSize(uint32_t longValueRoot, uint32_t longValueId);
    // The root of the long-value tree of the table of a row set ("Msg", "1-23", ...; from
    // revision 17 on the selected folder's body table); 0 when there is none.
    uint32_t LongValueRootOfRowSet(const std::u16string& rowSetName) const;
    // A text value of a tree or list column that the record keeps apart is replaced by (at most
    // kSeparatedTextMostBytes of) its long value from the long-value tree of `table`, or emptied
    // when that cannot be read; any other value stays as it is.
    void ResolveSeparatedText(const CTableDef* table, CRowValues* row, int index);
    // ResolveSeparatedText for the columns of one row, as the row readers call it.
    ColumnTextResolver SeparatedTextResolver(const CTableDef* table, CRowValues* row);

    // ----- Item values as files -----
    // Writes one value of an item or attachment row to a file: without `attachment`, to the work
    // folder + a new GUID name + `text` (an extension); with it, to the path `text`. Returns the
    // path, or "" when nothing was written. A value stored apart from its record is read from a
    // long-value tree: that of `ownerTable` (the table whose row holds the value) when given;
    // otherwise the body table's, or for attachments of the older layout those of "1-23",
    // "1-24", "1-A", "1-25", "1-26" in turn.
    std::string SaveColumnToTempFile(const CColumnValue* value, const std::string& text,
                                     bool attachment, std::u16string_view ownerTable = {});
    // The same to a given path; true when the file was written.
    bool WriteColumnValueToFile(const CColumnValue* value, const std::string& path, bool attachment,
                                std::u16string_view ownerTable = {});
    // Writes a body value of the item's row into the work folder (a new GUID name + `extension`)
    // within `budget`, and returns its path, or "" when nothing was written. A long value is read
    // and written once per item: a later slot naming it gets a hard link to the first file. A
    // value longer than the budget leaves is written up to it (the body is shown in part), one
    // met when nothing is left not at all; either is named in the note by `what` ("HTML body")
    // and counted as a damaged value.
    std::string WriteBodyFile(const CColumnValue* value, const std::string& extension,
                              const std::u16string& what, CItemFileBudget* budget);
    // Turns the file of an RTF body value into "rrrtf.rtf" in the work folder and returns that
    // path; the argument unchanged when no text came out of it (also when it is empty). The
    // file holds at most `most` bytes; `cut`, when given, tells whether that bound cut the text.
    std::string DecompressRtfToFile(const std::string& path, uint64_t most = kRtfTextMost,
                                    bool* cut = nullptr);
    // Copies the item's MIME content out of the streaming file by the extent list in the file at
    // `listPath`, into a new ".mht" file of the work folder. Returns its path, or "" when the list
    // is refused, the output cannot be created or written, or the progress callback asked to stop
    // during the copy (no file is left then). Nothing is read outside the list or the streaming
    // file; a refused list, and each extent skipped or not held whole by the streaming file, is
    // counted as a damaged value by the decoder.
    // At most `most` bytes are copied; `cut`, when given, tells whether that bound cut the copy.
    std::string BuildMhtFromStmExtents(const std::string& listPath, const CRawFile& stmFile,
                                       uint64_t most = UINT64_MAX, bool* cut = nullptr);

    // ----- Fields -----
    CRawFile databaseFile;
    int64_t fileSize = 0;
    int64_t pageSize = 8192;
    std::vector<std::unique_ptr<CTableDef>> tableDefs;  // holds "MSysObjects" from construction
    CCatalogMap catalog;
    CEsePageDecoder decoder;
    // What the column loads read of the catalog rows: the catalog walk keeps each row that
    // defines a column or long-value tree here, in that short form, rather than as a decoded row.
    CCatalogColumns catalogColumns;

    // Mailbox list.
    std::vector<std::u16string> mailboxNames;
    std::vector<std::u16string> mailboxNumbers;

    // Folder lists of the older layout (revision 16 and below).
    CMailboxFolders folders;

    // One record per folder table of the newer layout (revision 17 and above).
    std::vector<std::unique_ptr<CMailboxFolders>> folderRecords;
    CMailboxFolders* currentRecord = nullptr;

    // Folder-tree bookkeeping: visited (mailbox number, folder id) pairs and inserted
    // (tree item, id text) pairs.
    std::vector<std::u16string> visitedMailboxNumbers;
    std::vector<std::u16string> visitedFolderIds;
    std::vector<TreeItem> insertedItems;
    std::vector<std::u16string> insertedIds;
    // Lookup tables over the bookkeeping while a tree is built (store/folder_tree.h).
    std::shared_ptr<FolderTreeIndex> treeIndex;

    ITreeControl* treeControl = nullptr;
    IItemGrid* itemGrid = nullptr;

    // The item table and the attachment tables of the older layout, in this order:
    // "Msg", "1-23", "1-24", "1-25", "1-26", "1-A".
    CTableDef msgTable;
    CTableDef attach23Table;
    CTableDef attach24Table;
    CTableDef attach25Table;
    CTableDef attach26Table;
    CTableDef attachATable;

    CancelCheckProc cancelCheck = nullptr;
    void* cancelContext = nullptr;

    ITextControl* stepText = nullptr;
    ITextControl* nameText = nullptr;
    ITextControl* counterText = nullptr;
    IProgressBar* progressBar = nullptr;

    CRawFile streamingFile;
    CEdbPageScanner pageScanner;
    std::vector<std::unique_ptr<CTempRecordFile>> recordFiles;

    // Copies of advanced settings 2 to 6.
    uint8_t settingShowAllItems = 0;       // 2 "Show all type of items in folder"
    uint8_t settingSkipContentCheck = 0;   // 3 (not read by the store)
    uint8_t settingAllPagesCorrupted = 0;  // 4 "Consider all Pages of database as badly corrupted"
    uint8_t settingFromMessageTable = 0;   // 5 "Get "From" field from message table"
    uint8_t settingShowDuplicateFolders = 0;  // 6 "Show duplicate folders"

    TreeItem rootItem = 0;
    IMailPreviewView* previewView = nullptr;
    IPreviewHost* previewHost = nullptr;
    IPlanner* planner = nullptr;

    int32_t formatRevision = 0;
    uint8_t publicStore = 0;
    uint8_t itemRowFound = 0;

  private:
    // Row sets that the dispatch tells apart by the descriptor's name.
    enum class RowSetKind {
        kCatalog,
        kMailbox,
        kFolders,
        kFolderItems,
        kItemBody,
        kAttachments,
        kOther
    };
    static RowSetKind RowSetKindOf(const std::u16string& name);
    RowSetKind RowSetKindOfTable(const CTableDef& table);
    // The MIME archive of an HTML body with the attachment files written for it; the HTML path
    // itself when no archive could be built or the HTML alone would not fit in `budget`. An
    // attachment whose part would not fit is left out of the archive (and named in the note).
    std::string BuildHtmlArchive(const std::string& folder, const std::string& htmlPath,
                                 const CAttachmentList& attachments,
                                 const std::vector<std::string>& attachmentPaths,
                                 const std::u16string& dateText, CItemFileBudget* budget);
    // Appends the names of the attachments of a MIME file.
    void ListMimeAttachmentNames(const std::string& mimePath, std::vector<std::u16string>* names);
    // Writes attachment `index`'s data into the new file `fd`, and closes it; `written` gets the
    // bytes written, more than `most` when the data is longer (then at most `most` + 1 bytes are
    // written). False when nothing could be written or the data is longer than `most`.
    bool WriteAttachmentData(const CAttachmentList& list, size_t index, int fd, uint64_t most,
                             uint64_t* written);
    // The descriptor and name of the last dispatched row, and the kind of that name.
    const CTableDef* dispatchTable_ = nullptr;
    const CTableDef* catalogTableDef_ = nullptr;  // the descriptor the catalog walk uses
    std::u16string dispatchName_;
    RowSetKind dispatchKind_ = RowSetKind::kOther;
};

// The selected folder, set by each folder load and read by the walks and the item loads.
extern std::u16string SelectedFolderId;
extern std::u16string SelectedFolderTable;
extern int64_t SelectedFolderId64;
// The body table of the selected folder (newer layout): the folder table's name with "FOLDERS"
// replaced by "BODY".
std::u16string SelectedBodyTable();
