/*
 * Builds a complete ESE database image from an EseDatabaseDesign and writes it either into memory
 * or into a file. WriteImage first plans every table, giving each one an object id and a root
 * page, plus a long-value tree when it has long columns. It then encodes each table's rows into
 * key-sorted tree entries, collecting long values in a per-table LongValueStore, and hands both
 * trees to WriteTree. Each page goes through ChecksummingSink, which stamps its checksum and
 * writes it at its file offset. Last come the catalog (and shadow) rows describing everything, the
 * empty database root tree, the two header copies and the final file size.
 */
#include "tools/writer/ese_database_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/writer/btree_writer.h"
#include "tools/writer/byte_order.h"
#include "tools/writer/ese_checksum.h"
#include "tools/writer/record_encoder.h"

namespace esewriter {

namespace {

// Fixed object ids and root pages of the catalog and its shadow; user tables get object ids
// counted from 8 unless their design forces one.
constexpr uint32_t kCatalogObjid = 2;
constexpr uint32_t kShadowObjid = 3;
constexpr uint32_t kCatalogRoot = 4;
constexpr uint32_t kShadowRoot = 24;
constexpr uint32_t kFirstUserObjid = 8;
// Catalog Flags bits of a table row: template tables get both the template and fixed-DDL bits,
// derived tables the derived bit.
constexpr uint32_t kTableTemplate = 0x20000000;
constexpr uint32_t kTableFixedDdl = 0x40000000;
constexpr uint32_t kTableDerived = 0x10000000;
// Written as SpaceUsage (column 5) of table, index and long-value catalog rows.
constexpr uint32_t kDensity = 80;

// Every failure of the writer surfaces as std::runtime_error with this prefix.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("esewriter: " + what);
}

// The string's bytes as they are, with no terminator and no code-page conversion.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void AppendBe16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Three normalized key segments (objid as Long, type as Short, id as Long), each 0x7F plus
// big-endian value with the sign bit flipped. Example: objid 2, type 1, id 2 gives 7F 80 00 00 02
// 7F 80 01 7F 80 00 00 02, so a byte comparison orders catalog rows by objid, then type, then id.
Bytes CatalogKey(uint32_t objid, uint16_t type, uint32_t id) {
    Bytes k{0x7F};
    AppendBe32(k, objid ^ 0x80000000u);
    k.push_back(0x7F);
    AppendBe16(k, static_cast<uint16_t>(type ^ 0x8000));
    k.push_back(0x7F);
    AppendBe32(k, id ^ 0x80000000u);
    return k;
}

// Long values of one table, collected while its records are encoded.
class LongValueStore : public LongValueSink {
  public:
    // One store per table: chunkSize comes from LongValueChunkSize, and the revision decides
    // whether a compressed column means Xpress.
    LongValueStore(uint32_t chunkSize, uint32_t revision)
        : chunkSize_(chunkSize), revision_(revision) {}

    // Adds a root entry (reference count 1, total size), then one chunk entry per chunkSize bytes,
    // each compressed on its own. Example: 20000 bytes with chunk size 8110 gives chunks at
    // offsets 0, 8110 and 16220 of 8110, 8110 and 3780 bytes. An empty value leaves only the root.
    // Entries come out in ascending key order, since each id is larger than the last and the
    // 4-byte root key is a prefix of its chunks' keys.
    uint32_t StoreLongValue(const Bytes& value, ValueCompression compression,
                            bool columnCompressed) override {
        const uint32_t lid = AddRoot(value.size());
        compression = ChunkCompression(compression, columnCompressed);
        for (size_t offset = 0; offset < value.size(); offset += chunkSize_) {
            size_t n = std::min<size_t>(chunkSize_, value.size() - offset);
            Bytes plain(value.begin() + static_cast<long>(offset),
                        value.begin() + static_cast<long>(offset + n));
            bool compressed = false;
            TreeEntry chunk = ChunkEntry(lid, offset);
            chunk.data = CompressValue(plain, compression, false, revision_, 0, compressed);
            entries_.push_back(std::move(chunk));
        }
        return lid;
    }

