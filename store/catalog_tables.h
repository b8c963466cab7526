// The tables listed by a database's catalog, read from the catalog map a walk of it filled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ese/catalog_map.h"
#include "ese/table_def.h"

class CEdbReader;

struct CatalogTable {
    std::u16string name;
    std::u16string templateName;
    uint32_t objid = 0;
    uint32_t rootPage = 0;
};

// Every table entry (type 1) of the catalog map, in catalog order.
std::vector<CatalogTable> ListCatalogTables(const CCatalogMap& catalog);

// Gives `table` the descriptor fields and columns of a catalog table: a derived table takes its
// template's columns first and then its own, which are read from the tagged columns only.
void LoadCatalogTableColumns(CEdbReader& reader, CTableDef& table, const CatalogTable& entry);
