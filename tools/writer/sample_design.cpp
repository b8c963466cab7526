/*
 * Builds a fixed sample database design from deterministic data: SampleContacts derives 400
 * contact records from their index alone, and SampleDesign turns them into rows of a "Contacts"
 * table. SampleDesign then adds a template table, a table derived from it, a table with column
 * defaults, a table marked catalogDeleted and a table with no rows. Each call with the same page
 * size and revision yields the same design. The only dependence on revision is the compressed flag
 * on the Body column.
 */
#include "tools/writer/sample_design.h"

#include "tools/writer/byte_order.h"

namespace esewriter {

namespace {

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Appends `unit` until the string reaches at least `total` characters, then truncates, so
// Repeat("ab", 5) gives "ababa" and the last copy of the unit may be cut.
std::string Repeat(const std::string& unit, size_t total) {
    std::string s;
    while (s.size() < total) s += unit;
    s.resize(total);
    return s;
}

}  // namespace

// Each field follows a pattern of i: age is null for every 10th row, name is null for every 13th,
// note is set only for odd i, and the rows come out in ascending id order.
std::vector<SampleContact> SampleContacts() {
    std::vector<SampleContact> rows;
    for (int32_t i = 1; i <= 400; ++i) {
        SampleContact c{};
        c.id = i;
        c.ageNull = i % 10 == 0;
        // Keeps age in -100..99; for example i = 3 gives 111 % 200 - 100 = 11.
        c.age = static_cast<int16_t>((i * 37) % 200 - 100);
        // Wraps at 256, so row 256 has level 0 and row 300 has level 44.
        c.level = static_cast<uint8_t>(i % 256);
        c.balance = static_cast<int64_t>(i) * -1000003LL;
        c.nameNull = i % 13 == 0;
        c.name = "Contact " + std::to_string(i);
        if (i % 2) c.note = "note " + std::to_string(i);
        // Multiples of 50 are checked first, so row 350, a multiple of both 50 and 7, gets the
        // 20000-character body rather than the 300-character one.
        if (i % 50 == 0) {
            c.body = Repeat("Body of contact " + std::to_string(i) + ". ", 20000);
        } else if (i % 7 == 0) {
            c.body = Repeat("short body " + std::to_string(i) + " ", 300);
        }
        // Marks rows 97, 194, 291 and 388 as deleted.
        c.deleted = i % 97 == 0;
        rows.push_back(c);
    }
    return rows;
}

EseDatabaseDesign SampleDesign(uint32_t pageSize, uint32_t formatRevision) {
    EseDatabaseDesign design;
    design.pageSize = pageSize;
    design.formatRevision = formatRevision;

    EseTableDesign contacts;
    contacts.name = "Contacts";
    contacts.columns = {ColumnDesign(1, "Id", ColumnType::Long),
                        ColumnDesign(2, "Age", ColumnType::Short),
                        ColumnDesign(3, "Level", ColumnType::UnsignedByte),
                        ColumnDesign(4, "Balance", ColumnType::LongLong),
                        ColumnDesign(5, "Code", ColumnType::Binary, 6),
                        ColumnDesign(128, "Name", ColumnType::Text, 255, 1252),
                        ColumnDesign(129, "Tag", ColumnType::Binary, 255),
                        ColumnDesign(256, "Note", ColumnType::Text, 255, 1252),
                        ColumnDesign(257, "Body", ColumnType::LongText, 0, 1252),
                        ColumnDesign(258, "Blob", ColumnType::LongBinary)};
    // Index 8 is Body (ids 1..5, 128, 129, 256 come before it), which gets kColumnCompressed only
    // from revision 17 on.
    if (formatRevision >= 17) contacts.columns[8].flags |= kColumnCompressed;
    contacts.keyColumn = 1;
    contacts.maxNodesPerLeaf = 6;
    contacts.maxNodesPerBranch = 4;
    contacts.maxChunksPerLongValuePage = 2;
    for (const auto& c : SampleContacts()) {
        EseRow r;
        r.Set(1, Le32(static_cast<uint32_t>(c.id)));
        if (c.ageNull) {
            r.SetNull(2);
        } else {
            r.Set(2, Le16(static_cast<uint16_t>(c.age)));
        }
        r.Set(3, {c.level});
        r.Set(4, Le64(static_cast<uint64_t>(c.balance)));
        // Sets 3 bytes in a 6-byte Binary column; the third byte is the id truncated to 8 bits, so
        // ids 256..400 repeat the values 0..144.
        r.Set(5, {0xC0, 0xDE, static_cast<uint8_t>(c.id)});
        if (c.nameNull) {
            r.SetNull(128);
        } else {
            r.Set(128, Text(c.name));
        }
        if (c.id % 3 == 0) r.Set(129, {0x01, 0x02, static_cast<uint8_t>(c.id)});
        if (!c.note.empty()) r.Set(256, Text(c.note));
        if (!c.body.empty()) r.Set(257, Text(c.body));
        // Rows 100, 200, 300 and 400 get a 30000-byte blob whose byte k is (k * 7 + id) truncated
        // to 8 bits, stored with Separated storage.
        if (c.id % 100 == 0) {
            Bytes blob(30000);
            for (size_t k = 0; k < blob.size(); ++k) blob[k] = static_cast<uint8_t>(k * 7 + c.id);
            r.Set(258, blob);
            r.cells[258].storage = LongValueStorage::Separated;
        }
        // Deleted contacts are still pushed, carrying the flag on the row.
        r.deleted = c.deleted;
        contacts.rows.push_back(std::move(r));
    }
    design.tables.push_back(std::move(contacts));

    EseTableDesign templ;
    templ.name = "FolderTemplate";
    templ.isTemplate = true;
    templ.columns = {ColumnDesign(1, "FolderId", ColumnType::LongLong),
                     ColumnDesign(128, "DisplayName", ColumnType::Text, 255, 1252),
                     ColumnDesign(256, "Comment", ColumnType::Text, 255, 1252)};
    design.tables.push_back(std::move(templ));

    EseTableDesign derived;
    derived.name = "Folders";
    derived.templateTable = "FolderTemplate";
    // The derived table declares only its own column 256; its rows reach the template's columns
    // through TemplateColumn ids, so column 256 and TemplateColumn(256) are separate cells.
    derived.columns = {ColumnDesign(256, "Extra", ColumnType::Text, 255, 1252)};
    derived.keyColumn = 1;
    for (int i = 1; i <= 25; ++i) {
        EseRow r;
        r.Set(TemplateColumn(1), Le64(static_cast<uint64_t>(1000 + i)));
        r.Set(TemplateColumn(128), Text("Folder " + std::to_string(i)));
        // Odd rows get a template comment, and rows that are not multiples of 3 get their own
        // Extra value.
        if (i % 2) r.Set(TemplateColumn(256), Text("comment " + std::to_string(i)));
        if (i % 3) r.Set(256, Text("extra " + std::to_string(i)));
        derived.rows.push_back(std::move(r));
    }
    design.tables.push_back(std::move(derived));

    EseTableDesign defaults;
    defaults.name = "Defaults";
    defaults.columns = {ColumnDesign(1, "Id", ColumnType::Long),
                        ColumnDesign(2, "Count", ColumnType::Long),
                        ColumnDesign(128, "Label", ColumnType::Text, 255, 1252),
                        ColumnDesign(256, "Memo", ColumnType::LongText, 0, 1252)};
    defaults.columns[1].defaultValue = Le32(42);
    defaults.columns[2].defaultValue = Text("none");
    defaults.columns[3].defaultValue = Text("memo default");
    defaults.keyColumn = 1;
    // Only column 1 is set, leaving Count, Label and Memo without cells in every row, so those
    // columns are described only by their defaultValue.
    for (int i = 1; i <= 3; ++i) {
        EseRow r;
        r.Set(1, Le32(static_cast<uint32_t>(i)));
        defaults.rows.push_back(std::move(r));
    }
    design.tables.push_back(std::move(defaults));

    // An old definition left in the catalog as flag-deleted rows: readers must not list it.
    EseTableDesign old;
    old.name = "OldContacts";
    old.catalogDeleted = true;
    old.columns = {ColumnDesign(1, "Id", ColumnType::Long),
                   ColumnDesign(128, "Name", ColumnType::Text, 255, 1252)};
    old.keyColumn = 1;
    for (int i = 1; i <= 2; ++i) {
        EseRow r;
        // Set returns the row, which lets the two cells be set in one chain.
        r.Set(1, Le32(static_cast<uint32_t>(i))).Set(128, Text("old " + std::to_string(i)));
        old.rows.push_back(std::move(r));
    }
    design.tables.push_back(std::move(old));

    // Has neither rows nor a keyColumn.
    EseTableDesign empty;
    empty.name = "Empty";
    empty.columns = {ColumnDesign(1, "Id", ColumnType::Long)};
    design.tables.push_back(std::move(empty));
    return design;
}

}  // namespace esewriter
