// Small Exchange mailbox databases for the store's tests, written with the test writer: the
// "Mailbox" table, the folder tables and the item and body tables under the names the store
// looks for, in the older layout (revision 16 and below: one "Folders" table, one contents table
// per folder named by its id, one "Msg" table) and in the newer one (one folder, item-header and
// body table per mailbox, or a "FOLDERS" table and per-folder tables in a public store).
// Tables are named from literal names that a database gives its folders and mailboxes, never by
// the store's own naming code. An item table may derive from a template, the attachment tables
// of the older layout from templates of their own, and the catalog may list columns out of id
// order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/writer/ese_database_writer.h"
#include "tools/writer/exchange_database.h"

namespace exfixture {

using esewriter::Bytes;
using esewriter::ColumnDesign;
using esewriter::ColumnType;

// An id as stored: its eight bytes, most significant first, so that its hex text reads like the
// number (" 01 00 00 00 00 00 00 23").
inline Bytes IdBytes(uint64_t id) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(id >> (56 - 8 * i));
    return out;
}

inline std::u16string IdText(uint64_t id) {
    static const char16_t* digits = u"0123456789abcdef";
    std::u16string out;
    for (uint8_t b : IdBytes(id)) {
        out += u' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline Bytes Utf16(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

inline Bytes Le64(uint64_t v) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return out;
}

// An address-list value: a display name in its short header, then an address.
inline Bytes AddressList(const std::string& name, const std::string& address) {
    Bytes bytes = {0, 0, 0, 0, static_cast<uint8_t>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), address.begin(), address.end());
    bytes.push_back(0);
    return bytes;
}

struct Folder {
    std::string name;
    uint64_t id = 0;
    uint64_t parent = 0;  // a mailbox number for the top folders of a mailbox
    std::string containerClass = "IPF.Note";
    std::string url;
    // Its contents table in the older layout and its tables' suffix in a public store ("1-11"
    // for 01 00 00 00 00 00 00 11); empty: formed by the test writer's own rule.
    std::string table{};
    bool withoutName = false;  // a row that lacks its name column value
};

struct Item {
    uint64_t key = 0;  // the "N67b0" bytes, most significant first
    uint64_t folder = 0;
    std::string messageClass = "IPM.Note";
    std::string subject;
    std::string subjectSuffix;  // "Se1d", shown after the subject
    std::string from;           // empty: no "S42" value
    std::optional<uint64_t> t39;
    std::optional<uint64_t> t3007;
    bool deleted = false;
    bool attachments = false;
    std::vector<std::pair<std::string, uint64_t>> dates;  // e.g. {"T814e", filetime}
    // The body row: when set, a row in "Msg" (or the mailbox's body table) with this sender.
    std::optional<std::string> bodySender;
};

struct Mailbox {
    std::string name;
    uint64_t number = 0;
    std::vector<Folder> folders;
    bool withoutFolderTable = false;  // newer layout: its folder table is left out
    // Its tables' suffix in the newer layout ("1-1" in "Folders-1-1" for 01 00 00 00 00 00 00
    // 01); empty: formed by the test writer's own rule.
    std::string tableSuffix{};
};

// An attachment table of the older layout ("1-23", "1-24", "1-25", "1-26" or "1-A"), derived
// from `templateName` (a key of Database::attachmentTemplates) or, when that is empty, a plain
// table. `columns` are its own columns; a "Q" column is fixed (ids from 1), the others tagged
// (ids from 256).
struct AttachmentTable {
    std::string name;
    std::string templateName;
    std::vector<std::string> columns;
};

struct Database {
    uint32_t revision = 12;
    uint32_t pageSize = 8192;
    std::vector<Mailbox> mailboxes;     // empty: a public store
    std::vector<Folder> publicFolders;  // the folders of a public store
    std::vector<Item> items;
    bool withoutMailboxTable = false;
    bool withoutItemTables = false;
    uint32_t maxNodesPerLeaf = 0;  // to force deep item and body tables
    uint32_t maxNodesPerBranch = 0;
    // The item table of this name derives from the template "MsgTemplate" (ItemTemplate()).
    std::string derivedItemTable;
    // Attachment templates (name -> columns, named as AttachmentTable::columns) and tables.
    std::map<std::string, std::vector<std::string>> attachmentTemplates;
    std::vector<AttachmentTable> attachmentTables;
    // Further tables laid out as folder tables, by name.
    std::map<std::string, std::vector<Folder>> moreFolderTables;
    // The catalog lists every table's columns in reverse id order (their keys ascending), but
    // those of the newer layout's body tables, which the item load takes as listed.
    bool catalogOutOfIdOrder = false;
};

