/*
 * Describes the database the written-database test writes: a deep table "Items" of kRows rows, the
 * template "Base", and "Derived" made from it. Each value is a function of the row number, through
 * Le, B, LongText and CompressibleText. The test calls the same helpers, so the expected values
 * match what was written. Str turns bytes back into a string for those comparisons.
 */
#include "tests/ese/written_design.h"

using namespace esewriter;

namespace writtendb {

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Takes the n low bytes of v, lowest first: Le(300, 2) gives 0x2C, 0x01.
Bytes Le(uint64_t v, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

std::string LongText(int i) {
    // Every other value is all carriage returns, so that its last, shorter chunk starts with a
    // byte that later revisions also use to mark 7-bit compressed values.
    if (i % 20 == 11) return std::string(9000 + 37 * (i % 5), '\r');
    // Only rows with i % 10 == 1 use this. Row 21 gives "long value 21 " followed by 9037 'x',
    // while row 11 gives 9037 carriage returns.
    return "long value " + std::to_string(i) + " " + std::string(9000 + 37 * (i % 5), 'x');
}

std::string CompressibleText(int i) {
    // A prefix and then 400 'q', giving row 2 "compressible 2 " followed by the run. It goes into
    // "Packed", which carries kColumnCompressed.
    return "compressible " + std::to_string(i) + " " + std::string(400, 'q');
}

EseDatabaseDesign Design(uint32_t pageSize, uint32_t revision) {
    EseDatabaseDesign design;
    design.pageSize = pageSize;
    design.formatRevision = revision;

    EseTableDesign t;
    t.name = "Items";
    t.keyColumn = 1;
    t.maxNodesPerLeaf = 7;
    t.maxNodesPerBranch = 3;  // several branch levels
    // One chunk per long-value page, so each Body value of 9000 or more bytes spans a chain of
    // pages.
    t.maxChunksPerLongValuePage = 1;
    t.columns = {
        {1, "Id", ColumnType::Long, 4, 0, kColumnNotNull, {}},
        {2, "Small", ColumnType::Short, 2, 0, 0, {}},
        {3, "Flag", ColumnType::UnsignedByte, 1, 0, 0, Bytes{0x5D}},
        {128, "Name", ColumnType::Text, 255, 1252, 0, {}},
        {130, "Blob", ColumnType::Binary, 255, 0, 0, {}},
        {256, "Note", ColumnType::Text, 0, 1252, 0, B("default note")},
        {257, "Body", ColumnType::LongText, 0, 1252, 0, {}},
        {258, "Packed", ColumnType::LongText, 0, 1252, kColumnCompressed, {}},
    };
    for (int i = 0; i < kRows; ++i) {
        EseRow row;
        row.Set(1, Le(static_cast<uint32_t>(i + 1), 4));
        // Every fourth row sets Small to NULL explicitly rather than leaving it unset.
        if (i % 4 == 0) {
            row.SetNull(2);
        } else {
            row.Set(2, Le(static_cast<uint16_t>(i * 3), 2));
        }
        if (i % 3 != 0) row.Set(3, Bytes{static_cast<uint8_t>(i)});
        if (i % 5 != 0) row.Set(128, B("name " + std::to_string(i)));
        if (i % 2 == 0) row.Set(130, B("blob" + std::to_string(i)));
        if (i % 7 != 0) row.Set(256, B("note " + std::to_string(i)));
        if (i % 10 == 1) {
            row.Set(257, B(LongText(i)));
            // Body is stored separated, so the row holds only a long-value id and the test reads
            // the text through ReadLongValue.
            row.cells[257].storage = LongValueStorage::Separated;
        }
        if (i % 11 == 2) row.Set(258, B(CompressibleText(i)));
        // Rows with i % 13 == 12 are written flag-deleted and must not come back from a walk.
        row.deleted = i % 13 == 12;
        t.rows.push_back(std::move(row));
    }
    design.tables.push_back(std::move(t));

    EseTableDesign base;
    base.name = "Base";
    base.isTemplate = true;
    base.columns = {{1, "Kind", ColumnType::Long, 4, 0, 0, {}},
                    {256, "Label", ColumnType::Text, 0, 1252, 0, {}}};
    design.tables.push_back(std::move(base));

    EseTableDesign derived;
    derived.name = "Derived";
    derived.templateTable = "Base";
    // "Extra" takes id 256, the same id as the template's "Label", so only the template marker
    // tells the two apart in a row.
    derived.columns = {{256, "Extra", ColumnType::Text, 0, 1252, 0, {}}};
    for (int i = 0; i < 3; ++i) {
        EseRow row;
        row.Set(TemplateColumn(1), Le(static_cast<uint32_t>(40 + i), 4));
        row.Set(TemplateColumn(256), B("label " + std::to_string(i)));
        row.Set(256, B("extra " + std::to_string(i)));
        derived.rows.push_back(std::move(row));
    }
    design.tables.push_back(std::move(derived));
    return design;
}

}  // namespace writtendb