    // The chunks of a generated value are made when their pages are written (and once before,
    // for their size, when they are compressed).
    uint32_t StoreGeneratedLongValue(const GeneratedBytes& value, ValueCompression compression,
                                     bool columnCompressed) override {
        if (value.size > static_cast<uint64_t>(UINT32_MAX)) Fail("a long value over 4 GiB");
        const uint32_t lid = AddRoot(value.size);
        compression = ChunkCompression(compression, columnCompressed);
        // The lambdas share one copy of the value, so producing a chunk later does not depend on
        // the caller's object.
        const auto shared = std::make_shared<const GeneratedBytes>(value);
        const uint32_t revision = revision_;
        for (uint64_t offset = 0; offset < value.size; offset += chunkSize_) {
            const size_t n =
                static_cast<size_t>(std::min<uint64_t>(chunkSize_, value.size - offset));
            TreeEntry chunk = ChunkEntry(lid, offset);
            chunk.produce = [shared, offset, n, compression, revision] {
                bool compressed = false;
                return CompressValue(shared->Slice(offset, n), compression, false, revision, 0,
                                     compressed);
            };
            // An uncompressed chunk's size is known without producing it; a compressed one is
            // produced once here just to measure it and again when its page is written.
            chunk.producedSize = compression == ValueCompression::None ? n : chunk.produce().size();
            entries_.push_back(std::move(chunk));
        }
        return lid;
    }

    // A shared value's root counts each record that refers to it.
    uint32_t ShareLongValue(const std::string& shareName) override {
        const auto found = shared_.find(shareName);
        if (found == shared_.end()) return 0;
        uint8_t* count = entries_[found->second.rootEntry].data.data();
        StoreLe32(count, LoadLe32(count) + 1);
        return found->second.lid;
    }
    // try_emplace keeps the first id given for a name; at() throws std::out_of_range for an id
    // this store did not make.
    void NameLongValue(const std::string& shareName, uint32_t lid) override {
        shared_.try_emplace(shareName, SharedValue{lid, rootEntries_.at(lid)});
    }

    // Hands the table's long-value tree entries to WriteTree, moving them out of the store.
    std::vector<TreeEntry> TakeEntries() { return std::move(entries_); }

  private:
    // The root node of a new long value of `size` bytes; returns its id.
    uint32_t AddRoot(uint64_t size) {
        // Ids start at 1 and are unique within one table; the root's index is kept so that a
        // shared value's count can be bumped later.
        const uint32_t lid = nextLid_++;
        rootEntries_[lid] = entries_.size();
        TreeEntry root;
        AppendBe32(root.key, lid);
        AppendLe32(root.data, 1);  // reference count
        AppendLe32(root.data, static_cast<uint32_t>(size));
        entries_.push_back(std::move(root));
        return lid;
    }
    // Chunk key: the long value id, then the chunk's byte offset, both big-endian (8 bytes).
    static TreeEntry ChunkEntry(uint32_t lid, uint64_t offset) {
        TreeEntry chunk;
        AppendBe32(chunk.key, lid);
        AppendBe32(chunk.key, static_cast<uint32_t>(offset));
        return chunk;
    }
    // An explicit choice wins. ColumnDefault turns into Xpress only for a compressed column at
    // revision 17 or later, else None: for example, a compressed column at revision 0x0c stores
    // its chunks plain.
    ValueCompression ChunkCompression(ValueCompression compression, bool columnCompressed) const {
        if (compression != ValueCompression::ColumnDefault) return compression;
        return columnCompressed && revision_ >= 17 ? ValueCompression::Xpress
                                                   : ValueCompression::None;
    }

