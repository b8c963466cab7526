// The catalog rows that give tables their columns, kept in the few fields a column load reads:
// owner object id, type, column id, column type (a long-value tree's root page), maximum size,
// name and default value. A decoded catalog row holds some twenty values, and a database of many
// per-folder tables has millions of catalog rows that mostly repeat the same column definitions
// table after table: each distinct definition is kept once, and each row as the position of its
// definition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ese/catalog.h"
#include "ese/column_value.h"
#include "ese/row_values.h"

class CCatalogColumns {
  public:
    struct Row {
        uint32_t id = 0;
        uint32_t columnType = 0;
        uint32_t name = 0;          // position in the name list
        uint32_t defaultValue = 0;  // position in the default-value list; 0: none
        int16_t size = 0;           // as the column list keeps it
        uint16_t type = 0;
        bool operator==(const Row&) const = default;
    };

    CCatalogColumns();

    // Keeps the row when a column load can read it: an owner object id of exactly 4 bytes and a
    // type of exactly 2 bytes other than a table's and an index's. False when the row was not
    // kept.
    bool Add(const CRowValues& row);
    // A catalog record as stored after its key, offered before it is decoded. Tables made alike
    // define their columns with records that differ only in the owner's object id (the first
    // fixed value, bytes 4 to 8): a record that holds the bytes of the record at its place among
    // the records of the object id before, apart from those four, is the same column definition
    // for its own object id. True when the record was added that way (it needs no decoding);
    // else the row decoded from it is expected next in Add, which notes what the record gave.
    bool AddRepeated(const uint8_t* record, size_t length);
    // Forgets the records kept for AddRepeated (records of another file or decoded otherwise
    // follow), keeping the rows.
    void ForgetRecords();
    // Forgets every row.
    void Clear();
    size_t Count() const { return rows_.size(); }

    // The kept rows of one object id, in the order they were added.
    class Range {
      public:
        size_t Count() const { return last_ - first_; }
        const Row& At(size_t i) const {
            const size_t k = first_ + i;
            return owner_->definitions_[owner_->rows_[order_ ? (*order_)[k] : k]];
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
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const {
            return std::hash<std::string_view>()(bytes);
        }
    };
    struct RowHash {
        size_t operator()(const Row& row) const;
    };
    // Positions of names and default values by their stored bytes.
    using BytesIndex = std::unordered_map<std::string, uint32_t, BytesHash, std::equal_to<>>;
    static uint32_t Intern(BytesIndex& index, std::string_view bytes, size_t next, bool* added);

    std::vector<uint32_t> rows_;  // the definition of each row
    std::vector<Row> definitions_;
    std::unordered_map<Row, uint32_t, RowHash> definitionIndex_;
    std::vector<std::u16string> names_;
    std::vector<std::string> nameBytes_;  // each name as stored
    BytesIndex nameIndex_;
    std::vector<CColumnValue> defaults_;  // [0] stays empty
    BytesIndex defaultIndex_;
    // Runs of rows of one object id: where each begins, and its object id.
    std::vector<uint32_t> runStarts_;
    std::vector<uint32_t> runObjids_;
    // Tables made alike define their columns alike: a row is first compared with the row at its
    // place in the run before.
    const Row* LikelyDefinition(size_t* definition) const;
    // Notes that a row of the object id is added next (runs and their order).
    void StartRow(uint32_t objid) {
        if (runObjids_.empty() || runObjids_.back() != objid) {
            if (!runObjids_.empty() && objid < runObjids_.back()) inOrder_ = false;
            runStarts_.push_back(static_cast<uint32_t>(rows_.size()));
            runObjids_.push_back(objid);
        }
        ++changes_;
    }

    // Catalog records as stored, for AddRepeated: by their place among the records of their
    // object id, the last record decoded there whose row was a column definition, with that
    // definition. Such a row follows from the record's bytes apart from the owner, so any later
    // record holding the same bytes there gives the same definition.
    static constexpr uint32_t kNoDefinition = ~uint32_t{0};
    static constexpr size_t kStoredBytesMost = size_t{4} << 20;
    struct StoredRecord {
        std::string bytes;
        uint32_t definition = kNoDefinition;
    };
    std::vector<StoredRecord> stored_;
    size_t storedBytes_ = 0;
    uint32_t placeObjid_ = 0;
    size_t place_ = 0;  // place of the next record of placeObjid_
    // The place whose decoded row Add expects next, and the object id read there; none when
    // pendingPlace_ is kNoDefinition.
    uint32_t pendingPlace_ = kNoDefinition;
    uint32_t pendingObjid_ = 0;
    std::string_view DefaultBytes(uint32_t position) const;
    // A catalog walk hands its rows in key order, object id first: every object id then has one
    // run. Runs out of that order (a damaged tree, every tag slot read) get a list of row
    // positions sorted by object id, made when next asked for after any change of the rows.
    bool inOrder_ = true;
    uint64_t changes_ = 0;
    mutable uint64_t orderedAt_ = ~uint64_t{0};
    mutable std::vector<uint32_t> order_;
};
