// What the test writer puts into an ESE database: page size, format revision, tables with their
// columns and rows. The writer turns such a description into a complete file (see
// ese_database_writer.h).
//
// Keys. A table's rows are keyed by one of three means, in this order: the row's own key bytes
// (EseRow::key); the table's key column (EseTableDesign::keyColumn), normalized as the engine does
// for a non-NULL segment (byte 0x7F, then the value big-endian; signed integer types with their
// sign bit flipped, text and binary columns as their bytes); otherwise the row's 1-based position
// as a Long, which gives keys 7F 80 00 00 01, 7F 80 00 00 02, ... Rows are stored in key order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace esewriter {

using Bytes = std::vector<uint8_t>;

// ESE column types (JET_coltyp).
enum class ColumnType : uint32_t {
    Bit = 1,
    UnsignedByte = 2,
    Short = 3,
    Long = 4,
    Currency = 5,
    IEEESingle = 6,
    IEEEDouble = 7,
    DateTime = 8,
    Binary = 9,
    Text = 10,
    LongBinary = 11,
    LongText = 12,
    UnsignedLong = 14,
    LongLong = 15,
    Guid = 16,
    UnsignedShort = 17,
};

// Column flags as the catalog stores them.
constexpr uint32_t kColumnNotNull = 0x1;
constexpr uint32_t kColumnMultiValued = 0x8;
constexpr uint32_t kColumnHasDefault = 0x10;  // set by the writer when a default is given
constexpr uint32_t kColumnCompressed = 0x1000;

// A row cell addresses a column of the row's table by id. In a derived table, a column that
// comes from the template table is addressed as TemplateColumn(id); the derived table's own
// tagged columns restart at 256 and are addressed by their plain id.
constexpr uint32_t kTemplateColumnBit = 0x80000000u;
constexpr uint32_t TemplateColumn(uint32_t id) {
    return id | kTemplateColumnBit;
}

struct EseColumnDesign {
    uint32_t id = 0;  // 1..127 fixed, 128..255 variable, 256.. tagged
    std::string name;
    ColumnType type = ColumnType::Binary;
    uint32_t maxSize = 0;   // catalog SpaceUsage; the stored size of a fixed Binary/Text column
    uint32_t codePage = 0;  // 1200 (UTF-16LE) or 1252 for text columns; 0 otherwise
    uint32_t flags = 0;     // kColumn* bits (kColumnHasDefault is added when a default is given)
    std::optional<Bytes> defaultValue;
};

// A column design from its catalog facts.
inline EseColumnDesign ColumnDesign(uint32_t id, std::string name, ColumnType type,
                                    uint32_t maxSize = 0, uint32_t codePage = 0,
                                    uint32_t flags = 0) {
    EseColumnDesign c;
    c.id = id;
    c.name = std::move(name);
    c.type = type;
    c.maxSize = maxSize;
    c.codePage = codePage;
    c.flags = flags;
    return c;
}

// How a long value (LongBinary/LongText cell) is stored.
enum class LongValueStorage {
    Automatic,  // in the record up to 1023 bytes, else separated
    Intrinsic,  // in the record, whatever its size
    Separated,  // in the table's long-value tree, the record holding its 4-byte id
};

// Compression of a tagged value or of a long value's chunks. A compressed form is stored only
// when it is shorter than the plain bytes; otherwise the value stays plain.
enum class ValueCompression {
    ColumnDefault,  // the column's compressed flag decides, from revision 17 on (Xpress, or 7-bit
                    // when the value is 7-bit text)
    None,
    SevenBitAscii,    // scheme byte 0x08..0x0F
    SevenBitUnicode,  // scheme byte 0x10..0x17 (UTF-16LE value whose code units are all < 0x80)
    Xpress,           // scheme byte 0x18, plain LZ77
};

// A long value made while its pages are written instead of being held: `size` bytes of `unit`
// repeated (for values of hundreds of MiB). It is kept in the table's long-value tree whatever
// the cell's storage says (inline is refused).
struct GeneratedBytes {
    std::string unit;
    uint64_t size = 0;
    // Bytes [offset, offset + count) of the value.
    Bytes Slice(uint64_t offset, size_t count) const {
        Bytes out(count);
        if (unit.empty()) return out;
        size_t at = static_cast<size_t>(offset % unit.size());
        for (size_t i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(unit[at]);
            if (++at == unit.size()) at = 0;
        }
        return out;
    }
};