    uint32_t chunkSize_;
    uint32_t revision_;
    // Counter for the next long value id; it starts at 1 in each table's own store.
    uint32_t nextLid_ = 1;
    std::vector<TreeEntry> entries_;
    // The entry of each long value's root, by id; the shared values by name.
    std::map<uint32_t, size_t> rootEntries_;
    struct SharedValue {
        uint32_t lid;
        size_t rootEntry;
    };
    std::map<std::string, SharedValue> shared_;
};

// Any column whose type IsLongValueType accepts gives the table its own long-value tree and object
// id.
bool HasLongColumns(const std::vector<RecordColumn>& columns) {
    for (const auto& c : columns)
        if (IsLongValueType(c.design->type)) return true;
    return false;
}

// Per-table plan. design and templ point into the design's table list; columns lists the
// template's columns first (flagged true), then the table's own.
struct PlannedTable {
    const EseTableDesign* design = nullptr;
    const EseTableDesign* templ = nullptr;
    std::vector<RecordColumn> columns;
    EseTableLayout layout;
};

// Tree options common to every tree; callers add object id, root page, node limits and dbtime.
TreeOptions BaseOptions(const EseDatabaseDesign& design, uint32_t pageFlags) {
    TreeOptions o;
    o.pageSize = design.pageSize;
    o.keyCompression = design.keyPrefixCompression;
    o.extraPageFlags = pageFlags;
    o.extendedRootHeader = design.extendedRootHeaders;
    return o;
}

// Header page of the design's page size, zero-filled apart from the fields set here. objidLast is
// the highest object id handed out. Revisions 0x11 and later get other OS version values and the
// file-type byte.
Bytes BuildHeader(const EseDatabaseDesign& design, uint32_t objidLast) {
    Bytes h(design.pageSize, 0);
    uint8_t* p = h.data();
    StoreLe32(p + 4, 0x89ABCDEFu);
    StoreLe32(p + 8, 0x620);
    StoreLe64(p + 16, 0x100);       // dbtime
    StoreLe32(p + 24, 0x5EED1234);  // signature: random part
    p[33] = 124;                    // signature log time: year - 1900
    p[32] = 1;                      // month
    p[31] = 1;                      // day
    StoreLe32(p + 52, 3);           // clean shutdown
    StoreLe32(p + 104, 1);          // dbid
    StoreLe32(p + 212, objidLast);
    StoreLe32(p + 216, design.formatRevision >= 0x11 ? 6 : 5);  // OS version
    StoreLe32(p + 220, design.formatRevision >= 0x11 ? 1 : 2);
    StoreLe32(p + 224, design.formatRevision >= 0x11 ? 7601 : 3790);
    StoreLe32(p + 232, design.formatRevision);
    StoreLe32(p + 236, design.writeZeroPageSizeField ? 0 : design.pageSize);
    StoreLe32(p + 340, 0x620);
    StoreLe32(p + 344, design.formatRevision);
    if (design.formatRevision >= 0x11) p[667] = 1;  // file type: database
    // Must come last: the checksum covers every word from offset 4 to the end, so any later store
    // would invalidate it.
    StoreHeaderChecksum(p, design.pageSize);
    return h;
}

}  // namespace

// Bytes of a long value per chunk for each page size; 32768 and any other value take the default.
uint32_t LongValueChunkSize(uint32_t pageSize) {
    switch (pageSize) {
        case 4096:
            return 4014;
        case 8192:
            return 8110;
        case 16384:
            return 4050;
        default:
            return 8150;
    }
}

// The catalog's own columns for a revision: KeyMost from 0x0c, LVChunkMax, SortID and three tagged
// columns from 0x11, LocaleName from 0x12. Every Text column gets code page 1252. The list both
// encodes the catalog records and is described in the catalog itself.
std::vector<EseColumnDesign> CatalogColumns(uint32_t revision) {
    std::vector<EseColumnDesign> c{
        ColumnDesign(1, "ObjidTable", ColumnType::Long, 4),
        ColumnDesign(2, "Type", ColumnType::Short, 2),
        ColumnDesign(3, "Id", ColumnType::Long, 4),
        ColumnDesign(4, "ColtypOrPgnoFDP", ColumnType::Long, 4),
        ColumnDesign(5, "SpaceUsage", ColumnType::Long, 4),
        ColumnDesign(6, "Flags", ColumnType::Long, 4),
        ColumnDesign(7, "PagesOrLocale", ColumnType::Long, 4),
        ColumnDesign(8, "RootFlag", ColumnType::Bit, 1),
        ColumnDesign(9, "RecordOffset", ColumnType::Short, 2),
        ColumnDesign(10, "LCMapFlags", ColumnType::Long, 4),
    };
    if (revision >= 0x0c) c.push_back(ColumnDesign(11, "KeyMost", ColumnType::UnsignedShort, 2));
    if (revision >= 0x11) c.push_back(ColumnDesign(12, "LVChunkMax", ColumnType::Long, 4));
    for (auto v : {ColumnDesign(128, "Name", ColumnType::Text, 255),
                   ColumnDesign(129, "Stats", ColumnType::Binary, 255),
                   ColumnDesign(130, "TemplateTable", ColumnType::Text, 255),
                   ColumnDesign(131, "DefaultValue", ColumnType::Binary, 255),
                   ColumnDesign(132, "KeyFldIDs", ColumnType::Binary, 255),
                   ColumnDesign(133, "VarSegMac", ColumnType::Binary, 255),
                   ColumnDesign(134, "ConditionalColumns", ColumnType::Binary, 255),
                   ColumnDesign(135, "TupleLimits", ColumnType::Binary, 255),
                   ColumnDesign(136, "Version", ColumnType::Binary, 255)}) {
        c.push_back(v);
    }
    if (revision >= 0x11) c.push_back(ColumnDesign(137, "SortID", ColumnType::Binary, 255));
    c.push_back(ColumnDesign(256, "CallbackData", ColumnType::LongBinary, 0));
    c.push_back(ColumnDesign(257, "CallbackDependencies", ColumnType::LongBinary, 0));
    if (revision >= 0x11) {
        c.push_back(ColumnDesign(258, "SeparateLV", ColumnType::LongBinary, 0));
        c.push_back(ColumnDesign(259, "SpaceHints", ColumnType::LongBinary, 0));
        c.push_back(ColumnDesign(260, "SpaceDeferredLVHints", ColumnType::LongBinary, 0));
    }
    if (revision >= 0x12) c.push_back(ColumnDesign(261, "LocaleName", ColumnType::LongBinary, 0));
    for (auto& col : c) {
        if (col.type == ColumnType::Text) col.codePage = 1252;
    }
    return c;
}