// Column ids: fixed 1..127, tagged from 256.
enum : uint32_t {
    kColKey = 1,     // N67b0
    kColFolder = 2,  // Q6748 of an item
    kColT39 = 3,
    kColT3007 = 4,
    kColAttach = 5,
    kColClass = 256,
    kColSubject = 257,
    kColSubject2 = 258,
    kColFrom = 259,
    kColDeleted = 260,
    kColSender = 261,  // N6776 of a body row
    kColFirstDate = 300,
};

inline const std::vector<std::string>& DateColumns() {
    static const std::vector<std::string> names = {
        "S3704", "T814e", "T10c3", "S4031", "S39ff", "N7005", "T809d", "T8040", "T803d", "T60",
        "T8032", "T814d", "T10c4", "N65e3", "Se04",  "N7004", "T809c", "T8041", "T803e", "T61"};
    return names;
}

inline esewriter::EseTableDesign MailboxTable(const Database& db) {
    esewriter::EseTableDesign t;
    t.name = "Mailbox";
    t.columns = {ColumnDesign(1, "Q6764", ColumnType::LongLong, 8),
                 ColumnDesign(256, "S3001", ColumnType::LongText, 0, 1200)};
    for (const Mailbox& m : db.mailboxes) {
        esewriter::EseRow row;
        row.Set(1, IdBytes(m.number)).Set(256, Utf16(m.name));
        t.rows.push_back(std::move(row));
    }
    return t;
}

inline esewriter::EseTableDesign FolderTable(const std::string& name, uint64_t mailboxNumber,
                                             const std::vector<Folder>& folders) {
    esewriter::EseTableDesign t;
    t.name = name;
    t.columns = {ColumnDesign(1, "Q6748", ColumnType::LongLong, 8),
                 ColumnDesign(2, "Q6749", ColumnType::LongLong, 8),
                 ColumnDesign(3, "Q6764", ColumnType::LongLong, 8),
                 ColumnDesign(256, "S3001", ColumnType::LongText, 0, 1200),
                 ColumnDesign(257, "S3613", ColumnType::LongText, 0, 1200),
                 ColumnDesign(258, "S6707", ColumnType::LongText, 0, 1200)};
    for (const Folder& f : folders) {
        esewriter::EseRow row;
        row.Set(1, IdBytes(f.id)).Set(2, IdBytes(f.parent)).Set(3, IdBytes(mailboxNumber));
        if (!f.withoutName) row.Set(256, Utf16(f.name));
        if (!f.containerClass.empty()) row.Set(257, Utf16(f.containerClass));
        if (!f.url.empty()) row.Set(258, Utf16(f.url));
        t.rows.push_back(std::move(row));
    }
    return t;
}

inline std::vector<esewriter::EseColumnDesign> ItemColumns() {
    std::vector<esewriter::EseColumnDesign> c = {
        ColumnDesign(kColKey, "N67b0", ColumnType::LongLong, 8),
        ColumnDesign(kColFolder, "Q6748", ColumnType::LongLong, 8),
        ColumnDesign(kColT39, "T39", ColumnType::LongLong, 8),
        ColumnDesign(kColT3007, "T3007", ColumnType::LongLong, 8),
        ColumnDesign(kColAttach, "Be1b", ColumnType::Bit, 1),
        ColumnDesign(kColClass, "S1a", ColumnType::LongText, 0, 1200),
        ColumnDesign(kColSubject, "S3d", ColumnType::LongText, 0, 1200),
        ColumnDesign(kColSubject2, "Se1d", ColumnType::LongText, 0, 1200),
        ColumnDesign(kColFrom, "S42", ColumnType::LongText, 0, 1200),
        ColumnDesign(kColDeleted, "T668f", ColumnType::LongBinary),
        ColumnDesign(kColSender, "N6776", ColumnType::LongBinary)};
    for (size_t i = 0; i < DateColumns().size(); ++i)
        c.push_back(ColumnDesign(kColFirstDate + static_cast<uint32_t>(i), DateColumns()[i],
                                 ColumnType::LongBinary));
    return c;
}

// The template of a derived item table: the item columns but "Se1d" and "S42", which the
// derived table adds as its own tagged columns. Their ids restart at 256 and so repeat those of
// the template's "S1a" and "S3d".
constexpr char kItemTemplate[] = "MsgTemplate";
enum : uint32_t { kOwnSubject2 = 256, kOwnFrom = 257 };