struct EseCell {
    Bytes bytes;
    bool null = false;  // fixed: null bit set (bytes filled with 0x2A); variable: 0x8000
                        // offset; tagged: a NULL tagged entry (flag 0x2000 / header 0x20)
    LongValueStorage storage = LongValueStorage::Automatic;
    ValueCompression compression = ValueCompression::ColumnDefault;
    std::optional<GeneratedBytes> generated;  // in place of `bytes`
    // Long values of one table's cells that give the same name are one long value: the first
    // cell stores it, the later ones refer to its id (as damaged or crafted files do; a sound
    // database gives each value its own).
    std::string shareName;
};

struct EseRow {
    std::map<uint32_t, EseCell> cells;  // column id (or TemplateColumn(id)) -> value
    std::optional<Bytes> key;           // explicit key bytes
    bool deleted = false;               // written as a flag-deleted node

    EseRow& Set(uint32_t column, Bytes value) {
        cells[column].bytes = std::move(value);
        return *this;
    }
    EseRow& SetNull(uint32_t column) {
        cells[column].null = true;
        return *this;
    }
};

struct EseTableDesign {
    std::string name;
    std::vector<EseColumnDesign> columns;  // any order; the catalog lists them by id
    std::vector<EseRow> rows;
    // Further rows produced one at a time after `rows` (for large tables: only the encoded
    // records are kept). Called until it returns false.
    std::function<bool(EseRow& row)> rowSource;
    std::optional<uint32_t> keyColumn;  // a fixed or variable column id (see top of file)
    bool isTemplate = false;            // catalog flag of a template table
    std::string templateTable;          // name of the template this table derives from
    // Layout knobs to force deep trees: at most this many nodes on a leaf / branch page (0 = as
    // many as fit).
    uint32_t maxNodesPerLeaf = 0;
    uint32_t maxNodesPerBranch = 0;
    uint32_t maxChunksPerLongValuePage = 0;
    // Set by the writer (see EseWriteResult) but may be forced: 0 = assigned in table order.
    uint32_t objid = 0;
    // A table with a key column gets a catalog row for its primary index (sharing the table's
    // tree), named so.
    std::string primaryIndexName = "PrimaryKey";
    // Every catalog row of the table is written as a flag-deleted node (an old definition that a
    // reader must skip); its tree is written all the same.
    bool catalogDeleted = false;
    // The catalog rows of the table's columns follow the order of `columns` rather than their
    // ids (the rows' keys still ascend), as rows read from the stale slots of a damaged catalog
    // may: a reader that takes the catalog order for the id order misplaces fixed columns.
    bool catalogInDesignOrder = false;
};

struct EseDatabaseDesign {
    uint32_t pageSize = 8192;             // 4096, 8192, 16384 or 32768
    uint32_t formatRevision = 0x0c;       // header @232
    bool writeZeroPageSizeField = false;  // header @236 = 0 (4 KiB pages of old databases)
    bool keyPrefixCompression = true;     // compress keys on non-root pages (tag 0 prefix)
    bool newRecordFormatFlag = true;      // page flag 0x0800 on every page
    bool writeShadowCatalog = true;       // MSysObjectsShadow at page 24
    bool extendedRootHeaders = false;     // 25-byte root tag 0 (present-fields byte, space
                                          // header, auto-increment value) as newer engines write
    std::vector<EseTableDesign> tables;

    // Checksums: new (ECC) format from revision 0x0b on, else the old XOR format; may be forced.
    std::optional<bool> eccChecksums;
};

// Where the writer put things, for tests that damage or inspect the file.
struct EseTableLayout {
    std::string name;
    uint32_t objid = 0;
    uint32_t rootPage = 0;
    uint32_t longValueObjid = 0;  // 0 when the table has no long-value tree
    uint32_t longValueRootPage = 0;
    std::vector<uint32_t> leafPages;           // in chain order
    std::vector<uint32_t> branchPages;         // every non-leaf page, root included when a branch
    std::vector<uint32_t> longValueLeafPages;  // in chain order
    std::vector<uint32_t> longValueBranchPages;
    uint32_t depth = 0;  // 1 = the root is a leaf
    uint32_t liveRows = 0;
};

struct EseWriteResult {
    uint32_t pageSize = 0;
    uint32_t pageCount = 0;  // logical pages (file size / page size - 2)
    EseTableLayout catalog;
    EseTableLayout shadowCatalog;
    std::vector<EseTableLayout> tables;  // in design order
};

}  // namespace esewriter
