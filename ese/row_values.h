// One decoded row: the column values of a record in the table's column order, read by position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ese/column_value.h"

class CRowValues {
  public:
    CRowValues() = default;

    void Append(CColumnValue value) {
        refillTracked_ = false;
        values_.push_back(std::move(value));
    }
    CColumnValue& AppendEmpty() {
        refillTracked_ = false;
        return values_.emplace_back();
    }
    void Clear() {
        refillTracked_ = false;
        values_.clear();
    }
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

    // For the record decoder, which refills one row for record after record: the values
    // (contiguous), and whether the row is unchanged since the decoder last filled it, so that
    // only the positions it filled then need emptying. Every change through the other members
    // ends that state.
    CColumnValue* RefillValues() { return values_.data(); }
    bool RefillTracked() const { return refillTracked_; }
    void SetRefillTracked(bool tracked) { refillTracked_ = tracked; }

  private:
    std::vector<CColumnValue> values_;
    bool refillTracked_ = false;
};
