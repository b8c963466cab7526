// The tables listed by a database's catalog, read from the catalog rows a walk of it kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ese/table_def.h"

class CEdbReader;

struct CatalogTable {
    std::u16string name;
    std::u16string templateName;
    uint32_t objid = 0;
    uint32_t rootPage = 0;
};

// Every table entry (type 1) among the kept rows of the catalog descriptor, in catalog order.
std::vector<CatalogTable> ListCatalogTables(const CTableDef& catalog);

// Gives `table` the descriptor fields and columns of a catalog table: a derived table takes its
// template's columns first and then its own, which are read from the tagged columns only.
void LoadCatalogTableColumns(CEdbReader& reader, CTableDef& table, const CatalogTable& entry);
