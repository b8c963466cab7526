// The catalog (MSysObjects): one row for every table, column, index and long-value tree of the
// database. Its tree starts at page 4 and belongs to object 2. The catalog describes itself only
// by rows a reader cannot read without knowing the catalog first, so its columns are fixed; a
// decoded catalog row holds their values in this order:
//   position  column            value
//   0         ObjidTable        object id of the table the row belongs to
//   1         Type              kind of row: 1 table, 2 column, 3 index, 4 long-value tree
//   2         Id                object id of a table, index or long-value tree; a column's id
//   3         ColtypOrPgnoFDP   a column's type; the root page of a table, index or tree
//   4         SpaceUsage        a column's largest size
//   5-9       Flags, PagesOrLocale, RootFlag, RecordOffset, LCMapFlags
//   10        Name
//   11        Stats
//   12        TemplateTable     the table a derived table takes its first columns from
//   13        DefaultValue      a column's default value
//   14-20     KeyFldIDs, VarSegMac, ConditionalColumns, TupleLimits, Version, CallbackData,
//             CallbackDependencies
#pragma once

#include <cstdint>

inline constexpr uint32_t kCatalogRootPage = 4;
inline constexpr uint32_t kCatalogObjid = 2;
inline constexpr char16_t kCatalogTableName[] = u"MSysObjects";

// Positions of the values in a decoded catalog row.
inline constexpr int kCatalogObjidTable = 0;
inline constexpr int kCatalogType = 1;
inline constexpr int kCatalogId = 2;
inline constexpr int kCatalogColtypOrPgnoFdp = 3;
inline constexpr int kCatalogSpaceUsage = 4;
inline constexpr int kCatalogName = 10;
inline constexpr int kCatalogTemplateTable = 12;
inline constexpr int kCatalogDefaultValue = 13;

// Column types: the ColtypOrPgnoFDP value of a column row. Types 0 to 8 and 15 to 17 are fixed
// (their sizes in GetFixedColumnSize); kBinary, kText and kUnsignedLong are read as variable
// columns, or with an id below 128 as fixed columns of their largest size; the others and every
// type above kUnsignedShort only as tagged columns.
enum class EseColumnType : uint32_t {
    kNil = 0,
    kBit = 1,
    kUnsignedByte = 2,
    kShort = 3,
    kLong = 4,
    kCurrency = 5,
    kSingle = 6,
    kDouble = 7,
    kDateTime = 8,
    kBinary = 9,
    kText = 10,
    kLongBinary = 11,
    kLongText = 12,
    kSlv = 13,
    kUnsignedLong = 14,
    kLongLong = 15,
    kGuid = 16,
    kUnsignedShort = 17,
};

// Kinds of catalog rows (the Type value).
inline constexpr uint16_t kCatalogTypeTable = 1;
inline constexpr uint16_t kCatalogTypeColumn = 2;
inline constexpr uint16_t kCatalogTypeIndex = 3;
inline constexpr uint16_t kCatalogTypeLongValue = 4;
