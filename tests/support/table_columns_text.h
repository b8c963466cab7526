// Every catalog table's columns as a reader's kept catalog rows give them, as text to compare.
#pragma once

#include <string>

#include "platform/text_codec.h"
#include "store/edb_reader.h"

inline std::string TableColumnsText(CEdbReader& reader) {
    std::string out = std::to_string(reader.catalogColumns.Count()) + " column rows\n";
    for (size_t i = 0; i < reader.catalog.objids.size(); ++i) {
        CTableDef table(u"T");
        reader.LoadTableColumns(&table, reader.catalog.objids[i], false);
        const CColumnDefList& columns = table.primary;
        out += Utf16ToUtf8(reader.catalog.names[i]) + ":";
        for (size_t k = 0; k < columns.names.size(); ++k) {
            const CColumnValue& value = columns.defaults[k];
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
