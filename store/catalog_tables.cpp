/*
 * Lists the catalog's table entries and loads a table's columns from the catalog. For a derived
 * table, the template's columns are loaded first and its own are added after them.
 */
#include "store/catalog_tables.h"

#include "ese/catalog.h"
#include "store/edb_reader.h"

std::vector<CatalogTable> ListCatalogTables(const CCatalogMap& catalog) {
    std::vector<CatalogTable> tables;
    for (size_t i = 0; i < catalog.types.size(); ++i) {
        if (catalog.types[i] != kCatalogTypeTable) continue;
        tables.push_back(
            {catalog.names[i], catalog.templateNames[i], catalog.objids[i], catalog.rootPages[i]});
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
    // A template name the catalog cannot resolve gives objid 0 and is skipped, so the derived
    // table then gets only the columns of its own second load.
    if (templateObjid != 0) reader.LoadTableColumns(&table, templateObjid, false);
    reader.LoadTableColumns(&table, entry.objid, true);
}