// Reverses the little-endian value into big-endian order, then makes byte order match value order.
// Signed types flip the sign bit: Long 5 (05 00 00 00) gives 7F 80 00 00 05, Long -1 gives 7F 7F
// FF FF FF. Floating types invert every bit of a negative value and flip the sign bit of a
// non-negative one. Other types keep their bytes unreversed. An empty value yields just 7F.
Bytes NormalizeKey(const EseColumnDesign& column, const Bytes& value) {
    Bytes key;
    key.reserve(value.size() + 1);
    key.push_back(0x7F);
    Bytes be(value.rbegin(), value.rend());
    switch (column.type) {
        case ColumnType::Short:
        case ColumnType::Long:
        case ColumnType::Currency:
        case ColumnType::LongLong:
            if (!be.empty()) be[0] ^= 0x80;
            break;
        case ColumnType::UnsignedShort:
        case ColumnType::UnsignedLong:
        case ColumnType::UnsignedByte:
            break;
        case ColumnType::IEEESingle:
        case ColumnType::IEEEDouble:
        case ColumnType::DateTime:
            if (!be.empty() && (be[0] & 0x80)) {
                for (auto& b : be) b = static_cast<uint8_t>(~b);
            } else if (!be.empty()) {
                be[0] ^= 0x80;
            }
            break;
        default:
            be = value;
    }
    for (uint8_t b : be) key.push_back(b);
    return key;
}

namespace {

// Where the file image goes: memory or a file, written page by page as the trees are built.
class ImageOutput {
  public:
    // Sink for raw bytes at absolute file offsets; pages may arrive in any order.
    virtual ~ImageOutput() = default;
    virtual void WriteAt(uint64_t offset, const uint8_t* data, size_t size) = 0;
    virtual void SetSize(uint64_t size) = 0;
};

class MemoryOutput : public ImageOutput {
  public:
    // Grows the buffer zero-filled, so bytes skipped by out-of-order writes read as zeros.
    void WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
        if (bytes.size() < offset + size) bytes.resize(offset + size, 0);
        std::copy(data, data + size, bytes.begin() + static_cast<long>(offset));
    }
    // Resizes to exactly this size, truncating or zero-extending.
    void SetSize(uint64_t size) override { bytes.resize(size, 0); }
    std::vector<uint8_t> bytes;
};

class FileOutput : public ImageOutput {
  public:
    // Opens with "wb", so an existing file is truncated; failure to open throws.
    explicit FileOutput(const std::string& path) : path_(path) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) Fail("cannot create " + path);
    }
    ~FileOutput() override {
        if (file_) std::fclose(file_);
    }
    // Seeks to the absolute offset on every write; seeking past the end leaves a gap that reads as
    // zeros.
    void WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
        if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
            std::fwrite(data, 1, size, file_) != size)
            Fail("cannot write " + path_);
    }
    // Flushes the stdio buffer first so that buffered bytes reach the descriptor before ftruncate
    // fixes the length.
    void SetSize(uint64_t size) override {
        if (std::fflush(file_) != 0 || ftruncate(fileno(file_), static_cast<off_t>(size)) != 0)
            Fail("cannot write " + path_);
    }
    // file_ is cleared on both paths so the destructor never closes it a second time.
    void Close() {
        if (std::fclose(file_) != 0) {
            file_ = nullptr;
            Fail("cannot write " + path_);
        }
        file_ = nullptr;
    }

  private:
    std::string path_;
    FILE* file_ = nullptr;
};

