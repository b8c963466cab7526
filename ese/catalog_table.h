// The catalog table ("MSysObjects"): where its tree starts, the descriptor it is decoded with,
// what is kept of each of its rows, and a table's columns loaded from the kept rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ese/catalog.h"
#include "ese/catalog_columns.h"
#include "ese/catalog_map.h"
#include "ese/row_values.h"
#include "ese/table_def.h"

// A descriptor named "MSysObjects" with the catalog's fixed schema: 21 columns in the order of a
// decoded catalog row, those that no catalog reader looks at left unfetched.
std::unique_ptr<CTableDef> NewCatalogTableDef();

// One decoded catalog row: a table (type 1) or long-value tree (type 4) is entered into `map`,
// and the row is kept in `columns` when a column load can read it. False for a row whose Type is
// not a 2-byte value: it is passed over, and the caller counts it as damage.
bool AddCatalogRow(const CRowValues& row, CCatalogMap* map, CCatalogColumns* columns);

// Appends to `table` a column for every kept catalog row of object id `objid` other than the
// table itself and its indexes, in catalog order, each column id once: the first long-value tree
// row becomes column 5000 (its root page as the column type), a later one is dropped. With
// `secondary` each column also goes to the secondary list. Returns the object id of the first
// long-value tree row, 0 when there is none.
uint32_t LoadCatalogColumns(const CCatalogColumns& columns, uint32_t objid, bool secondary,
                            CTableDef* table);

// Gives `table` the columns of the catalog table `name` (object id `objid`) whose template-table
// name is `templateName`: without a template, its own columns; with one, the template's columns
// (by the template's object id in `map`) and then, when the template is another table than
// `name` (compared without the case of ASCII letters), the table's own columns in the secondary
// list as well, so that the record decoder tells the two apart.
void LoadTableColumnsWithTemplate(const CCatalogMap& map, const CCatalogColumns& columns,
                                  std::u16string_view name, uint32_t objid,
                                  std::u16string_view templateName, CTableDef* table);
