// The page and record decoder: page reads, page headers and tags, records, long values.
//
// Layout rules by page size: pages of 8 KiB or less have a 40-byte header and tags of 13-bit
// size and offset with the node flags in the top three bits of the offset word; larger pages
// have an 80-byte header and tags of 15-bit size and offset, with the node flags in the top three
// bits of the node's first word. The page buffer is never modified: every reader of a node's
// key-length and prefix-length words masks them to their low 13 bits.
//
// Nothing is read outside the page or the node handed over: every bound is checked as the bytes
// needed against the bytes left (`need > end - position`, which cannot wrap). Damaged input
// stays quiet: the decoder keeps what it could read, passes over the rest and counts each piece
// it passes over through PassOverDamaged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ese/damage_counts.h"
#include "ese/database_header.h"
#include "ese/page_header.h"
#include "ese/page_tags.h"
#include "ese/row_values.h"
#include "ese/table_def.h"
#include "platform/raw_file.h"

// Row callback: 0 lets the decoder destroy the row; any other value hands it to the table
// descriptor's kept rows.
using RowCallbackProc = uint8_t (*)(CTableDef* table, CRowValues* row, void* context,
                                    int64_t searchKey, void* extra);

// Record peek: sees a leaf record as stored after its key (last fixed column id, last variable
// column id, end of the fixed data, then the values) before it is decoded; true when the record
// needs no row, the peek having taken what it needs from the bytes.
using RecordPeekProc = bool (*)(CTableDef* table, const uint8_t* record, uint32_t length,
                                void* context);

// The work folder of a page decoder that was given none, inside the private temporary folder.
inline constexpr char kDefaultWorkFolderName[] = "tempjj32125/";

// Size in bytes of a fixed column of an ESE column type; 0 for types that are not fixed.
int GetFixedColumnSize(uint32_t columnType);

// One entry of a record's tagged area: the value's position (counted from the node's first
// byte) and length, and its flag byte (0 when the value has none).
struct TaggedEntry {
    uint32_t id = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint8_t flagByte = 0;
    bool derived = false;  // the entry belongs to a column of the table's template
};

// The tagged entries of one record, in stored order: the first `count` slots. The slots only
// grow, so that record after record is parsed without filling them anew.
struct TaggedEntries {
    std::vector<TaggedEntry> storage;  // not "slots": Qt defines that word as a macro
    size_t count = 0;
    bool sortedById = true;
    const TaggedEntry* begin() const { return storage.data(); }
    const TaggedEntry* end() const { return storage.data() + count; }
    // Room for `n` entries from slot `count` on.
    TaggedEntry* Reserve(size_t n) {
        if (storage.size() < count + n) storage.resize(count + n);
        return storage.data() + count;
    }
    void Clear() {
        count = 0;
        sortedById = true;
    }
};

// A table's column list laid out for record decoding (built once per column list).
struct RecordLayout {
    enum Kind : uint8_t { kFixed, kVariable, kTagged, kTemplateTagged };
    struct Column {
        Kind kind = kTagged;
        uint8_t fetch = 0;
        uint32_t id = 0;
        uint32_t fixedOffset = 0;  // from the first byte of fixed data (kFixed only)
        uint32_t fixedSize = 0;    // 0: never read from the fixed data
        uint32_t fixedEnd = 0;     // fixedOffset + fixedSize
        int32_t defaultLength = 0;
    };
    // The column list the layout was built from, to tell whether it still applies.
    const CTableDef* table = nullptr;
    std::vector<uint32_t> ids, types, secondaryIds;
    std::vector<int16_t> sizes;
    std::vector<uint8_t> fetch;
    std::vector<int32_t> defaultLengths;
    std::vector<std::u16string> names, secondaryNames;
    std::vector<Column> columns;
    std::vector<uint64_t> idBits;  // one bit per column id present in the table
    bool derivedTable = false;     // the table adds columns to a template (secondary list)
    // Tagged columns (ids from 256, each id once) filled from a record's entries: the column of
    // each id, the other columns, and the tagged columns with a default value.
    bool sparse = false;
    std::vector<int32_t> taggedIndex;  // by id - 256; -1: no such column
    std::vector<uint32_t> untaggedColumns;
    std::vector<uint32_t> taggedDefaults;
    int q6748 = -1;  // list positions of the row-filter columns, -1 when absent
    int n67b0 = -1;
    int n65f9 = -1;
    bool HasId(uint32_t id) const {
        const size_t word = id >> 6;
        return word < idBits.size() && ((idBits[word] >> (id & 63)) & 1U) != 0;
    }
};

// The entries of one branch page: children in node order, each with its key suffix (a span of
// the page buffer) and prefix length, and the page's common key prefix (tag 0).
struct BranchEntries {
    std::vector<uint32_t> children;
    std::vector<uint32_t> suffixOffsets;  // from the page's first byte
    std::vector<uint16_t> suffixLengths;
    std::vector<uint16_t> prefixLengths;
    uint32_t prefixOffset = 0;
    uint16_t prefixLength = 0;
    void Clear() {
        children.clear();
        suffixOffsets.clear();
        suffixLengths.clear();
        prefixLengths.clear();
        prefixOffset = 0;
        prefixLength = 0;
    }
    size_t Count() const { return children.size(); }
};

