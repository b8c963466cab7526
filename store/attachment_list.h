// The attachments of one item, as the rows of the attachment tables (older layout) or of the body
// table (newer layout) give them, and the item's list of attachment keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ese/column_value.h"
#include "ese/page_decoder.h"
#include "ese/row_values.h"
#include "ese/table_def.h"
#include "store/column_text_resolver.h"
#include "store/mail/mime_archive.h"

// Parallel lists, one entry per attachment row in the order the rows were met.
struct CAttachmentList {
    std::vector<std::u16string> mimeTypes;    // "S370e"
    std::vector<std::u16string> contentIds;   // "S3712"
    std::vector<std::u16string> fileNames;    // first of "S3001", "S3704", "S3707", "S10f3", "Se1d"
    std::vector<CColumnValue> data;           // "N3701": inline data or a long-value reference
    std::vector<std::u16string> secondNames;  // "S678e", else "S4031"
    std::vector<int64_t> keys;                // "N67b0" as stored (little-endian), 0 unless 8 bytes
    // The row-set name of the table each row came from: its long values live in that table's
    // long-value tree, and ids repeat from table to table.
    std::vector<std::u16string> sourceTables;

    size_t Count() const { return fileNames.size(); }
    void Clear();
};

// Appends the attachment of one row (a column the table lacks reads as empty). `resolve`, when
// given, is called for each text column read (the names, the MIME type, the content id), before
// the reading; the data column is kept as stored. A list that holds kMaxItemAttachments takes no
// more rows: they are left out.
void AddAttachmentRow(const CTableDef* table, const CRowValues* row, CAttachmentList* list,
                      const ColumnTextResolver& resolve = {});

// The attachments of `list` as parts of an archive (BuildMhtFile): each attachment with a file
// name, in list order, takes the next of `paths` (the files written for them) while there is one;
// one whose path is empty (no file was written for it) is left out. The content id of a part is
// the second name when it has none of its own.
std::vector<MhtAttachment> MhtAttachmentsOf(const CAttachmentList& list,
                                            const std::vector<std::string>& paths);

// The attachment key list: 12-byte entries, each a key in its first 8 bytes, most significant
// byte first (bytes 8 to 11 are not used); a remainder shorter than an entry is ignored.
constexpr size_t kAttachmentKeyEntrySize = 12;
// More entries than this are not read: no item has that many attachments, and each key costs a
// walk of the attachment tables.
constexpr size_t kMaxAttachmentKeys = 4096;
// A key list held as a long value is read up to this many bytes.
constexpr size_t kMaxAttachmentKeyListBytes = kMaxAttachmentKeys * kAttachmentKeyEntrySize;
// The attachments of one item. An item has one attachment row per key and its key list is read up
// to kMaxAttachmentKeys keys, so only a damaged table (a key found in several attachment tables,
// many rows under one key) gives more; each one listed costs a file in the work folder and its
// data and texts in memory. Rows past it are left out, quietly, as damaged input is.
constexpr size_t kMaxItemAttachments = kMaxAttachmentKeys;
// The attachment data an item load writes is bounded with its other files by the item's budget
// (kItemFilesBytesMost, store/item_content_files.h).

// The keys of a key list, in order, at most kMaxAttachmentKeys; zero keys are kept.
std::vector<int64_t> ReadAttachmentKeys(const uint8_t* data, size_t length);

// The name an attachment file is written under: the last component of the stored name (after its
// last '\', '/' or ':'). The empty text when the stored name is empty; `replacement` when that
// component is "", "." or "..", holds a control character or is longer than 255 bytes in UTF-8.
std::u16string AttachmentFileName(const std::u16string& storedName,
                                  const std::u16string& replacement);

// The n-th form of a file name made unique: n = 1 is the name itself, n = 2 gives "x (2).pdf"
// for "x.pdf" (the number before the last extension; a leading dot starts no extension).
std::u16string NumberedFileName(const std::u16string& name, int n);

// Numbered forms tried for one name before its file is given up.
constexpr int kMaxNameNumbers = 1000;

// Creates files in one folder, each under the first free numbered form of its name
// (NumberedFileName, n from 1 to kMaxNameNumbers), made with O_CREAT | O_EXCL | O_NOFOLLOW (mode
// 0600): nothing already in the folder, a file or a link, is replaced or followed. The numbering
// of a name goes on where its last file stopped, so a name that many files share costs each of
// them a try or two, not one per file made before it; a form freed since is not taken again.
class CNumberedFileMaker {
  public:
    // The folder, open as a descriptor (OpenFolder); not owned.
    explicit CNumberedFileMaker(int folderFd) : folderFd_(folderFd) {}

    // Creates the file and returns its descriptor, open for writing, with the form made in
    // `createdName` (UTF-8); -1 when no form could be made (errno set).
    int Create(const std::u16string& name, std::string* createdName);
    // Makes a hard link to the file `existing` (a name in the folder, or an absolute path; UTF-8;
    // a link there is not followed) under the first free form of `name`, which goes in
    // `createdName`; false when no form could be made (errno set).
    bool Link(const std::string& existing, const std::u16string& name, std::string* createdName);

  private:
    // Calls `make` with each free-to-try form of `name` (UTF-8) until it gives a result >= 0 or
    // fails otherwise than with EEXIST; returns that result, with the form in `createdName`.
    template <typename Make>
    int MakeUnderFreeForm(const std::u16string& name, std::string* createdName, Make make);

    int folderFd_;
    // The next number to try, by the form at the first number of each width (1; 2 to 9; 10 to
    // 99; ...): the forms of one width differ only in their number, also where a long name's stem
    // gives way to the number, so names that share their numbered forms share their count.
    std::unordered_map<std::u16string, int> nextNumbers_;
};
