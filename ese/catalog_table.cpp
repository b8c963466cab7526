/*
 * Builds the descriptor the catalog tree is decoded with, routes each decoded row into a
 * CCatalogMap and a CCatalogColumns, and later rebuilds a table's columns from what they keep. The
 * loaders read only what AddCatalogRow has already added, so every catalog row must pass through
 * it first. A table with a template gets the template's columns first, then its own columns in the
 * secondary list.
 */
#include "ese/catalog_table.h"

#include <unordered_set>
#include <vector>

#include "platform/coding.h"
#include "platform/text_codec.h"

namespace {

// The fields are the arguments NewCatalogTableDef passes to AddColumn for each catalog column.
struct CatalogColumn {
    const char16_t* name;
    EseColumnType type;
    uint32_t id;
    int16_t size;
    uint8_t fetch;  // 0: no catalog reader looks at it, so records leave it empty
};

// The catalog's own columns, in the order of a decoded catalog row (ese/catalog.h).
constexpr CatalogColumn kCatalogSchema[] = {
    {u"ObjidTable", EseColumnType::kLong, 1, 4, 1},
    {u"Type", EseColumnType::kShort, 2, 2, 1},
    {u"Id", EseColumnType::kLong, 3, 4, 1},
    {u"ColtypOrPgnoFDP", EseColumnType::kLong, 4, 4, 1},
    {u"SpaceUsage", EseColumnType::kLong, 5, 4, 1},
    {u"Flags", EseColumnType::kLong, 6, 4, 0},
    {u"PagesOrLocale", EseColumnType::kLong, 7, 4, 0},
    {u"RootFlag", EseColumnType::kBit, 8, 1, 0},
    {u"RecordOffset", EseColumnType::kShort, 9, 2, 0},
    {u"LCMapFlags", EseColumnType::kLong, 10, 4, 0},
    {u"Name", EseColumnType::kText, 128, 255, 1},
    {u"Stats", EseColumnType::kBinary, 129, 255, 0},
    {u"TemplateTable", EseColumnType::kText, 130, 255, 1},
    {u"DefaultValue", EseColumnType::kBinary, 131, 255, 1},
    {u"KeyFldIDs", EseColumnType::kBinary, 132, 255, 0},
    {u"VarSegMac", EseColumnType::kBinary, 133, 255, 0},
    {u"ConditionalColumns", EseColumnType::kBinary, 134, 255, 0},
    {u"TupleLimits", EseColumnType::kBinary, 135, 255, 0},
    {u"Version", EseColumnType::kBinary, 136, 255, 0},
    {u"CallbackData", EseColumnType::kLongBinary, 256, 0, 0},
    {u"CallbackDependencies", EseColumnType::kLongBinary, 257, 0, 0},
};

}  // namespace

std::unique_ptr<CTableDef> NewCatalogTableDef() {
    // The object id and root page are fixed constants, because the catalog cannot be found through
    // its own rows.
    auto catalogDef = std::make_unique<CTableDef>(kCatalogTableName);
    catalogDef->objid = kCatalogObjid;
    catalogDef->rootPage = kCatalogRootPage;
    // Columns are added in array order, so a decoded row's positions match the kCatalog* position
    // constants; false keeps them out of the secondary list.
    for (const CatalogColumn& column : kCatalogSchema)
        catalogDef->AddColumn(column.name, static_cast<uint32_t>(column.type), column.size,
                              column.id, column.fetch, CColumnValue(), false);
    return catalogDef;
}

bool AddCatalogRow(const CRowValues& row, CCatalogMap* map, CCatalogColumns* columns) {
    const CColumnValue* type = row.GetValue(kCatalogType);
    // Any Type that is not exactly 2 bytes makes the row count as damage, even though it is still
    // offered to columns below.
    const bool typed = type != nullptr && type->Length() == 2;
    if (typed) {
        const uint16_t type16 = ReadU16(type->Data());
        // For a long-value row, ObjidTable is the owning table's id, which is the key
        // GetTreeFdpPage searches by.
        if (type16 == kCatalogTypeTable || type16 == kCatalogTypeLongValue)
            map->AddEntry(ColumnFirstDword(row.GetValue(kCatalogObjidTable)),
                          ColumnFirstDword(row.GetValue(kCatalogColtypOrPgnoFdp)),
                          row.GetText(kCatalogName), row.GetText(kCatalogTemplateTable), type16);
    }
    // The decoded row itself is not kept: what the column loads read of it is. (A row without
    // its Type is offered too: it ends the wait of a repeated record for its row.)
    columns->Add(row);
    // The result depends only on the Type's length, not on whether columns kept the row.
    return typed;
}

uint32_t LoadCatalogColumns(const CCatalogColumns& columns, uint32_t objid, bool secondary,
                            CTableDef* table) {
    if (table == nullptr) return 0;
    // Ids already taken: a bit each below 65536, a set for the rare larger id of a damaged row.
    std::vector<uint64_t> takenBits(65536 / 64, 0);
    std::unordered_set<uint32_t> takenLarge;
    auto take = [&](uint32_t id) {
        if (id >= 65536) return takenLarge.insert(id).second;
        uint64_t& word = takenBits[id >> 6];
        const uint64_t bit = uint64_t{1} << (id & 63);
        if (word & bit) return false;
        word |= bit;
        return true;
    };
    uint32_t longValueObjid = 0;
    const CCatalogColumns::Range rows = columns.RowsOf(objid);
    // The lists are reserved for every row of the object id, though rows with duplicate ids add
    // nothing.
    table->primary.Reserve(table->primary.ids.size() + rows.Count());
    if (secondary) table->secondary.Reserve(table->secondary.ids.size() + rows.Count());
    for (size_t i = 0; i < rows.Count(); ++i) {
        const CCatalogColumns::Row& row = rows.At(i);
        uint32_t id = row.id;
        if (row.type == kCatalogTypeLongValue) {
            if (longValueObjid == 0) longValueObjid = id;
            // Every long-value row takes id 5000, so only the first gets through take. With tree
            // ids 17 then 23, one column 5000 is added and 17 is returned.
            id = 5000;
        }
        if (!take(id)) continue;
        CColumnValue defaultValue;
        // The column gets its own value, assigned from the kept default and then moved into
        // AddColumn.
        defaultValue.Assign(&columns.DefaultOf(row));
        table->AddColumn(columns.NameOf(row), row.columnType, static_cast<int16_t>(row.size), id, 1,
                         std::move(defaultValue), secondary);
    }
    return longValueObjid;
}

void LoadTableColumnsWithTemplate(const CCatalogMap& map, const CCatalogColumns& columns,
                                  std::u16string_view name, uint32_t objid,
                                  std::u16string_view templateName, CTableDef* table) {
    if (templateName.empty()) {
        LoadCatalogColumns(columns, objid, false, table);
        return;
    }
    // An unknown template name gives object id 0 here.
    LoadCatalogColumns(columns, map.GetTableObjid(templateName), false, table);
    // A table whose template names itself would otherwise load the same rows twice.
    if (ToUpperAscii(templateName) != ToUpperAscii(name))
        LoadCatalogColumns(columns, objid, true, table);
}