// Stores each page's checksum and writes it at its place in the file.
class ChecksummingSink : public PageSink {
  public:
    ChecksummingSink(ImageOutput& out, uint32_t pageSize, bool ecc)
        : out_(out), pageSize_(pageSize), ecc_(ecc) {}
    // The checksum is stored before the write because it takes in the page number. Page N lands at
    // (N + 1) * pageSize: with the two header copies at 0 and pageSize, page 1 starts at 2 *
    // pageSize. highest_ later decides the file size.
    void Put(uint32_t pageNumber, PageImage&& image) override {
        StorePageChecksum(image.data(), pageSize_, pageNumber, ecc_);
        out_.WriteAt(static_cast<uint64_t>(pageNumber + 1) * pageSize_, image.data(), image.size());
        if (pageNumber > highest_) highest_ = pageNumber;
    }
    uint32_t Highest() const { return highest_; }

  private:
    ImageOutput& out_;
    uint32_t pageSize_;
    bool ecc_;
    uint32_t highest_ = 0;
};

// Declared before the two public entry points that call it.
EseWriteResult WriteImage(const EseDatabaseDesign& design, ImageOutput& output);

}  // namespace

// result may be null when the caller needs only the bytes.
std::vector<uint8_t> BuildEseDatabase(const EseDatabaseDesign& design, EseWriteResult* result) {
    MemoryOutput output;
    EseWriteResult r = WriteImage(design, output);
    if (result) *result = std::move(r);
    return std::move(output.bytes);
}

// Close is called explicitly so that an error on closing throws. If WriteImage throws, the
// destructor closes the file and the partial file stays on disk.
EseWriteResult WriteEseDatabase(const EseDatabaseDesign& design, const std::string& path) {
    FileOutput output(path);
    EseWriteResult result = WriteImage(design, output);
    output.Close();
    return result;
}

namespace {

EseWriteResult WriteImage(const EseDatabaseDesign& design, ImageOutput& output) {
    // Only these four page sizes are accepted; anything else fails before any byte is written.
    const uint32_t ps = design.pageSize;
    if (ps != 4096 && ps != 8192 && ps != 16384 && ps != 32768)
        Fail("unsupported page size " + std::to_string(ps));
    const uint32_t rev = design.formatRevision;
    // The design's choice, or by default ECC from revision 0x0b on. Pages above 8 KiB always get
    // ECC checksums, even when eccChecksums is forced to false.
    const bool ecc = design.eccChecksums.value_or(rev >= 0x0b) || ps > 8192;
    uint32_t pageFlags =
        (design.newRecordFormatFlag ? kPageNewRecordFormat : 0) | (ecc ? kPageNewChecksum : 0);

    // Page 24 is reserved up front, since the table trees are allocated before the shadow catalog,
    // whose root must be that page.
    PageAllocator allocator(5);
    if (design.writeShadowCatalog) allocator.Reserve(kShadowRoot);
    ChecksummingSink pages(output, ps, ecc);

    // Plan the tables: object ids, columns, root pages.
    std::vector<PlannedTable> planned;
    // A forced objid pushes the counter past it. Example without long columns: objids forced as 0,
    // 20, 0 give 8, 20, 21.
    uint32_t objid = kFirstUserObjid;
    for (const auto& t : design.tables) {
        PlannedTable p;
        p.design = &t;
        // When several tables share the template's name, the last one wins. A derived table may
        // only add tagged columns (ids 256 and up).
        if (!t.templateTable.empty()) {
            for (const auto& other : design.tables)
                if (other.name == t.templateTable) p.templ = &other;
            if (!p.templ) Fail("template table " + t.templateTable + " not described");
            for (const auto& c : p.templ->columns) p.columns.push_back({&c, true});
            for (const auto& c : t.columns)
                if (c.id < 256) Fail("derived table " + t.name + " adds a non-tagged column");
        }
        for (const auto& c : t.columns) p.columns.push_back({&c, false});
        p.layout.name = t.name;
        p.layout.objid = t.objid ? t.objid : objid++;
        objid = std::max(objid, p.layout.objid + 1);
        // Root pages are allocated here, before any tree is written, so the catalog rows written
        // later can name them.
        p.layout.rootPage = allocator.Allocate();
        if (HasLongColumns(p.columns)) {
            p.layout.longValueObjid = objid++;
            p.layout.longValueRootPage = allocator.Allocate();
        }
        planned.push_back(std::move(p));
    }

    // Each tree written gets the next dbtime, starting at 0x201.
    uint64_t dbtime = 0x200;
    for (auto& p : planned) {
        const EseTableDesign& t = *p.design;
        // The long-value sink is passed only when the table has a long-value tree; otherwise the
        // context holds null.
        LongValueStore lvs(LongValueChunkSize(ps), rev);
        RecordContext ctx{ps, rev, p.layout.longValueObjid ? &lvs : nullptr};
        const EseColumnDesign* keyColumn = nullptr;
        if (t.keyColumn) {
            for (const auto& c : p.columns)
                if (c.design->id == *t.keyColumn) keyColumn = c.design;
            if (!keyColumn) Fail("key column of " + t.name + " not described");
        }
        std::vector<TreeEntry> entries;
        uint32_t position = 0;
        // Key choice: explicit row key, else the normalized key column (plain id, then template
        // id), else the 1-based position. A missing or NULL key cell gives key 00, which sorts
        // before every 7F key. position also counts deleted rows and rowSource rows.
        auto addRow = [&](const EseRow& row) {
            ++position;
            TreeEntry e;
            if (row.key) {
                e.key = *row.key;
            } else if (keyColumn) {
                auto it = row.cells.find(keyColumn->id);
                if (it == row.cells.end()) it = row.cells.find(TemplateColumn(keyColumn->id));
                if (it == row.cells.end() || it->second.null) {
                    e.key = {0x00};
                } else {
                    e.key = NormalizeKey(*keyColumn, it->second.bytes);
                }
            } else {
                e.key = {0x7F};
                AppendBe32(e.key, position ^ 0x80000000u);
            }
            e.data = EncodeRecord(p.columns, row, ctx);
            e.deleted = row.deleted;
            if (!row.deleted) ++p.layout.liveRows;
            entries.push_back(std::move(e));
        };
        for (const auto& row : t.rows) addRow(row);
        if (t.rowSource) {
            EseRow row;
            while (t.rowSource(row)) {
                addRow(row);
                // Starting each rowSource call from an empty row keeps cells of the previous row
                // from carrying over.
                row = EseRow();
            }
        }
        // Keys compare as byte strings; stable_sort keeps design order among equal keys only until
        // the check below. Any duplicate fails, deleted rows included: two rows with a NULL key
        // column both get 00.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TreeEntry& a, const TreeEntry& b) { return a.key < b.key; });
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].key == entries[i - 1].key) Fail("duplicate key in table " + t.name);

