// The reader object: construction and destruction, the catalog descriptor, row dispatch and the
// loading of a table's columns from the kept catalog rows.
#include "store/edb_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temp_folders.h"
#include "platform/text_codec.h"
#include "tools/support/fresh_tmpdir.h"

namespace fs = std::filesystem;

namespace {

// Builds a value from the listed bytes in the order given; for example, Bytes({1, 0}) is the
// two-byte value 01 00 that the catalog rows below use as a type.
CColumnValue Bytes(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> v(bytes);
    return CColumnValue(v.data(), static_cast<uint32_t>(v.size()));
}

// The string's own bytes, with no terminator and no conversion to UTF-16, so Text("Bob") is three
// bytes long.
CColumnValue Text(const std::string& s) {
    return CColumnValue(reinterpret_cast<const uint8_t*>(s.data()),
                        static_cast<uint32_t>(s.size()));
}

// An empty value reads as the empty string, so a missing default and a default of "" compare the
// same in the checks below.
std::string ValueText(const CColumnValue& value) {
    return value.Empty() ? std::string()
                         : std::string(reinterpret_cast<const char*>(value.Data()),
                                       static_cast<size_t>(value.Length()));
}

// Little-endian order: Dword(0x201) gives 01 02 00 00, the four-byte width the dispatch takes for
// a full owner.
CColumnValue Dword(uint32_t v) {
    return Bytes({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
}

// A catalog row in the positions of the catalog descriptor.
std::unique_ptr<CRowValues> CatalogRow(CColumnValue objid, CColumnValue type, uint32_t id,
                                       uint32_t coltyp, const std::string& name,
                                       const std::string& templateName = "",
                                       CColumnValue defaultValue = {}) {
    // The 21 empty slots match the 21 columns of the catalog descriptor checked in the first test.
    // Position 0 is the owner, 1 the type, 2 the id, 3 the column type or root page, 4 the size,
    // 10 the name, 12 the template and 13 the default.
    auto row = std::make_unique<CRowValues>();
    for (int i = 0; i < 21; ++i) row->AppendEmpty();
    *row->GetValue(0) = std::move(objid);
    *row->GetValue(1) = std::move(type);
    *row->GetValue(2) = Dword(id);
    *row->GetValue(3) = Dword(coltyp);
    *row->GetValue(4) = Dword(8);
    *row->GetValue(10) = Text(name);
    // Without a template name, position 12 stays empty rather than holding an empty text.
    if (!templateName.empty()) *row->GetValue(12) = Text(templateName);
    *row->GetValue(13) = std::move(defaultValue);
    return row;
}

// Keeps every text it is given, in order, so a test can see which names the dispatch showed,
// including those of rows it does not keep.
struct NameRecorder : ITextControl {
    void SetText(const std::u16string& text) override { texts.push_back(text); }
    std::vector<std::u16string> texts;
};

class ReaderObject : public ::testing::Test {
  protected:
    // Every test builds its reader or readers on this folder, under the private temporary folder;
    // FreshTmpdir gives each test a directory of its own.
    ReaderObject() : folder(GetPrivateTempFolder() + "reader-folder/") {}
    FreshTmpdir tmp;
    std::string folder;
};

TEST_F(ReaderObject, CatalogDescriptorCarriesTheFixedSchema) {
    CEdbReader reader(folder);
    CTableDef* catalog = reader.FindTableDef(u"MSysObjects");
    ASSERT_NE(catalog, nullptr);
    // The descriptor lookup matches names exactly: the lower-case spelling finds nothing.
    EXPECT_EQ(reader.FindTableDef(u"msysobjects"), nullptr);
    // The catalog's object id and root page are fixed, so the walk can start before any row has
    // been read.
    EXPECT_EQ(catalog->objid, 2u);
    EXPECT_EQ(catalog->rootPage, 4u);
    ASSERT_EQ(catalog->primary.Count(), 21);
    // Columns the catalog dispatch never reads are not fetched.
    const std::tuple<int, const char16_t*, uint32_t, uint32_t, int16_t, uint8_t> positions[] = {
        {0, u"ObjidTable", 4, 1, 4, 1},
        {1, u"Type", 3, 2, 2, 1},
        {3, u"ColtypOrPgnoFDP", 4, 4, 4, 1},
        {4, u"SpaceUsage", 4, 5, 4, 1},
        {7, u"RootFlag", 1, 8, 1, 0},
        {10, u"Name", 10, 128, 255, 1},
        {12, u"TemplateTable", 10, 130, 255, 1},
        {13, u"DefaultValue", 9, 131, 255, 1},
        {19, u"CallbackData", 11, 256, 0, 0},
        {20, u"CallbackDependencies", 11, 257, 0, 0},
    };
    // Each tuple holds a column position, then its name, type, id, size and fetch flag; positions
    // not listed are not checked.
    for (const auto& [i, name, type, id, size, fetch] : positions) {
        EXPECT_EQ(catalog->primary.names[i], name);
        EXPECT_EQ(catalog->primary.types[i], type);
        EXPECT_EQ(catalog->primary.ids[i], id);
        EXPECT_EQ(catalog->primary.sizes[i], size);
        // A fetch flag of 0 marks a column the dispatch never reads, so its value is not loaded.
        EXPECT_EQ(catalog->primary.fetch[i], fetch) << "column " << i;
    }
    // Before SetDatabaseFormat is called, the decoder assumes pages of 8192 bytes.
    EXPECT_EQ(reader.decoder.pageSize, 8192);
    EXPECT_EQ(reader.decoder.workFolder, folder + "CommonFunctions/");
}

TEST_F(ReaderObject, DestructionRemovesTheWorkFolderAndTheRecordFiles) {
    const std::string temp = GetPrivateTempFolder();
    {
        CEdbReader reader(folder);
        const std::string work = reader.decoder.GetWorkFolder();
        // A file inside the work folder makes it non-empty, so the destructor must remove its
        // contents as well as the folder.
        std::ofstream(work + "item.txt") << "x";
        // The two record files sit in the private temporary folder while the reader is alive.
        EXPECT_TRUE(fs::exists(temp + "MSG_PG_NO.htw"));
        EXPECT_TRUE(fs::exists(temp + "MSG_LV_MSG_ID.htw"));
    }
    // Leaving the scope destroys the reader, and every path it made must now be gone.
    EXPECT_FALSE(fs::exists(folder + "CommonFunctions"));
    EXPECT_FALSE(fs::exists(temp + "MSG_PG_NO.htw"));
    EXPECT_FALSE(fs::exists(temp + "MSG_LV_MSG_ID.htw"));
    EXPECT_FALSE(fs::exists(temp + "tempjj32125"));
}

TEST_F(ReaderObject, EmptyOrRelativeFolderIsRefusedAndNothingIsDeleted) {
    // The current folder holds the user's own "CommonFunctions/": neither a refused reader's
    // item load nor its destruction may touch it.
    const std::string oldCwd = fs::current_path();
    // From here on, relative paths resolve inside the test's own directory, so the planted user
    // files cannot collide with real ones.
    ASSERT_EQ(::chdir(tmp.Path().c_str()), 0);
    for (const char* kept : {"CommonFunctions/keep.txt", "relative/CommonFunctions/keep.txt"}) {
        fs::create_directories(fs::path(kept).parent_path());
        std::ofstream(kept) << "mine";
    }
    // The empty string, a relative path and "./" are all refused; each would place
    // CommonFunctions/ relative to the current folder.
    for (const std::string refused : {"", "relative/", "./"}) {
        SCOPED_TRACE(refused);
        {
            CEdbReader reader(refused);
            EXPECT_FALSE(reader.HasWorkFolder());
            EXPECT_EQ(reader.decoder.GetWorkFolder(), "");
            std::u16string recipients, from;
            const int64_t key = 7;
            // An item load on a refused reader must neither write nor delete anything, even when
            // it is given a key and asked to load.
            reader.LoadItemContent(1, &key, recipients, from, nullptr, true);
        }
        EXPECT_TRUE(fs::exists("CommonFunctions/keep.txt"));
        EXPECT_TRUE(fs::exists("relative/CommonFunctions/keep.txt"));
    }
    // The working directory goes back before the accepted reader is built, so its absolute folder
    // is unaffected by the change.
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
    CEdbReader accepted(folder);
    EXPECT_TRUE(accepted.HasWorkFolder());
}

// The catalog walk hands every row to the dispatch, which keeps none as a decoded row: tables
// and long-value trees go into the catalog map, and rows a column load reads (a 4-byte owner, a
// 2-byte type other than table and index) into the short column rows.
TEST_F(ReaderObject, CatalogRowsMapTablesAndLongValueTreesAndKeepColumnRows) {
    // The eight rows go to one reader in turn, so each case's expected counts include the rows of
    // the cases before it.
    CEdbReader reader(folder);
    CTableDef* catalog = reader.FindTableDef(u"MSysObjects");
    struct Case {
        const char* what;
        std::unique_ptr<CRowValues> row;
        int entries;
        size_t columnRows;
    };
    // Tracing the counts: the table adds a map entry, the column adds a column row, and the tree
    // adds both. The index adds nothing. The table with a two-byte owner is still mapped, under
    // its id 0x201, but the column with that owner is not kept. The row with a four-byte type is
    // dropped, and the unknown type 7 is kept as a column row.
    Case cases[] = {
        {"table", CatalogRow(Dword(8), Bytes({1, 0}), 8, 31, "Msg"), 1, 0},
        {"column", CatalogRow(Dword(8), Bytes({2, 0}), 1, 4, "Id"), 1, 1},
        {"long-value tree", CatalogRow(Dword(8), Bytes({4, 0}), 9, 40, "LV"), 2, 2},
        {"index", CatalogRow(Dword(8), Bytes({3, 0}), 2, 40, "Key"), 2, 2},
        {"short object id", CatalogRow(Bytes({1, 2}), Bytes({1, 0}), 0x201, 50, "Short"), 3, 2},
        {"column of a short object id", CatalogRow(Bytes({1, 2}), Bytes({2, 0}), 1, 4, "C"), 3, 2},
        {"type of 4 bytes", CatalogRow(Dword(8), Dword(2), 8, 31, "Odd"), 3, 2},
        {"unknown type", CatalogRow(Dword(8), Bytes({7, 0}), 3, 4, "Seven"), 3, 3},
    };
    for (Case& c : cases) {
        // The dispatch returns 0 for every catalog row, whether it is kept or not.
        EXPECT_EQ(reader.DispatchTableRow(catalog, c.row.get(), 0, nullptr), 0) << c.what;
        EXPECT_EQ(reader.catalog.Count(), c.entries) << c.what;
        EXPECT_EQ(reader.catalogColumns.Count(), c.columnRows) << c.what;
    }
    EXPECT_TRUE(catalog->keptRows.empty());
    // Table lookups in the map ignore case ("msg" finds "Msg"), unlike FindTableDef.
    EXPECT_EQ(reader.catalog.GetTableObjid(u"msg"), 8u);
    // A table's root page comes from position 3 of its row, here 31.
    EXPECT_EQ(reader.catalog.GetTableFdpPage(u"Msg"), 31u);
    // A long-value tree is found by its owner and its name, here owner 8 and "LV", giving root
    // page 40.
    EXPECT_EQ(reader.catalog.GetTreeFdpPage(8, u"LV"), 40u);
    EXPECT_EQ(reader.catalog.GetTableObjid(u"Short"), 0x201u);
    // Only tables (1) and long-value trees (4) are recorded, in the order they were mapped; the
    // index (3) is not.
    EXPECT_EQ(reader.catalog.types, (std::vector<uint16_t>{1, 4, 1}));
}

TEST_F(ReaderObject, MailboxAndFolderRows) {
    CEdbReader reader(folder);
    NameRecorder names;
    reader.nameText = &names;

    // The descriptor has only the name column, so the first row has no mailbox number.
    CTableDef mailbox(u"Mailbox");
    mailbox.AddColumn(u"S3001", 10, 255, 128, 1, CColumnValue(), false);
    CRowValues noNumber;
    noNumber.Append(Text("Ann"));
    // The name is still shown on the name control, but without a "Q6764" value the mailbox is not
    // kept.
    EXPECT_EQ(reader.DispatchTableRow(&mailbox, &noNumber, 0, nullptr), 0);
    EXPECT_TRUE(reader.mailboxNames.empty());  // no "Q6764" column: not kept
    ASSERT_EQ(names.texts.size(), 1u);
    EXPECT_EQ(names.texts[0], u"Ann");

    mailbox.AddColumn(u"Q6764", 9, 255, 129, 1, CColumnValue(), false);
    CRowValues full;
    full.Append(Text("Bob"));
    full.Append(Bytes({0x01, 0x02}));
    // Once "Q6764" is present and filled, both the name and the number are kept, at the same
    // index.
    reader.DispatchTableRow(&mailbox, &full, 0, nullptr);
    ASSERT_EQ(reader.mailboxNames.size(), 1u);
    EXPECT_EQ(reader.mailboxNames[0], u"Bob");
    EXPECT_FALSE(reader.mailboxNumbers[0].empty());

    CTableDef folders(u"Folders");
    const char16_t* columns[] = {u"Q6748", u"Q6749", u"Q6764", u"S3001", u"S3613", u"S6707"};
    for (uint32_t i = 0; i < 6; ++i)
        folders.AddColumn(columns[i], i < 3 ? 9 : 10, 255, 128 + i, 1, CColumnValue(), false);
    CRowValues six;  // a 6-byte folder id is kept with id number 0
    six.Append(Bytes({1, 2, 3, 4, 5, 6}));
    six.Append(Bytes({9}));
    six.Append(Bytes({7}));
    six.Append(Text("Inbox"));
    six.Append(Text("IPF.Note"));
    six.Append(Text("inbox"));
    CRowValues eight;
    // These eight bytes, read little-endian as a signed value, give 0x8000000000000001, which the
    // check on the second folder expects.
    eight.Append(Bytes({1, 0, 0, 0, 0, 0, 0, 0x80}));
    eight.Append(Bytes({9}));
    eight.Append(Bytes({7}));
    eight.Append(Text("Sent"));
    // This row has only the three binary values and no "S3001" name, so it is not kept, and the
    // count stays at 2.
    CRowValues nameless;
    nameless.Append(Bytes({1}));
    nameless.Append(Bytes({9}));
    nameless.Append(Bytes({7}));
    for (CRowValues* row : {&six, &eight, &nameless})
        EXPECT_EQ(reader.DispatchTableRow(&folders, row, 0, nullptr), 0);
    ASSERT_EQ(reader.folders.Count(), 2);
    EXPECT_EQ(reader.folders.names[0], u"Inbox");
    EXPECT_EQ(reader.folders.ids64[0], 0);
    EXPECT_EQ(reader.folders.containerClasses[0], u"IPF.Note");
    EXPECT_EQ(reader.folders.ids64[1], static_cast<int64_t>(0x8000000000000001ULL));
    // A folder kept by the dispatch has no tree item yet; 0 stands for none.
    EXPECT_EQ(reader.folders.treeItems[1], 0u);

    // A descriptor whose name differs only in case gets no dispatch.
    CTableDef lower(u"folders");
    // The dispatch chooses its handler by the exact descriptor name, so "folders" in lower case is
    // treated as no special table.
    lower.AddColumn(u"S3001", 10, 255, 128, 1, CColumnValue(), false);
    CRowValues other;
    other.Append(Text("Ignored"));
    reader.DispatchTableRow(&lower, &other, 0, nullptr);
    EXPECT_EQ(reader.folders.Count(), 2);
}

TEST_F(ReaderObject, TableColumnsFromTheKeptCatalogRows) {
    CEdbReader reader(folder);
    // Only rows of owner 8 that are columns or long-value trees reach the column load. The index
    // is not kept, and neither is the row with a two-byte owner. The two rows of owner 9 feed the
    // second load.
    std::unique_ptr<CRowValues> rows[] = {
        CatalogRow(Dword(8), Bytes({1, 0}), 8, 31, "T"),
        CatalogRow(Dword(8), Bytes({2, 0}), 1, 4, "Id"),
        CatalogRow(Dword(8), Bytes({2, 0}), 128, 10, "Name", "", Text("dflt")),
        CatalogRow(Dword(8), Bytes({3, 0}), 20, 50, "Index"),
        CatalogRow(Dword(8), Bytes({4, 0}), 9, 40, "LV"),
        CatalogRow(Dword(8), Bytes({4, 0}), 10, 41, "LV2"),
        CatalogRow(Dword(8), Bytes({2, 0}), 1, 4, "IdAgain"),
        CatalogRow(Bytes({8, 0}), Bytes({2, 0}), 2, 4, "ShortObjid"),
        CatalogRow(Dword(9), Bytes({2, 0}), 1, 4, "Other"),
        CatalogRow(Dword(9), Bytes({1, 0}), 9, 60, "NoLv"),
    };
    for (auto& row : rows)
        reader.DispatchTableRow(reader.FindTableDef(u"MSysObjects"), row.get(), 0, nullptr);

    CTableDef table(u"T");
    // The 9 returned matches the id of owner 8's first long-value tree row ("LV"); owner 9, which
    // has no tree row, gives 0 below.
    EXPECT_EQ(reader.LoadTableColumns(&table, 8, false), 9u);
    EXPECT_EQ(table.primary.names, (std::vector<std::u16string>{u"Id", u"Name", u"LV"}));
    // A second column with id 1 ("IdAgain") and the second tree ("LV2") add no column, and the
    // tree's column takes id 5000 rather than its own id 9.
    EXPECT_EQ(table.primary.ids, (std::vector<uint32_t>{1, 128, 5000}));
    EXPECT_EQ(table.primary.types[2], 40u);  // the tree's root page
    // The size comes from position 4, which CatalogRow always sets to 8.
    EXPECT_EQ(table.primary.sizes[0], 8);
    EXPECT_EQ(ValueText(table.primary.defaults[1]), "dflt");
    EXPECT_TRUE(table.primary.defaults[0].Empty());
    EXPECT_TRUE(table.secondary.names.empty());

    CTableDef other(u"Other");
    // Passing true fills the secondary column set as well as the primary one.
    EXPECT_EQ(reader.LoadTableColumns(&other, 9, true), 0u);
    EXPECT_EQ(other.primary.names, std::vector<std::u16string>{u"Other"});
    EXPECT_EQ(other.secondary.names, std::vector<std::u16string>{u"Other"});
}

// Tables made alike share their kept column definitions; a table that differs from the one
// before in any one field of a column keeps its own.
TEST_F(ReaderObject, TablesMadeAlikeKeepTheirOwnColumnDefinitions) {
    struct Column {
        uint32_t id;
        uint32_t type;
        uint32_t size;
        std::string name;
        std::string defaultValue;
    };
    struct Case {
        const char* what;
        Column changed;  // the second column of the table
    };
    const Column first{1, 4, 4, "Id", ""};
    const Column second{128, 10, 255, "Name", "dflt"};
    const Case cases[] = {
        {"same", second},
        {"id", {129, 10, 255, "Name", "dflt"}},
        {"column type", {128, 12, 255, "Name", "dflt"}},
        {"size", {128, 10, 254, "Name", "dflt"}},
        {"name", {128, 10, 255, "Nama", "dflt"}},
        {"longer name", {128, 10, 255, "Names", "dflt"}},
        {"default", {128, 10, 255, "Name", "dflu"}},
        {"no default", {128, 10, 255, "Name", ""}},
    };
    CEdbReader reader(folder);
    // Adds a column row straight to the kept rows, without the dispatch, with the size set after
    // CatalogRow's fixed 8.
    auto add = [&](uint32_t objid, const Column& c) {
        CColumnValue defaultValue;
        if (!c.defaultValue.empty()) defaultValue = Text(c.defaultValue);
        auto row = CatalogRow(Dword(objid), Bytes({2, 0}), c.id, c.type, c.name, "",
                              std::move(defaultValue));
        *row->GetValue(4) = Dword(c.size);
        reader.catalogColumns.Add(*row);
    };
    // Each case's table follows the plain one, as per-folder tables follow each other.
    uint32_t objid = 100;
    // Each case adds two tables: objid with the plain pair of columns, then objid + 1 with the
    // first column and the case's changed column, so the eight cases use objids 100 to 115.
    for (const Case& c : cases) {
        add(objid, first);
        add(objid, second);
        add(objid + 1, first);
        add(objid + 1, c.changed);
        objid += 2;
    }
    objid = 100;
    // The tables are read back in the same order. The first of each pair must still hold the plain
    // second column, and the one after it holds the changed column, which shows that no definition
    // leaked from one table into its neighbour.
    for (const Case& c : cases) {
        for (const Column* expected : {&second, &c.changed}) {
            CTableDef table(u"T");
            reader.LoadTableColumns(&table, objid++, false);
            ASSERT_EQ(table.primary.Count(), 2) << c.what;
            EXPECT_EQ(table.primary.ids[1], expected->id) << c.what;
            EXPECT_EQ(table.primary.types[1], expected->type) << c.what;
            // Sizes are kept as 16-bit values, so the expected size is narrowed the same way.
            EXPECT_EQ(table.primary.sizes[1], static_cast<int16_t>(expected->size)) << c.what;
            EXPECT_EQ(Utf16ToUtf8(table.primary.names[1]), expected->name) << c.what;
            EXPECT_EQ(ValueText(table.primary.defaults[1]), expected->defaultValue) << c.what;
            EXPECT_EQ(Utf16ToUtf8(table.primary.names[0]), "Id") << c.what;
        }
    }
}

// Column loads find rows kept after an earlier load, also rows out of object-id order (a damaged
// catalog tree), and a catalog emptied and filled again with as many rows or more is read afresh.
TEST_F(ReaderObject, TableColumnsFollowTheKeptCatalogRows) {
    CEdbReader reader(folder);
    // The kept column rows are filled directly here, without any catalog walk.
    CCatalogColumns& kept = reader.catalogColumns;
    auto names = [&](uint32_t objid) {
        CTableDef table(u"T");
        reader.LoadTableColumns(&table, objid, false);
        return table.primary.names;
    };
    using Names = std::vector<std::u16string>;
    kept.Add(*CatalogRow(Dword(8), Bytes({2, 0}), 1, 4, "First"));
    EXPECT_EQ(names(8), Names{u"First"});

    // A row of owner 9 is added between two rows of owner 8; the second load of 8 must still find
    // "Second" after the earlier load.
    kept.Add(*CatalogRow(Dword(9), Bytes({2, 0}), 1, 4, "OtherTable"));
    kept.Add(*CatalogRow(Dword(8), Bytes({2, 0}), 2, 4, "Second"));
    EXPECT_EQ(names(8), (Names{u"First", u"Second"}));
    EXPECT_EQ(names(9), Names{u"OtherTable"});

    kept.Add(*CatalogRow(Dword(8), Bytes({2, 0}), 3, 4, "Third"));
    EXPECT_EQ(names(8), (Names{u"First", u"Second", u"Third"}));

    struct Refill {
        const char* what;
        std::vector<uint32_t> objids;  // one column row each, named by its position
        uint32_t asked;
        Names expected;
    };
    // Each column is named after its position. In "as many rows, out of order", {10, 7, 8, 7}
    // asked for 8 gives only c2. In "more rows, out of order", {7, 9, 7, 9, 8} asked for 7 gives
    // c0 and c2.
    const Refill refills[] = {
        {"fewer rows", {8}, 8, {u"c0"}},
        {"as many rows, in order", {7, 8, 8, 10}, 8, {u"c1", u"c2"}},
        {"as many rows, out of order", {10, 7, 8, 7}, 8, {u"c2"}},
        {"more rows, out of order", {7, 9, 7, 9, 8}, 7, {u"c0", u"c2"}},
        {"more rows, in order", {7, 7, 7, 8, 9, 9}, 9, {u"c4", u"c5"}},
    };
    for (const Refill& refill : refills) {
        // Clear empties the kept rows, so each refill starts from nothing, whatever the earlier
        // loads left behind.
        kept.Clear();
        for (size_t i = 0; i < refill.objids.size(); ++i)
            kept.Add(*CatalogRow(Dword(refill.objids[i]), Bytes({2, 0}),
                                 static_cast<uint32_t>(i + 1), 4, "c" + std::to_string(i)));
        EXPECT_EQ(names(refill.asked), refill.expected) << refill.what;
        // No row has owner 11, so that load must come out empty after every refill.
        EXPECT_TRUE(names(11).empty()) << refill.what;
    }
}

// A stored catalog record: two fixed columns (owner and type), their null bitmap, then `tail`.
std::vector<uint8_t> CatalogRecord(uint32_t owner, uint8_t nullBits = 0,
                                   const std::string& tail = "Name", uint8_t lastFixed = 2,
                                   uint8_t type = 2) {
    // Four header bytes, of which the first is the last fixed column, then the owner in four
    // little-endian bytes.
    std::vector<uint8_t> record = {lastFixed, 0x80, 11, 0};
    for (int shift = 0; shift < 32; shift += 8)
        record.push_back(static_cast<uint8_t>(owner >> shift));
    // Then the two-byte type, the null-bitmap byte, and the tail as raw bytes.
    record.insert(record.end(), {type, 0, nullBits});
    record.insert(record.end(), tail.begin(), tail.end());
    return record;
}

// A catalog record that holds the bytes of a column definition's record at its place in the
// table before, apart from the owner, is that definition for its own owner without decoding;
// anything else is decoded, and only a column definition whose owner came from the record's
// own bytes stands for later records.
TEST_F(ReaderObject, CatalogRecordsRepeatingAColumnDefinitionNeedNoDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> first;            // the record of the table before (owner 8)
        std::unique_ptr<CRowValues> firstRow;  // the row decoded from it
        std::vector<uint8_t> second;           // a record of the next table (owner 9)
        bool forget;
        bool repeated;
    };
    // Decoded rows that all define column 5, of type 4, named "C", for the given owner.
    auto column = [](uint32_t owner) { return CatalogRow(Dword(owner), Bytes({2, 0}), 5, 4, "C"); };
    // Cut to seven bytes, the record ends inside the owner field.
    auto shortRecord = CatalogRecord(9);
    shortRecord.resize(7);
    Case cases[] = {
        {"the same column", CatalogRecord(8), column(8), CatalogRecord(9), false, true},
        {"another byte", CatalogRecord(8), column(8), CatalogRecord(9, 0, "Namf"), false, false},
        {"another type", CatalogRecord(8), column(8), CatalogRecord(9, 0, "Name", 2, 4), false,
         false},
        {"a longer record", CatalogRecord(8), column(8), CatalogRecord(9, 0, "Names"), false,
         false},
        {"a long-value tree before", CatalogRecord(8),
         CatalogRow(Dword(8), Bytes({4, 0}), 5, 40, "LV"), CatalogRecord(9), false, false},
        {"the owner NULL", CatalogRecord(8, 1), column(8), CatalogRecord(9, 1), false, false},
        {"no fixed column", CatalogRecord(8, 0, "Name", 0), column(8),
         CatalogRecord(9, 0, "Name", 0), false, false},
        {"a record too short", CatalogRecord(8), column(8), shortRecord, false, false},
        {"an owner decoded from elsewhere", CatalogRecord(8), column(7), CatalogRecord(9), false,
         false},
        {"records forgotten", CatalogRecord(8), column(8), CatalogRecord(9), true, false},
    };
    for (Case& c : cases) {
        // A fresh set of kept rows for each case, so no case sees the records of another.
        CCatalogColumns kept;
        // With no record before it, the first record can never be a repeat.
        EXPECT_FALSE(kept.AddRepeated(c.first.data(), c.first.size())) << c.what;
        kept.Add(*c.firstRow);
        // Forgetting the records keeps the rows but drops the remembered record bytes, so nothing
        // can be matched afterwards.
        if (c.forget) kept.ForgetRecords();
        const size_t before = kept.Count();
        EXPECT_EQ(kept.AddRepeated(c.second.data(), c.second.size()), c.repeated) << c.what;
        // A repeated record adds exactly one row; a record that is not repeated adds nothing here,
        // since it is left for decoding.
        EXPECT_EQ(kept.Count(), before + (c.repeated ? 1 : 0)) << c.what;
        if (c.repeated) {
            const CCatalogColumns::Range rows = kept.RowsOf(9);
            ASSERT_EQ(rows.Count(), 1u) << c.what;
            // The row of owner 9 is the very row of owner 8, shared instead of decoded again.
            EXPECT_EQ(rows.At(0), kept.RowsOf(8).At(0)) << c.what;
            EXPECT_EQ(kept.NameOf(rows.At(0)), u"C") << c.what;
        }
    }
}

}  // namespace
