// Every catalog table's columns as the kept catalog rows give them, as text to compare.
#pragma once

#include <string>

#include "ese/catalog_table.h"
#include "platform/text_codec.h"

// Each catalog table's columns are loaded into a fresh throwaway definition named "T", so nothing
// carries over between tables. The name for objids[i] is read from names[i], so the two vectors
// must be parallel. The first line gives the total count of column rows.
inline std::string TableColumnsText(const CCatalogMap& catalog,
                                    const CCatalogColumns& catalogColumns) {
    std::string out = std::to_string(catalogColumns.Count()) + " column rows\n";
    for (size_t i = 0; i < catalog.objids.size(); ++i) {
        CTableDef table(u"T");
        // Only the definition's primary column list is printed below.
        LoadCatalogColumns(catalogColumns, catalog.objids[i], false, &table);
        const CColumnDefList& columns = table.primary;
        out += Utf16ToUtf8(catalog.names[i]) + ":";
        for (size_t k = 0; k < columns.names.size(); ++k) {
            const CColumnValue& value = columns.defaults[k];
            // Each column is printed as name/id/type/size/default, with the default as its raw
            // bytes. An empty default leaves the entry ending in a bare slash, so "has no default"
            // and "has a default" print differently.
            out += " " + Utf16ToUtf8(columns.names[k]) + "/" + std::to_string(columns.ids[k]) +
                   "/" + std::to_string(columns.types[k]) + "/" + std::to_string(columns.sizes[k]) +
                   "/" +
                   (value.Empty() ? std::string()
                                  : std::string(reinterpret_cast<const char*>(value.Data()),
                                                static_cast<size_t>(value.Length())));
        }
        out += "\n";
    }
    return out;
}
