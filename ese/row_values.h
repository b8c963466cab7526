// One decoded row: the column values of a record in the table's column order, read by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ese/column_value.h"

class CRowValues {
  public:
    CRowValues() = default;

    void Append(CColumnValue value) { values_.push_back(std::move(value)); }
    CColumnValue& AppendEmpty() { return values_.emplace_back(); }
    void Clear() { values_.clear(); }
    void Reserve(size_t count) { values_.reserve(count); }
    int Count() const { return static_cast<int>(values_.size()); }

    // Positional reads: a position out of range gives the empty result.
    const CColumnValue* GetValue(int i) const;
    CColumnValue* GetValue(int i);
    std::u16string GetText(int i) const;
    std::u16string GetHex(int i) const;
    uint64_t GetFileTime(int i) const;
    std::u16string GetFileTimeNumber(int i) const;
    std::u16string GetDateText(int i, bool numeric) const;
    int64_t GetInt64(int i) const;
    std::u16string GetAddressList(int i) const;

  private:
    std::vector<CColumnValue> values_;
};