inline esewriter::EseTableDesign ItemTemplate() {
    esewriter::EseTableDesign t;
    t.name = kItemTemplate;
    t.isTemplate = true;
    for (const esewriter::EseColumnDesign& c : ItemColumns())
        if (c.id != kColSubject2 && c.id != kColFrom) t.columns.push_back(c);
    return t;
}

// Makes the item table `t` derive from ItemTemplate(): its rows address the template's columns
// as such and the two columns of its own by their own ids.
inline void DeriveItemTable(esewriter::EseTableDesign& t) {
    t.templateTable = kItemTemplate;
    t.columns = {ColumnDesign(kOwnSubject2, "Se1d", ColumnType::LongText, 0, 1200),
                 ColumnDesign(kOwnFrom, "S42", ColumnType::LongText, 0, 1200)};
    for (esewriter::EseRow& row : t.rows) {
        std::map<uint32_t, esewriter::EseCell> cells;
        for (auto& [id, cell] : row.cells) {
            const uint32_t to = id == kColSubject2 ? kOwnSubject2
                                : id == kColFrom   ? kOwnFrom
                                                   : esewriter::TemplateColumn(id);
            cells[to] = std::move(cell);
        }
        row.cells = std::move(cells);
    }
}

// Item rows are keyed by their "N67b0" bytes, so that a keyed walk finds them.
inline esewriter::EseRow ItemRow(const Item& item) {
    esewriter::EseRow row;
    Bytes key = {0x7F};
    const Bytes keyBytes = IdBytes(item.key);
    key.insert(key.end(), keyBytes.begin(), keyBytes.end());
    row.key = key;
    row.Set(kColKey, keyBytes).Set(kColFolder, IdBytes(item.folder));
    row.Set(kColClass, Utf16(item.messageClass));
    if (!item.subject.empty()) row.Set(kColSubject, Utf16(item.subject));
    if (!item.subjectSuffix.empty()) row.Set(kColSubject2, Utf16(item.subjectSuffix));
    if (!item.from.empty()) row.Set(kColFrom, Utf16(item.from));
    if (item.t39) row.Set(kColT39, Le64(*item.t39));
    if (item.t3007) row.Set(kColT3007, Le64(*item.t3007));
    if (item.attachments) row.Set(kColAttach, {1});
    row.Set(kColDeleted, item.deleted ? Bytes{0x00, 0xc8, 0x01} : Bytes{0x00, 0x08});
    for (const auto& [name, value] : item.dates) {
        for (size_t i = 0; i < DateColumns().size(); ++i)
            if (DateColumns()[i] == name)
                row.Set(kColFirstDate + static_cast<uint32_t>(i), Le64(value));
    }
    return row;
}

inline esewriter::EseRow BodyRow(const Item& item) {
    esewriter::EseRow row = ItemRow(item);
    row.cells.erase(kColFrom);
    if (item.bodySender) row.Set(kColSender, AddressList(*item.bodySender, ""));
    return row;
}

inline esewriter::EseTableDesign ItemTable(const Database& db, const std::string& name,
                                           const std::vector<const Item*>& items, bool body) {
    esewriter::EseTableDesign t;
    t.name = name;
    t.columns = ItemColumns();
    t.maxNodesPerLeaf = db.maxNodesPerLeaf;
    t.maxNodesPerBranch = db.maxNodesPerBranch;
    for (const Item* item : items) {
        if (body && !item->bodySender) continue;
        t.rows.push_back(body ? BodyRow(*item) : ItemRow(*item));
    }
    // The writer stores rows in key order.
    return t;
}

inline std::string FolderTableName(const Folder& f) {
    return f.table.empty() ? esewriter::FolderIdTableName(IdBytes(f.id)) : f.table;
}

inline std::string MailboxTableSuffix(const Mailbox& m) {
    return m.tableSuffix.empty() ? esewriter::MailboxNumberTableName(IdBytes(m.number))
                                 : m.tableSuffix;
}

// A column of an attachment table by its name: "Q" columns fixed, the others tagged.
inline std::vector<esewriter::EseColumnDesign> AttachmentColumns(
    const std::vector<std::string>& names) {
    std::vector<esewriter::EseColumnDesign> columns;
    uint32_t fixed = 1;
    uint32_t tagged = 256;
    for (const std::string& name : names) {
        if (name[0] == 'Q') {
            columns.push_back(ColumnDesign(fixed++, name, ColumnType::LongLong, 8));
        } else {
            columns.push_back(ColumnDesign(tagged++, name, ColumnType::LongBinary));
        }
    }
    return columns;
}