// One node of a long-value page.
struct LongValueNode {
    uint32_t dataOffset = 0;  // from the page's first byte
    uint32_t dataLength = 0;
    uint32_t suffixOffset = 0;
    uint16_t suffixLength = 0;
    uint16_t prefixLength = 0;
};

// No long value is longer than this (the largest size a root node can declare).
constexpr int64_t kLongValueMost = 0x7FFF'FFFF;

// The state of reading one long value along its chain of leaf pages.
struct LongValueChain {
    std::unordered_set<uint32_t> pages;  // chain pages read so far
    int64_t totalSize = -1;              // the long value's size from its root node, -1 when unseen
    int64_t written = 0;                 // bytes written so far
    int64_t treeObjid = -1;         // object id of the chain's first page; later pages must match
    int64_t most = kLongValueMost;  // the caller's bound on the bytes written
};

class CEsePageDecoder {
  public:
    CEsePageDecoder() = default;
    CEsePageDecoder(const CEsePageDecoder&) = delete;
    CEsePageDecoder& operator=(const CEsePageDecoder&) = delete;
    ~CEsePageDecoder();

    // The folder for extracted files, ending in '/', created on every call; "" when there is none.
    std::string GetWorkFolder() const;

    // ----- Pages -----
    // Header size of this decoder's pages: 40 up to 8 KiB, 80 above.
    int HeaderSize() const { return PageHeaderSize(pageSize); }
    // Reads page `page` (logical number) into `buffer` (kLargestPageSize bytes). False when the
    // page number is negative, its offset lies beyond the file, the page size is unusable or
    // nothing could be read. Bytes beyond a short read are zero.
    bool ReadPage(int64_t page, uint8_t* buffer) const;
    // Appends the page's tags to the lists; returns the number appended. Every tag appended
    // describes a node that lies inside the page after its header; a tag array that reaches into
    // the header yields no tags.
    int ParsePageTags(const uint8_t* page, PageTagLists& tags);

    // ----- Records -----
    // Decodes one leaf node (second node layout: key length at byte 2) and hands the row to the
    // row callback. False when no row could be produced. Nothing is read outside the node's
    // `size` bytes.
    bool DecodeLeafRecord(CTableDef* table, const uint8_t* node, uint32_t size, int64_t searchKey,
                          void* extra, int64_t folderFilter);
    // Decodes the columns of one record into a new row, or null when the record yields none.
    // F is the first byte of fixed data, C the end of fixed data, L the length from C to the end.
    std::unique_ptr<CRowValues> DecodeRecordColumns(CTableDef* table, const uint8_t* node,
                                                    uint32_t F, uint32_t C, int32_t L,
                                                    uint32_t size, int64_t folderFilter,
                                                    int64_t searchKey, uint8_t varLast);
    // The first tagged entry with that id; false when absent. `derived` 0 or 1 asks for entries
    // of the table's own columns or of its template's only; -1 takes either.
    static bool FindTaggedColumn(uint32_t id, const TaggedEntries& tagged, uint32_t& offset,
                                 uint32_t& length, uint8_t& flagByte, int derived = -1);
    // True when the named fixed column of the record holds `value` (its 8 bytes little-endian).
    bool MatchFixedColumnKey(CTableDef* table, const uint8_t* node, uint32_t F, uint32_t C,
                             uint32_t size, int64_t value, std::u16string_view columnName);

    // ----- B-tree -----
    // Decodes every live node of a leaf page whose tags are given. False when table is null.
    bool ScanLeafPage(const uint8_t* page, const PageTagLists& tags, CTableDef* table,
                      int64_t searchKey, void* extra, int64_t folderFilter);
    // Reads the child entries of a branch page whose tags are given. Every key span and child
    // number lies inside its node; a node too short to hold them is passed over.
    void ReadBranchEntries(const uint8_t* page, const PageTagLists& tags, BranchEntries& out);
    static int64_t AssembleKey64(const uint8_t* prefix, uint32_t prefixSize, const uint8_t* suffix,
                                 uint32_t suffixSize, uint32_t prefixLength);
    static uint32_t GetHighPart(int64_t value) {
        return static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
    }