        TreeOptions o = BaseOptions(design, pageFlags);
        o.objid = p.layout.objid;
        o.rootPage = p.layout.rootPage;
        o.maxLeafNodes = t.maxNodesPerLeaf;
        o.maxBranchNodes = t.maxNodesPerBranch;
        o.dbtime = ++dbtime;
        // The row entries are moved into WriteTree; the pages it reports are copied into the
        // result layout.
        TreeLayout tl = WriteTree(std::move(entries), o, allocator, pages);
        p.layout.leafPages = tl.leafPages;
        p.layout.branchPages = tl.branchPages;
        p.layout.depth = tl.depth;

        if (p.layout.longValueObjid) {
            TreeOptions lo = BaseOptions(design, pageFlags | kPageLongValue);
            lo.objid = p.layout.longValueObjid;
            lo.rootPage = p.layout.longValueRootPage;
            // The long-value tree names the table's root as its parent page.
            lo.parentPage = p.layout.rootPage;
            lo.maxLeafNodes = t.maxChunksPerLongValuePage;
            lo.maxBranchNodes = t.maxNodesPerBranch;
            lo.dbtime = ++dbtime;
            TreeLayout lt = WriteTree(lvs.TakeEntries(), lo, allocator, pages);
            p.layout.longValueLeafPages = lt.leafPages;
            p.layout.longValueBranchPages = lt.branchPages;
        }
    }

    // The catalog.
    const std::vector<EseColumnDesign> catalogDesigns = CatalogColumns(rev);
    // catalogColumns point into catalogDesigns, which must outlive every EncodeRecord call below.
    std::vector<RecordColumn> catalogColumns;
    for (const auto& c : catalogDesigns) catalogColumns.push_back({&c, false});
    std::vector<EseRow> catalogRows;
    // Type 1 row of a table, keyed (objid, 1, objid), with RootFlag 0xFF and PagesOrLocale 1.
    auto tableRow = [&](uint32_t tableObjid, uint32_t root, const std::string& name, uint32_t flags,
                        const std::string& templ) {
        EseRow r;
        r.key = CatalogKey(tableObjid, 1, tableObjid);
        r.Set(1, Le32(tableObjid)).Set(2, Le16(1)).Set(3, Le32(tableObjid)).Set(4, Le32(root));
        r.Set(5, Le32(kDensity)).Set(6, Le32(flags)).Set(7, Le32(1)).Set(8, {0xFF});
        r.Set(128, Text(name));
        if (!templ.empty()) r.Set(130, Text(templ));
        catalogRows.push_back(std::move(r));
    };
    // One Type 2 row per column. Fixed columns (ids below 128) get record offsets starting at 4
    // and growing by FixedColumnSize in id order: if column 1 takes 4 bytes, column 2 starts at 8.
    auto columnRows = [&](uint32_t tableObjid, const std::vector<EseColumnDesign>& cols,
                          bool designOrder) {
        std::vector<const EseColumnDesign*> sorted;
        for (const auto& c : cols) sorted.push_back(&c);
        std::sort(sorted.begin(), sorted.end(),
                  [](const EseColumnDesign* a, const EseColumnDesign* b) { return a->id < b->id; });
        // Record offsets of the fixed columns, in id order.
        std::map<uint32_t, uint32_t> offsets;
        uint32_t offset = 4;
        for (const EseColumnDesign* c : sorted) {
            if (c->id >= 128) continue;
            offsets[c->id] = offset;
            offset += FixedColumnSize(*c);
        }
        // The keys ascend in either order; in design order a row's key no longer tells its id.
        std::vector<uint32_t> keyIds;
        for (const EseColumnDesign* c : sorted) keyIds.push_back(c->id);
        // The ith row takes the ith smallest id as its key, so the rows still ascend. With columns
        // designed as 3 then 1, the row describing column 3 is keyed with id 1, the one describing
        // 1 with id 3.
        if (designOrder) {
            sorted.clear();
            for (const auto& c : cols) sorted.push_back(&c);
        }
        for (size_t i = 0; i < sorted.size(); ++i) {
            const EseColumnDesign* c = sorted[i];
            EseRow r;
            r.key = CatalogKey(tableObjid, 2, keyIds[i]);
            uint32_t flags = c->flags | (c->defaultValue ? kColumnHasDefault : 0);
            r.Set(1, Le32(tableObjid)).Set(2, Le16(2)).Set(3, Le32(c->id));
            // SpaceUsage: the stored size of a column of a fixed-size type, else the maximum.
            const bool fixedSizeType = c->type != ColumnType::Binary &&
                                       c->type != ColumnType::Text && !IsLongValueType(c->type);
            r.Set(4, Le32(static_cast<uint32_t>(c->type)));
            // A fixed-size type reports FixedColumnSize; Binary, Text and long types report
            // maxSize.
            r.Set(5, Le32(fixedSizeType ? FixedColumnSize(*c) : c->maxSize));
            r.Set(6, Le32(flags)).Set(7, Le32(c->codePage));
            // RecordOffset is written only for fixed columns.
            if (c->id < 128) r.Set(9, Le16(static_cast<uint16_t>(offsets[c->id])));
            r.Set(128, Text(c->name));
            if (c->defaultValue) r.Set(131, *c->defaultValue);
            catalogRows.push_back(std::move(r));
        }
    };
    // The catalog describes itself, and the shadow, with the same column list.
    tableRow(kCatalogObjid, kCatalogRoot, "MSysObjects", 0, "");
    columnRows(kCatalogObjid, catalogDesigns, false);
    if (design.writeShadowCatalog) {
        tableRow(kShadowObjid, kShadowRoot, "MSysObjectsShadow", 0, "");
        columnRows(kShadowObjid, catalogDesigns, false);
    }
    for (const auto& p : planned) {
        const EseTableDesign& t = *p.design;
        const size_t first = catalogRows.size();
        uint32_t flags = (t.isTemplate ? kTableTemplate | kTableFixedDdl : 0) |
                         (t.templateTable.empty() ? 0 : kTableDerived);
        tableRow(p.layout.objid, p.layout.rootPage, t.name, flags, t.templateTable);
        columnRows(p.layout.objid, t.columns, t.catalogInDesignOrder);
        // The index object id comes from the same counter, after every table's ids. The Type 3 row
        // points at the table's own root page. KeyFields holds one segment: a zero flags word,
        // then the design's key column id, little-endian.
        if (t.keyColumn && !t.primaryIndexName.empty()) {
            // The primary index shares the table's tree. Key fields: per segment a 16-bit flags
            // word and the 16-bit column id.
            const uint32_t indexObjid = objid++;
            EseRow r;
            r.key = CatalogKey(p.layout.objid, 3, indexObjid);
            r.Set(1, Le32(p.layout.objid)).Set(2, Le16(3)).Set(3, Le32(indexObjid));
            r.Set(4, Le32(p.layout.rootPage)).Set(5, Le32(kDensity)).Set(6, Le32(0x1002F));
            r.Set(7, Le32(1033)).Set(128, Text(t.primaryIndexName));
            Bytes keyFields{0, 0};
            AppendLe16(keyFields, static_cast<uint16_t>(*t.keyColumn));
            r.Set(132, keyFields);
            catalogRows.push_back(std::move(r));
        }
        // Type 4 row named "LV", describing the table's long-value tree.
        if (p.layout.longValueObjid) {
            EseRow r;
            r.key = CatalogKey(p.layout.objid, 4, p.layout.longValueObjid);
            r.Set(1, Le32(p.layout.objid)).Set(2, Le16(4)).Set(3, Le32(p.layout.longValueObjid));
            r.Set(4, Le32(p.layout.longValueRootPage)).Set(5, Le32(kDensity)).Set(6, Le32(0));
            r.Set(7, Le32(1)).Set(128, Text("LV"));
            catalogRows.push_back(std::move(r));
        }
        // Marks every catalog row added for this table since `first`: table, columns, index and
        // long-value rows.
        if (t.catalogDeleted) {
            for (size_t i = first; i < catalogRows.size(); ++i) catalogRows[i].deleted = true;
        }
    }
    std::vector<TreeEntry> catalogEntries;
    // Catalog records are encoded with no long-value sink.
    RecordContext cctx{ps, rev, nullptr};
    uint32_t liveCatalogRows = 0;
    for (const auto& r : catalogRows) {
        TreeEntry entry;
        entry.key = *r.key;
        entry.data = EncodeRecord(catalogColumns, r, cctx);
        entry.deleted = r.deleted;
        catalogEntries.push_back(std::move(entry));
        liveCatalogRows += !r.deleted;
    }
    // Byte-order sort of the catalog keys; these are not checked for duplicates.
    std::stable_sort(catalogEntries.begin(), catalogEntries.end(),
                     [](const TreeEntry& a, const TreeEntry& b) { return a.key < b.key; });

    EseWriteResult res;
    // The catalog and its shadow are written from the same sorted entries and report the same
    // live-row count.
    auto writeCatalog = [&](uint32_t catObjid, uint32_t root, EseTableLayout& layout,
                            const std::string& name) {
        TreeOptions o = BaseOptions(design, pageFlags);
        o.objid = catObjid;
        o.rootPage = root;
        o.dbtime = ++dbtime;
        TreeLayout tl = WriteTree(catalogEntries, o, allocator, pages);
        layout.name = name;
        layout.objid = catObjid;
        layout.rootPage = root;
        layout.leafPages = tl.leafPages;
        layout.branchPages = tl.branchPages;
        layout.depth = tl.depth;
        layout.liveRows = liveCatalogRows;
    };
    writeCatalog(kCatalogObjid, kCatalogRoot, res.catalog, "MSysObjects");
    if (design.writeShadowCatalog)
        writeCatalog(kShadowObjid, kShadowRoot, res.shadowCatalog, "MSysObjectsShadow");

    // The database root (object 1).
    {
        // Object 1: an empty tree rooted at page 1 with parent page 0.
        TreeOptions o = BaseOptions(design, pageFlags);
        o.objid = 1;
        o.rootPage = 1;
        o.parentPage = 0;
        WriteTree({}, o, allocator, pages);
    }

    // The file holds the two header pages plus pages 1 to lastPage, hence (lastPage + 2) pages;
    // both header copies are identical.
    const uint32_t lastPage = pages.Highest();
    Bytes header = BuildHeader(design, objid - 1);
    output.WriteAt(0, header.data(), header.size());
    output.WriteAt(ps, header.data(), header.size());
    output.SetSize(static_cast<uint64_t>(lastPage + 2) * ps);

    res.pageSize = ps;
    // Pages are numbered from 1, so the highest page written is also the page count.
    res.pageCount = lastPage;
    for (auto& p : planned) res.tables.push_back(p.layout);
    return res;
}

}  // namespace

}  // namespace esewriter
