// The catalog rows that give tables their columns, kept in the few fields a column load reads:
// owner object id, type, column id, column type (a long-value tree's root page), maximum size,
// name and default value. A decoded catalog row holds some twenty values, and a database of many
// per-folder tables has millions of catalog rows: only these fields are kept, each name once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ese/column_value.h"
#include "ese/row_values.h"

class CCatalogColumns {
  public:
    struct Row {
        uint32_t objid = 0;
        uint32_t id = 0;
        uint32_t columnType = 0;
        uint32_t name = 0;          // position in the name list
        uint32_t defaultValue = 0;  // position in the default-value list; 0: none
        int16_t size = 0;           // as the column list keeps it
        uint16_t type = 0;
    };

    // Positions of the values in a decoded catalog row.
    static constexpr int kObjidTable = 0;
    static constexpr int kType = 1;
    static constexpr int kId = 2;
    static constexpr int kColtypOrPgnoFdp = 3;
    static constexpr int kSpaceUsage = 4;
    static constexpr int kName = 10;
    static constexpr int kDefaultValue = 13;

    CCatalogColumns();

    // Keeps the row when a column load can read it: an owner object id of exactly 4 bytes and a
    // type of exactly 2 bytes other than 1 (the table itself) and 3 (an index). False when the
    // row was not kept.
    bool Add(const CRowValues& row);
    // Forgets every row.
    void Clear();
    size_t Count() const { return count_; }

    // The kept rows of one object id, in the order they were added.
    class Range {
      public:
        size_t Count() const { return last_ - first_; }
        const Row& At(size_t i) const {
            const size_t k = first_ + i;
            return owner_->RowAt(order_ ? (*order_)[k] : k);
        }

      private:
        friend class CCatalogColumns;
        const CCatalogColumns* owner_ = nullptr;
        const std::vector<uint32_t>* order_ = nullptr;
        size_t first_ = 0;
        size_t last_ = 0;
    };
    Range RowsOf(uint32_t objid) const;

    // The name as 8-bit text up to its first zero.
    const std::u16string& NameOf(const Row& row) const { return names_[row.name]; }
    const CColumnValue& DefaultOf(const Row& row) const { return defaults_[row.defaultValue]; }

  private:
    // Rows are kept in blocks, so that growing never copies them.
    static constexpr size_t kBlockShift = 12;
    static constexpr size_t kBlockRows = size_t{1} << kBlockShift;
    const Row& RowAt(size_t k) const { return blocks_[k >> kBlockShift][k & (kBlockRows - 1)]; }
    // First position in [0, count) whose object id is not below `objid` (`orEqual`: above it).
    template <typename PositionOf>
    size_t Bound(uint32_t objid, bool orEqual, PositionOf positionOf) const;

    std::vector<std::unique_ptr<Row[]>> blocks_;
    size_t count_ = 0;
    // The names by their stored bytes.
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const {
            return std::hash<std::string_view>()(bytes);
        }
    };
    std::unordered_map<std::string, uint32_t, BytesHash, std::equal_to<>> nameIndex_;
    std::vector<std::u16string> names_;
    std::vector<CColumnValue> defaults_;  // [0] stays empty
    // A catalog walk hands its rows in key order, object id first: the rows then need no index.
    // Rows out of that order (a damaged tree, every tag slot read) get a list of positions sorted
    // by object id, made when next asked for after any change of the rows.
    bool inOrder_ = true;
    uint64_t changes_ = 0;
    mutable uint64_t orderedAt_ = ~uint64_t{0};
    mutable std::vector<uint32_t> order_;
};