    // ----- Long values -----
    // Appends the chunks of the wanted long value found on one leaf page to `out`; true when
    // the chain goes on with `nextPage`. The high 32 bits of `searchKey` are the long-value id
    // (for a 64-bit id, its low 32 bits, as the record's first four bytes give them). A node
    // whose key is the id alone is the value's root and gives the value's size; from revision
    // 17 on a chunk is decompressed when its scheme says so.
    bool ReadLongValuePage(int64_t page, std::FILE* out, int64_t searchKey, LongValueChain& chain,
                           uint32_t& nextPage);
    // Reads the nodes of a long-value page whose tags are given; the common prefix is returned
    // as a span of the page. Every key and data span lies inside its node; a node that cannot
    // hold its key and at least one data byte is passed over.
    void ReadLongValueNodes(const uint8_t* page, const PageTagLists& tags,
                            std::vector<LongValueNode>& nodes, uint32_t& prefixOffset,
                            uint16_t& prefixLength);
    // Reads a whole long value from its first leaf page into a file at `path` (created with mode
    // 0600, never through a symbolic link); an empty result leaves no file. The output stops at
    // the size the value's root declares, and at kLongValueMost. False when the file could not
    // be created.
    bool ReadLongValueToFile(int64_t firstPage, const std::string& path, int64_t searchKey);
    // The same into an open stream, writing at most `most` bytes. `declaredSize`, when given,
    // gets the size the value's root declares, -1 when no root was read (with `most` 0 the
    // chain is read only up to the root's page).
    void ReadLongValueToStream(int64_t firstPage, std::FILE* out, int64_t searchKey, int64_t most,
                               int64_t* declaredSize = nullptr);

    // ----- Damage -----
    // Every piece of damaged input this decoder, or a walk through it, passes over goes through
    // here, counted by kind.
    void PassOverDamaged(DamageKind kind) { damage_.Count(kind); }
    const CDamageCounts& Damage() const { return damage_; }

    // ----- Fields (set by the owner) -----
    uint8_t allSlots = 0;
    int64_t pageSize = 8192;
    int64_t fileSize = 0;
    CRawFile* databaseFile = nullptr;
    std::string workFolder;
    // Set when the owner refused its folder: there is no work folder at all (GetWorkFolder gives
    // "", nothing is made or deleted), not even the default one.
    bool noWorkFolder = false;
    RowCallbackProc rowCallback = nullptr;
    void* callbackContext = nullptr;
    // Asked first for the records of walks without a search key or folder filter.
    RecordPeekProc recordPeek = nullptr;
    void* peekContext = nullptr;
    int32_t formatRevision = 0;

  private:
    // The layout of a table's column list; rebuilt when the list differs from the one it was
    // built from. Without `validate` a layout of the same table is taken as it is (the node
    // loop of one page checks once, at its first node).
    const RecordLayout& LayoutFor(const CTableDef* table, bool validate = true);
    bool LayoutMatches(const CTableDef* table) const;

  public:
    // A walk over one table: the table's column list is checked once, at its start, and then
    // trusted until a layout of another list is built (or TrustLayout(nullptr)).
    const CTableDef* TrustLayout(const CTableDef* table);

    // Page buffers of kLargestPageSize bytes for the tree walks: a walk takes one and gives it back
    // when it ends, so that walk after walk reuses the same memory (a walk started while another
    // runs takes a second one). At most a few are kept.
    std::unique_ptr<uint8_t[]> TakePageBuffer();
    void ReturnPageBuffer(std::unique_ptr<uint8_t[]> buffer);

  private:
    // What became of one leaf node: a row (or the record peek took it), no row (a row filter
    // turned it down), or no row because the node is damaged.
    enum class LeafOutcome : uint8_t { kRow, kNoRow, kDamaged };
    LeafOutcome DecodeLeafNode(CTableDef* table, const uint8_t* node, uint32_t size,
                               int64_t searchKey, void* extra, int64_t folderFilter);
    void ParseTaggedArea(const RecordLayout& layout, const uint8_t* node, uint32_t start,
                         uint32_t end);
    bool FillRow(const RecordLayout& layout, const CTableDef* table, const uint8_t* node,
                 uint32_t F, uint32_t C, uint32_t size, int64_t folderFilter, int64_t searchKey,
                 uint8_t varLast, CRowValues& row);
    bool FixedColumnHolds(const RecordLayout& layout, const uint8_t* node, uint32_t F, uint32_t C,
                          uint32_t size, int column, int64_t value) const;

    CDamageCounts damage_;
    RecordLayout layout_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
    uint64_t layoutGeneration_ = 0;
    const CTableDef* trustedTable_ = nullptr;
    uint64_t trustedGeneration_ = 0;
    bool inPageScan_ = false;
    bool pageLayoutChecked_ = false;
    TaggedEntries tagged_;
    std::unique_ptr<CRowValues> spareRow_;
    // The row last filled from a table of many tagged columns, and the positions filled.
    const CRowValues* refilledRow_ = nullptr;
    std::vector<uint32_t> refilledPositions_;
    size_t refilledCount_ = 0;
    std::vector<uint8_t> scratch_;
    PageTagLists lvTags_;
    std::vector<LongValueNode> lvNodes_;
    std::unique_ptr<uint8_t[]> lvPage_;
    std::vector<std::unique_ptr<uint8_t[]>> pageBuffers_;
};
