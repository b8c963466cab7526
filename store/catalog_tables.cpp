#include "store/catalog_tables.h"

#include "store/edb_reader.h"

std::vector<CatalogTable> ListCatalogTables(const CTableDef& catalog) {
    std::vector<CatalogTable> tables;
    for (const auto& row : catalog.keptRows) {
        const CColumnValue* type = row->GetValue(1);
        if (type == nullptr || type->Length() != 2 || ColumnFirstDword(type) != 1) continue;
        CatalogTable table;
        table.objid = ColumnFirstDword(row->GetValue(0));
        table.rootPage = ColumnFirstDword(row->GetValue(3));
        table.name = row->GetText(10);
        table.templateName = row->GetText(12);
        tables.push_back(std::move(table));
    }
    return tables;
}

void LoadCatalogTableColumns(CEdbReader& reader, CTableDef& table, const CatalogTable& entry) {
    table.objid = entry.objid;
    table.rootPage = entry.rootPage;
    if (entry.templateName.empty()) {
        reader.LoadTableColumns(&table, entry.objid, false);
        return;
    }
    const uint32_t templateObjid = reader.catalog.GetTableObjid(entry.templateName);
    if (templateObjid != 0) reader.LoadTableColumns(&table, templateObjid, false);
    reader.LoadTableColumns(&table, entry.objid, true);
}
