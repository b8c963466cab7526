// Builds a table descriptor and one decoded row of it, column by column, for feeding the store's
// row handlers directly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ese/row_values.h"
#include "ese/table_def.h"

class RowBuilder {
  public:
    explicit RowBuilder(std::u16string tableName = u"To Display Folders") : table(tableName) {}

    RowBuilder& Bytes(const std::u16string& column, const std::vector<uint8_t>& bytes) {
        table.AddColumn(column, 9, 255, nextId_++, 1, CColumnValue(), false);
        row.Append(CColumnValue(bytes.data(), static_cast<uint32_t>(bytes.size())));
        return *this;
    }
    // 8-bit text (the reading of Windows-1252 bytes).
    RowBuilder& Text(const std::u16string& column, const std::string& text) {
        return Bytes(column, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A little-endian 64-bit value.
    RowBuilder& Int64(const std::u16string& column, uint64_t value) {
        std::vector<uint8_t> bytes(8);
        for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(i)] = (value >> (8 * i)) & 0xFF;
        return Bytes(column, bytes);
    }
    RowBuilder& Empty(const std::u16string& column) { return Bytes(column, {}); }

    CTableDef table;
    CRowValues row;

  private:
    uint32_t nextId_ = 1;
};