inline void AddAttachmentTables(const Database& db, esewriter::EseDatabaseDesign& design) {
    for (const auto& [name, columns] : db.attachmentTemplates) {
        esewriter::EseTableDesign t;
        t.name = name;
        t.isTemplate = true;
        t.columns = AttachmentColumns(columns);
        design.tables.push_back(std::move(t));
    }
    for (const AttachmentTable& a : db.attachmentTables) {
        esewriter::EseTableDesign t;
        t.name = a.name;
        t.templateTable = a.templateName;
        t.columns = AttachmentColumns(a.columns);
        design.tables.push_back(std::move(t));
    }
}

inline esewriter::EseDatabaseDesign OrderCatalog(const Database& db,
                                                 esewriter::EseDatabaseDesign design) {
    if (!db.catalogOutOfIdOrder) return design;
    for (esewriter::EseTableDesign& t : design.tables) {
        if (t.name.starts_with("Body-")) continue;
        std::sort(t.columns.begin(), t.columns.end(),
                  [](const auto& a, const auto& b) { return a.id > b.id; });
        t.catalogInDesignOrder = true;
    }
    return design;
}

inline esewriter::EseDatabaseDesign Design(const Database& db) {
    esewriter::EseDatabaseDesign design;
    design.pageSize = db.pageSize;
    design.formatRevision = db.revision;
    if (!db.withoutMailboxTable && !db.mailboxes.empty()) design.tables.push_back(MailboxTable(db));
    auto itemsOf = [&](auto pred) {
        std::vector<const Item*> out;
        for (const Item& item : db.items)
            if (pred(item)) out.push_back(&item);
        return out;
    };
    const bool older = db.revision <= 16;
    const bool isPublic = db.mailboxes.empty();

    // Folder tables.
    std::vector<Folder> allFolders;
    if (older) {
        esewriter::EseTableDesign folders;
        if (isPublic) {
            folders = FolderTable("Folders", 0, db.publicFolders);
            allFolders = db.publicFolders;
        } else {
            folders = FolderTable("Folders", 0, {});
            for (const Mailbox& m : db.mailboxes) {
                esewriter::EseTableDesign one = FolderTable("x", m.number, m.folders);
                for (auto& row : one.rows) folders.rows.push_back(std::move(row));
                allFolders.insert(allFolders.end(), m.folders.begin(), m.folders.end());
            }
        }
        design.tables.push_back(std::move(folders));
    } else if (isPublic) {
        design.tables.push_back(FolderTable("Folders", 0, db.publicFolders));
        allFolders = db.publicFolders;
    } else {
        for (const Mailbox& m : db.mailboxes) {
            if (m.withoutFolderTable) continue;
            design.tables.push_back(
                FolderTable("Folders-" + MailboxTableSuffix(m), m.number, m.folders));
        }
    }
    for (const auto& [name, folders] : db.moreFolderTables)
        design.tables.push_back(FolderTable(name, 0, folders));
    if (db.withoutItemTables) return OrderCatalog(db, std::move(design));

    // Item and body tables.
    if (older) {
        for (const Folder& f : allFolders) {
            auto items = itemsOf([&](const Item& i) { return i.folder == f.id; });
            design.tables.push_back(ItemTable(db, FolderTableName(f), items, false));
        }
        design.tables.push_back(
            ItemTable(db, "Msg", itemsOf([](const Item&) { return true; }), true));
        AddAttachmentTables(db, design);
    } else if (isPublic) {
        for (const Folder& f : allFolders) {
            auto items = itemsOf([&](const Item& i) { return i.folder == f.id; });
            const std::string suffix = FolderTableName(f);
            design.tables.push_back(ItemTable(db, "MsgHeader-" + suffix, items, false));
            design.tables.push_back(ItemTable(db, "Body-" + suffix, items, true));
        }
    } else {
        for (const Mailbox& m : db.mailboxes) {
            auto items = itemsOf([&](const Item& i) {
                for (const Folder& f : m.folders)
                    if (f.id == i.folder) return true;
                return false;
            });
            const std::string suffix = MailboxTableSuffix(m);
            design.tables.push_back(ItemTable(db, "MsgHeader-" + suffix, items, false));
            design.tables.push_back(ItemTable(db, "Body-" + suffix, items, true));
        }
    }
    for (esewriter::EseTableDesign& t : design.tables) {
        if (t.name != db.derivedItemTable) continue;
        DeriveItemTable(t);
        design.tables.push_back(ItemTemplate());
        break;
    }
    return OrderCatalog(db, std::move(design));
}

}  // namespace exfixture
