/*
 * Turns a JSON description of Exchange mailboxes and public folders into an ESE database design
 * and writes it, optionally with a streaming file beside it. ExchangeDescriptionFromJson parses
 * and checks the description, with FolderFromJson and ExchangeValueFromJson handling folders,
 * items and values. BuildExchangeDesign then maps it to tables: mailbox, folders, contents
 * ("MsgHeader"), body and attachment tables. The layout depends on the format revision: one shared
 * set of tables up to revision 16, per-mailbox tables above it. Rows for items given one by one
 * are built up front, and rows for generated items come lazily through each table's rowSource.
 * PlaceStmContent decides where each item's MIME content sits in the streaming file; both the body
 * table's extent lists and WriteExchangeDatabase depend on it.
 */
#include "tools/writer/exchange_database.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>

#include "tools/writer/byte_order.h"
#include "tools/writer/ese_checksum.h"
#include "tools/writer/ese_database_writer.h"
#include "tools/writer/lzfu_encoder.h"

namespace esewriter {

namespace {

// A "repeat" value longer than this (what automatic storage keeps in the record) is generated.
constexpr int64_t kGeneratedFrom = 1023;

// Every description error goes through here, so callers see one std::runtime_error type with a
// common prefix; being [[noreturn]], it also ends value-returning functions without a return.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("exchange description: " + what);
}

// Two lowercase hexadecimal digits per byte, in byte order; for example {0x01, 0xAB} gives "01ab".
// The table-name helpers below rely on this lowercase form.
std::string HexDigits(const Bytes& id) {
    std::string s;
    char buf[3];
    for (uint8_t b : id) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        s += buf;
    }
    return s;
}

// UTF-8 to UTF-16LE bytes.
Bytes Utf16(const std::string& s) {
    // Decodes one, two, three or four byte UTF-8 sequences by their lead byte and writes each code
    // point as one 16-bit little-endian unit, or as a surrogate pair above U+FFFF.
    Bytes out;
    auto unit = [&](uint32_t u) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (size_t i = 0; i < s.size();) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size() + 0) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        i += n;
        // Surrogate example: U+1F600 minus 0x10000 is 0xF600, so the high unit is 0xD800 + 0x3D =
        // 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// Spaces are dropped first, so "01 00 00 00 00 00 00 23" is accepted; exactly 16 digits are
// required, giving 8 bytes in the order written.
Bytes ParseId(const JsonValue& v, const std::string& what) {
    std::string text = v.AsString(what);
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    if (digits.size() != 16) Fail(what + " must hold 16 hexadecimal digits: " + text);
    Bytes out;
    for (size_t i = 0; i < 16; i += 2) {
        char* end = nullptr;
        std::string pair = digits.substr(i, 2);
        unsigned long b = std::strtoul(pair.c_str(), &end, 16);
        if (*end) Fail(what + " is not hexadecimal: " + text);
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

// A number is taken as a raw FILETIME value, and a string as an ISO date converted by
// FileTimeFromIso.
int64_t ParseDate(const JsonValue& v, const std::string& what) {
    if (v.IsNumber()) return v.AsInt(what);
    return FileTimeFromIso(v.AsString(what));
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080; 4*146097 + 135080
    // - 719468 = 0. Shifting the year to start in March puts the leap day at the end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Text columns pass 1200, the Windows code page number of UTF-16LE, which matches the bytes Utf16
// produces; long text and long binary columns are marked compressed only from revision 17 on.
EseColumnDesign Column(uint32_t id, const std::string& name, ColumnType type, uint32_t size,
                       uint32_t revision) {
    const bool text = type == ColumnType::LongText || type == ColumnType::Text;
    const bool compressed =
        revision >= 17 && (type == ColumnType::LongText || type == ColumnType::LongBinary);
    return ColumnDesign(id, name, type, size, text ? 1200 : 0, compressed ? kColumnCompressed : 0);
}

// Shorthands for the four column kinds used here: 8-byte ids as fixed Binary, dates as fixed
// 8-byte Currency holding a little-endian FILETIME, and text and binary as tagged long columns.
EseColumnDesign Id8(uint32_t id, const std::string& name, uint32_t revision) {
    return Column(id, name, ColumnType::Binary, 8, revision);
}
EseColumnDesign Date(uint32_t id, const std::string& name, uint32_t revision) {
    return Column(id, name, ColumnType::Currency, 8, revision);
}
EseColumnDesign Str(uint32_t id, const std::string& name, uint32_t revision) {
    return Column(id, name, ColumnType::LongText, 0, revision);
}
EseColumnDesign Bin(uint32_t id, const std::string& name, uint32_t revision) {
    return Column(id, name, ColumnType::LongBinary, 0, revision);
}

// Date columns of a contents table, after N67b0 (1), Q6748 (2) and Be1b (3).
const std::vector<std::string>& ContentsDateColumns() {
    // Twenty-three names; ContentsTable gives them the fixed column ids 4 to 26 in this order, so
    // reordering them changes every contents table's layout.
    static const std::vector<std::string> names{
        "T39",   "T3007", "T668f", "S3704", "T814e", "T10c3", "S4031", "S39ff",
        "N7005", "T809d", "T8040", "T803d", "T60",   "T8032", "T814d", "T10c4",
        "N65e3", "Se04",  "N7004", "T809c", "T8041", "T803e", "T61"};
    return names;
}

// One row per mailbox, with its 8-byte number in column 1 and its name as UTF-16 in column 256.
EseTableDesign MailboxTable(const ExchangeDescription& d) {
    EseTableDesign t;
    t.name = "Mailbox";
    t.columns = {Id8(1, "Q6764", d.formatRevision), Str(256, "S3001", d.formatRevision)};
    for (const auto& m : d.mailboxes) {
        EseRow r;
        r.Set(1, m.number).Set(256, Utf16(m.name));
        t.rows.push_back(std::move(r));
    }
    return t;
}

// Every row gets the same `number` in column 3; callers that need a different number per folder
// call this once per folder and take the single row it returns.
EseTableDesign FoldersTable(const std::string& name, const std::vector<ExchangeFolder>& folders,
                            const Bytes& number, const ExchangeDescription& d) {
    const uint32_t rev = d.formatRevision;
    EseTableDesign t;
    t.name = name;
    t.columns = {Id8(1, "Q6748", rev),   Id8(2, "Q6749", rev),   Id8(3, "Q6764", rev),
                 Str(256, "S3001", rev), Str(257, "S3613", rev), Str(258, "S6707", rev)};
    for (const auto& f : folders) {
        EseRow r;
        r.Set(1, f.id).Set(2, f.parent).Set(3, number).Set(256, Utf16(f.name));
        // Empty class or URL texts leave the tagged column absent rather than storing an empty
        // value.
        if (!f.containerClass.empty()) r.Set(257, Utf16(f.containerClass));
        if (!f.urlName.empty()) r.Set(258, Utf16(f.urlName));
        t.rows.push_back(std::move(r));
    }
    t.maxNodesPerLeaf = d.maxNodesPerLeaf;
    t.maxNodesPerBranch = d.maxNodesPerBranch;
    return t;
}

// Maps the description's storage words onto the writer's enum; any other text fails.
LongValueStorage StorageFromText(const std::string& text) {
    if (text == "auto") return LongValueStorage::Automatic;
    if (text == "inline") return LongValueStorage::Intrinsic;
    if (text == "separated") return LongValueStorage::Separated;
    Fail("storage must be auto, inline or separated: " + text);
}

// Maps the compression words; "default" leaves the choice to the column's own setting.
ValueCompression CompressionFromText(const std::string& text) {
    if (text == "default") return ValueCompression::ColumnDefault;
    if (text == "none") return ValueCompression::None;
    if (text == "7bit") return ValueCompression::SevenBitAscii;
    if (text == "7bitUnicode") return ValueCompression::SevenBitUnicode;
    if (text == "xpress") return ValueCompression::Xpress;
    Fail("compression must be default, none, 7bit, 7bitUnicode or xpress: " + text);
}

// Like ParseId but of any even length, so an empty or all-space text gives empty bytes; for
// example "0a ff" gives {0x0a, 0xff}.
Bytes HexBytes(const std::string& name, const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    if (digits.size() % 2) Fail(name + " needs an even number of hexadecimal digits");
    Bytes out;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        std::string pair = digits.substr(i, 2);
        unsigned long b = std::strtoul(pair.c_str(), &end, 16);
        if (*end) Fail(name + " is not hexadecimal");
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

// Further columns that items name ("columns", "bodyColumns"): S text (tagged), T date (fixed
// Currency), Q 8-byte id (fixed Binary), anything else binary given as hexadecimal digits
// (tagged long binary); or a value object (ExchangeValueFromJson).
Bytes ExtraValue(const std::string& name, const JsonValue& v) {
    // A date value (T...) may be either a number or an ISO string; either way it is stored as 8
    // little-endian bytes.
    if (v.IsObject()) return ValueBytes(ExchangeValueFromJson(name, v));
    switch (name.empty() ? ' ' : name[0]) {
        case 'S':
            return Utf16(v.AsString(name));
        case 'T':
            return Le64(static_cast<uint64_t>(ParseDate(v, name)));
        case 'Q':
            return ParseId(v, name);
        default:
            return HexBytes(name, v.AsString(name));
    }
}

// Creates the cell if the row lacks it and overwrites all of its settings, so a later SetValue on
// the same column replaces an earlier one entirely.
void SetValue(EseRow& row, uint32_t column, const ExchangeValue& value) {
    EseCell& cell = row.cells[column];
    cell.bytes = value.bytes;
    cell.generated = value.generated;
    cell.storage = value.storage;
    cell.compression = value.compression;
    cell.shareName = value.shareName;
}

using ExtraMember = std::map<std::string, JsonValue> ExchangeItem::*;

// Adds the further columns named by the items of `folders` to `t`; returns name -> column id.
// A column of `t` named in `otherRowsOnly` is written by other rows of the table than the items'
// own (the attachment rows of a body table), so an item may name it for its own row.
std::map<std::string, uint32_t> AddExtraColumns(
    const std::vector<const ExchangeFolder*>& folders, ExtraMember member, EseTableDesign& t,
    uint32_t rev, const std::map<std::string, uint32_t>& otherRowsOnly = {}) {
    // New fixed columns continue after the highest id below 128 and new tagged ones after the
    // highest id from 256; in a contents table that is 27 and 260.
    std::map<std::string, uint32_t> ids;
    uint32_t nextFixed = 1;
    uint32_t nextTagged = 256;
    for (const auto& c : t.columns) {
        if (c.id < 128) nextFixed = std::max(nextFixed, c.id + 1);
        if (c.id >= 256) nextTagged = std::max(nextTagged, c.id + 1);
    }
    for (const ExchangeFolder* f : folders) {
        for (const auto& item : f->items) {
            for (const auto& [name, value] : item.*member) {
                // The first item that names a column decides its id and type; later items naming
                // it reuse that entry.
                if (ids.count(name)) continue;
                bool overrides = false;
                // A name already in the table may be given only if it is one of the listed
                // builder-made columns or a column written by other rows; the id of the existing
                // column is then reused.
                for (const auto& c : t.columns) {
                    if (c.name != name) continue;
                    // Values the builder makes from other members may be given raw instead.
                    if (name != "N67b3" && name != "N67b4" && name != "F6659" && name != "N67b5" &&
                        name != "N6776" && !otherRowsOnly.count(name))
                        Fail(name + " is written from its own member");
                    ids[name] = c.id;
                    overrides = true;
                }
                if (overrides) continue;
                // The first letter decides the type: T and Q become fixed columns, S becomes
                // tagged text, and anything else (such as "MS..." or "N...") becomes tagged long
                // binary. Names are never empty, since FolderFromJson refuses empty ones.
                if (name[0] == 'T' || name[0] == 'Q') {
                    if (nextFixed > 127) Fail("too many fixed columns in " + t.name);
                    ids[name] = nextFixed;
                    t.columns.push_back(name[0] == 'T' ? Date(nextFixed, name, rev)
                                                       : Id8(nextFixed, name, rev));
                    ++nextFixed;
                } else {
                    ids[name] = nextTagged;
                    t.columns.push_back(name[0] == 'S' ? Str(nextTagged, name, rev)
                                                       : Bin(nextTagged, name, rev));
                    ++nextTagged;
                }
            }
        }
    }
    return ids;
}

// A row source over the generated items of `folders`: `make` fills a row for an item, or
// returns false to leave the item out.
using MakeRow = std::function<bool(const ExchangeFolder&, const ExchangeItem&, EseRow&)>;

// Generated items are made one at a time, when the writer asks for the next row, so large
// "generate" counts never sit in memory together.
std::function<bool(EseRow&)> GeneratedRows(const std::vector<const ExchangeFolder*>& folders,
                                           MakeRow make) {
    struct State {
        std::vector<const ExchangeFolder*> folders;
        size_t folder = 0;
        int64_t index = 0;
    };
    // The cursor lives in shared state so that copies of the returned function advance the same
    // walk. It holds folder pointers, so the description must outlive the design's row sources.
    auto state = std::make_shared<State>();
    state->folders = folders;
    return [state, make](EseRow& out) {
        while (state->folder < state->folders.size()) {
            const ExchangeFolder& f = *state->folders[state->folder];
            // Folders with a zero count are skipped; when `make` refuses an item, the loop moves
            // on to the next one instead of ending.
            if (state->index >= f.generated.count) {
                ++state->folder;
                state->index = 0;
                continue;
            }
            ExchangeItem item = GeneratedItem(f.generated, state->index++);
            if (make(f, item, out)) return true;
        }
        return false;
    };
}

// Columns are key, folder id and an attachment flag, 23 fixed date columns, four tagged texts,
// then any extra columns the items name; rows are keyed by the item key in column 1.
EseTableDesign ContentsTable(const std::string& name,
                             const std::vector<const ExchangeFolder*>& folders,
                             const ExchangeDescription& d) {
    const uint32_t rev = d.formatRevision;
    EseTableDesign t;
    t.name = name;
    t.columns = {Id8(1, "N67b0", rev), Id8(2, "Q6748", rev),
                 Column(3, "Be1b", ColumnType::Bit, 1, rev)};
    std::map<std::string, uint32_t> dateIds;
    uint32_t id = 4;
    for (const auto& n : ContentsDateColumns()) {
        dateIds[n] = id;
        t.columns.push_back(Date(id++, n, rev));
    }
    t.columns.push_back(Str(256, "S1a", rev));
    t.columns.push_back(Str(257, "S3d", rev));
    t.columns.push_back(Str(258, "Se1d", rev));
    t.columns.push_back(Str(259, "S42", rev));
    const std::map<std::string, uint32_t> extra =
        AddExtraColumns(folders, &ExchangeItem::columns, t, rev);
    t.keyColumn = 1;
    t.maxNodesPerLeaf = d.maxNodesPerLeaf;
    t.maxNodesPerBranch = d.maxNodesPerBranch;
    // Builds one row from an item. It serves both the explicit items and the generated ones, so
    // both kinds share the same column mapping.
    auto row = [dateIds, extra](const ExchangeFolder& f, const ExchangeItem& item) {
        EseRow r;
        r.Set(1, item.key).Set(2, f.id);
        if (item.hasAttachments) r.Set(3, {1});
        auto date = [&](const std::string& column, int64_t value) {
            auto it = dateIds.find(column);
            if (it == dateIds.end()) Fail("unknown date column " + column);
            r.Set(it->second, Le64(static_cast<uint64_t>(value)));
        };
        if (item.date) date("T39", *item.date);
        if (item.created) date("T3007", *item.created);
        // A deletion time in 2008: its two high bytes are 01 c8.
        if (item.deleted) date("T668f", 0x01C8A1B2C3D4E5F6LL);
        // Named date columns must be among the 23 fixed date columns; other names fail through
        // `date`.
        for (const auto& [column, value] : item.dateColumns) date(column, value);
        if (!item.messageClass.empty()) r.Set(256, Utf16(item.messageClass));
        if (!item.subjectPrefix.empty()) r.Set(257, Utf16(item.subjectPrefix));
        if (!item.subject.empty()) r.Set(258, Utf16(item.subject));
        if (item.from) r.Set(259, Utf16(*item.from));
        for (const auto& [name, value] : item.columns)
            SetValue(r, extra.at(name), ExchangeValueFromJson(name, value, item.baseFolder));
        return r;
    };
    // Explicit items become rows right away, while generated items are left to rowSource.
    for (const ExchangeFolder* f : folders)
        for (const auto& item : f->items) t.rows.push_back(row(*f, item));
    t.rowSource = GeneratedRows(
        folders, [row](const ExchangeFolder& f, const ExchangeItem& item, EseRow& out) {
            out = row(f, item);
            return true;
        });
    return t;
}

// Four zero bytes, then a one-byte name length, the name and a zero byte, then the address and a
// zero byte. For name "Ann" and address "a@b" that is 13 bytes. Names longer than 255 bytes wrap
// in the length byte.
Bytes AddressList(const std::string& name, const std::string& address) {
    Bytes v{0, 0, 0, 0, static_cast<uint8_t>(name.size())};
    v.insert(v.end(), name.begin(), name.end());
    v.push_back(0);
    v.insert(v.end(), address.begin(), address.end());
    v.push_back(0);
    return v;
}

// The MIME content of the items in the streaming file: after its two header pages, item after
// item in description order; per item its pieces as (offset, length) in content order.
constexpr uint64_t kStmContentStart = 8192;
using StmPlacements = std::map<const ExchangeItem*, std::vector<std::pair<uint64_t, uint64_t>>>;

// One cursor runs over all items, mailboxes first and then public folders, so each item's pieces
// follow those of the item before. Results are keyed by item address, so they only fit the
// description object they were built from.
StmPlacements PlaceStmContent(const ExchangeDescription& d) {
    StmPlacements placed;
    uint64_t cursor = kStmContentStart;
    auto place = [&](const ExchangeItem& item) {
        if (item.mimeContent.empty()) return;
        const uint64_t total = item.mimeContent.size();
        // Piece length rounds up, so fewer pieces than asked may come out. For 10 bytes and 3
        // extents the pieces are 4, 4 and 2; with 6 extents they are five pieces of 2. Empty
        // content returns early, so `count` is never zero here.
        const uint64_t count = std::min<uint64_t>(item.mimeExtents, total);
        const uint64_t piece = (total + count - 1) / count;
        std::vector<std::pair<uint64_t, uint64_t>> extents;
        for (uint64_t start = 0; start < total; start += piece)
            extents.push_back({0, std::min(piece, total - start)});
        // With reverse order the last piece of content gets the lowest offset. For pieces 4, 4, 2
        // at cursor 8192 with no gap, offsets are 8198, 8194 and 8192 in content order.
        auto at = [&](size_t k) -> std::pair<uint64_t, uint64_t>& {
            return item.mimeReverse ? extents[extents.size() - 1 - k] : extents[k];
        };
        for (size_t k = 0; k < extents.size(); ++k) {
            at(k).first = cursor;
            cursor += at(k).second;
            // The gap lies only between pieces of one item, not after its last piece.
            if (k + 1 < extents.size()) cursor += item.mimeGap;
        }
        placed[&item] = std::move(extents);
    };
    for (const auto& m : d.mailboxes)
        for (const auto& f : m.folders)
            for (const auto& item : f.items) place(item);
    for (const auto& f : d.publicFolders)
        for (const auto& item : f.items) place(item);
    return placed;
}

// The extent list of F6659: total and count, then per extent its length and offset (24 bytes
// each, the third 8 bytes unused).
Bytes ExtentList(uint64_t total, const std::vector<std::pair<uint64_t, uint64_t>>& extents) {
    // A 24-byte head followed by 24 bytes per extent; three extents make 96 bytes.
    Bytes out;
    auto add = [&](uint64_t v) {
        const Bytes b = Le64(v);
        out.insert(out.end(), b.begin(), b.end());
    };
    add(total);
    add(extents.size());
    add(0);
    for (const auto& [offset, length] : extents) {
        add(length);
        add(offset);
        add(0);
    }
    return out;
}

// The attachment key list of an item's body row: 12 bytes per attachment, its key first.
Bytes AttachmentKeyList(const ExchangeItem& item) {
    // Each entry is the 8-byte key followed by four zero bytes.
    Bytes list;
    for (const auto& a : item.attachmentRows) {
        list.insert(list.end(), a.key.begin(), a.key.end());
        list.insert(list.end(), 4, 0);
    }
    return list;
}

// Attachment columns are text when named with S and long binary otherwise, so N3701 is binary.
EseColumnDesign AttachmentColumn(uint32_t id, const std::string& name, uint32_t rev) {
    return name[0] == 'S' ? Str(id, name, rev) : Bin(id, name, rev);
}

// An attachment's columns into a row: `id` gives the column id of a name.
void SetAttachmentColumns(const ExchangeAttachment& a, const std::map<std::string, uint32_t>& ids,
                          EseRow& r) {
    // Every member name must have a column id in `ids`; AttachmentFromJson only admits names from
    // AttachmentColumnNames, and both callers fill `ids` from that list.
    for (const auto& [name, value] : a.columns) {
        auto it = ids.find(name);
        if (it == ids.end()) Fail("attachment column " + name + " is not written");
        SetValue(r, it->second, value);
    }
}

// Columns 1, 2 and 256 to 261 come from the item's own members; from revision 17 on, fixed column
// 3 and tagged columns 262 to 271 for attachments are added, so extra body columns start at 272.
EseTableDesign BodyTable(const std::string& name, const std::vector<const ExchangeFolder*>& folders,
                         const ExchangeDescription& d, const StmPlacements& stm) {
    const uint32_t rev = d.formatRevision;
    EseTableDesign t;
    t.name = name;
    t.columns = {Id8(1, "N67b0", rev),   Date(2, "T39", rev),    Str(256, "S1000", rev),
                 Bin(257, "N67b5", rev), Bin(258, "N6776", rev), Bin(259, "N67b3", rev),
                 Bin(260, "N67b4", rev), Bin(261, "F6659", rev)};
    // From revision 17 on, attachments are rows of the body table, keyed by N67b0 as well.
    std::map<std::string, uint32_t> attachmentIds;
    if (rev >= 17) {
        t.columns.push_back(Id8(3, "N65f9", rev));
        uint32_t id = 262;
        for (const auto& column : AttachmentColumnNames()) {
            attachmentIds[column] = id;
            t.columns.push_back(AttachmentColumn(id++, column, rev));
        }
    }
    const std::map<std::string, uint32_t> extra =
        AddExtraColumns(folders, &ExchangeItem::bodyColumns, t, rev, attachmentIds);
    t.keyColumn = 1;
    t.maxNodesPerLeaf = d.maxNodesPerLeaf;
    t.maxNodesPerBranch = d.maxNodesPerBranch;
    // Returns false when the item asks for no body row, which drops it from both the explicit rows
    // and the generated rows.
    auto row = [extra, stm](const ExchangeItem& item, EseRow& r) {
        if (!item.bodyRow) return false;
        r.Set(1, item.key);
        if (item.date) r.Set(2, Le64(static_cast<uint64_t>(*item.date)));
        if (!item.body.empty()) r.Set(256, Utf16(item.body));
        if (!item.senderName.empty() || !item.senderAddress.empty()) {
            r.Set(257, AddressList(item.senderName, item.senderAddress));
        }
        // A raw N67b3 among the body columns takes the place of the built key list, so the list is
        // only built when no such value is given.
        if (!item.attachmentRows.empty() && !item.bodyColumns.count("N67b3")) {
            SetValue(r, 259,
                     ExchangeValue{AttachmentKeyList(item), item.keyListStorage, {}, {}, {}});
        }
        if (item.recipients) SetValue(r, 260, *item.recipients);
        // Only items with MIME content have a placement, so F6659 stays absent for the others; the
        // length written is the whole content, not a single piece.
        if (auto placed = stm.find(&item); placed != stm.end())
            r.Set(261, ExtentList(item.mimeContent.size(), placed->second));
        for (const auto& [name, value] : item.bodyColumns)
            SetValue(r, extra.at(name), ExchangeValueFromJson(name, value, item.baseFolder));
        return true;
    };
    // An attachment row carries its key both in the key column and in N65f9, so it sorts among
    // item rows by that key.
    auto attachmentRow = [attachmentIds](const ExchangeAttachment& a) {
        EseRow r;
        r.Set(1, a.key).Set(3, a.key);
        SetAttachmentColumns(a, attachmentIds, r);
        return r;
    };
    for (const ExchangeFolder* f : folders) {
        for (const auto& item : f->items) {
            EseRow r;
            if (row(item, r)) t.rows.push_back(std::move(r));
            // Attachment rows are added even for an item without a body row. Generated items have
            // no attachments, so rowSource needs none.
            if (rev >= 17)
                for (const auto& a : item.attachmentRows) t.rows.push_back(attachmentRow(a));
        }
    }
    t.rowSource = GeneratedRows(folders, [row](const ExchangeFolder&, const ExchangeItem& item,
                                               EseRow& out) { return row(item, out); });
    return t;
}

// The attachment tables of the older layout, derived from one template, keyed by Q3f88; each
// holds the attachments of the items that name it.
void AddAttachmentTables(EseDatabaseDesign& design, const std::vector<const ExchangeFolder*>& all,
                         uint32_t rev) {
    // The template's tagged columns are named through TemplateColumn, and derived rows use the
    // same mapping, including for key column 1 and column 3.
    EseTableDesign templ;
    templ.name = "AttachTemplate";
    templ.isTemplate = true;
    templ.columns = {Id8(1, "Q3f88", rev), Id8(2, "Q674a", rev), Id8(3, "N67b0", rev)};
    std::map<std::string, uint32_t> ids;
    uint32_t id = 256;
    for (const auto& column : AttachmentColumnNames()) {
        ids[column] = TemplateColumn(id);
        templ.columns.push_back(AttachmentColumn(id++, column, rev));
    }
    // The template goes into the design ahead of the five tables that name it.
    design.tables.push_back(templ);
    // Each of the five tables is added even when no attachment names it, and then holds no rows.
    for (const char* name : {"1-23", "1-24", "1-25", "1-26", "1-A"}) {
        EseTableDesign t;
        t.name = name;
        t.templateTable = "AttachTemplate";
        t.keyColumn = 1;
        for (const ExchangeFolder* f : all) {
            for (const auto& item : f->items) {
                for (const auto& a : item.attachmentRows) {
                    if (a.table != name) continue;
                    EseRow r;
                    r.Set(TemplateColumn(1), a.key).Set(TemplateColumn(3), a.key);
                    SetAttachmentColumns(a, ids, r);
                    t.rows.push_back(std::move(r));
                }
            }
        }
        design.tables.push_back(std::move(t));
    }
}

// The default key of an item's n-th attachment: the item key's low six bytes behind two bytes
// that no item key of a description uses (0x40 and above, and never 0x7f in the second byte).
Bytes DefaultAttachmentKey(const Bytes& itemKey, size_t n) {
    // Attachment 0 gets 40 00 in front of the item key's last six bytes, and attachment 123 gets
    // 41 17. A key shorter than 8 bytes is padded with zeros first.
    Bytes key = itemKey;
    key.resize(8);
    key[0] = static_cast<uint8_t>(0x40 + n / 100);
    key[1] = static_cast<uint8_t>(n % 100);
    return key;
}

// Friendly names of the attachment members, by column.
const std::map<std::string, std::string>& AttachmentMembers() {
    // Lets an attachment use a readable member name instead of the column name; unmapped members
    // must already be column names.
    static const std::map<std::string, std::string> members{
        {"name", "S3704"},      {"displayName", "S3001"}, {"longName", "S3707"},
        {"urlName", "S10f3"},   {"subject", "Se1d"},      {"mimeType", "S370e"},
        {"contentId", "S3712"}, {"secondName", "S678e"},  {"data", "N3701"}};
    return members;
}

// Without an explicit key, the attachment's position in its item gives it a default key; the table
// defaults to 1-23 and must be one of the five attachment tables.
ExchangeAttachment AttachmentFromJson(const JsonValue& j, const Bytes& itemKey, size_t n,
                                      const std::string& baseFolder) {
    ExchangeAttachment a;
    a.key = j.Has("key") ? ParseId(j["key"], "attachment key") : DefaultAttachmentKey(itemKey, n);
    a.table = j.GetString("table", "1-23");
    static const std::set<std::string> tables{"1-23", "1-24", "1-25", "1-26", "1-A"};
    if (!tables.count(a.table)) Fail("attachment table " + a.table + " is not one of 1-23 ... 1-A");
    for (const auto& [member, value] : j.AsObject("attachment")) {
        if (member == "key" || member == "table") continue;
        auto it = AttachmentMembers().find(member);
        // An unknown member name is tried as a column name before it is refused, so both "name"
        // and "S3704" reach the same column.
        const std::string column = it != AttachmentMembers().end() ? it->second : member;
        const auto& known = AttachmentColumnNames();
        if (std::find(known.begin(), known.end(), column) == known.end())
            Fail("unknown attachment member " + member);
        a.columns[column] = ExchangeValueFromJson(column, value, baseFolder);
    }
    return a;
}

// A text as a JSON string.
std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reads one folder and its explicit items, checking every value as it goes so that errors surface
// before any table is built. `ordinal` goes into the keys of generated items.
ExchangeFolder FolderFromJson(const JsonValue& j, uint32_t ordinal, const std::string& baseFolder) {
    ExchangeFolder f;
    f.id = ParseId(j["id"], "folder id");
    f.parent = ParseId(j["parent"], "folder parent");
    f.name = j.GetString("name");
    f.containerClass = j.GetString("class");
    f.urlName = j.GetString("url");
    for (const auto& ij :
         j["items"].IsNull() ? std::vector<JsonValue>{} : j["items"].AsArray("items")) {
        ExchangeItem it;
        it.key = ParseId(ij["key"], "item key");
        it.messageClass = ij.GetString("class", "IPM.Note");
        it.subjectPrefix = ij.GetString("subjectPrefix");
        it.subject = ij.GetString("subject");
        if (ij.Has("from")) it.from = ij.GetString("from");
        if (ij.Has("date")) it.date = ParseDate(ij["date"], "date");
        if (ij.Has("created")) it.created = ParseDate(ij["created"], "created");
        it.deleted = ij.GetBool("deleted");
        // "attachments" is either an array of attachment objects, which also sets the flag when
        // non-empty, or a plain boolean that sets only the flag.
        if (ij["attachments"].IsArray()) {
            for (const auto& aj : ij["attachments"].AsArray("attachments"))
                it.attachmentRows.push_back(
                    AttachmentFromJson(aj, it.key, it.attachmentRows.size(), baseFolder));
            it.hasAttachments = !it.attachmentRows.empty();
        } else {
            it.hasAttachments = ij.GetBool("attachments");
        }
        it.keyListStorage = StorageFromText(ij.GetString("keyListStorage", "auto"));
        if (ij.Has("recipients")) {
            std::vector<ExchangeRecipient> list;
            for (const auto& rj : ij["recipients"].AsArray("recipients")) {
                ExchangeRecipient r;
                r.name = rj.GetString("name");
                r.address = rj.GetString("address");
                const std::string charset = rj.GetString("charset", "utf16");
                if (charset != "utf16" && charset != "8bit")
                    Fail("recipient charset must be utf16 or 8bit");
                r.wide = charset == "utf16";
                list.push_back(std::move(r));
            }
            // Padding adds zero bytes after the recipient entries and is limited to 64 MiB.
            const int64_t padding = ij.GetInt("recipientsPadding", 0);
            if (padding < 0 || padding > (int64_t{1} << 26)) Fail("recipientsPadding out of range");
            it.recipients =
                ExchangeValue{RecipientListValue(list, static_cast<size_t>(padding)),
                              StorageFromText(ij.GetString("recipientsStorage", "auto")),
                              ValueCompression::ColumnDefault,
                              {},
                              {}};
        }
        // The MIME value is materialized in full here, even when it came from "repeat", because
        // PlaceStmContent and the streaming file need its bytes.
        if (ij.Has("mime")) {
            const JsonValue& mj = ij["mime"];
            it.mimeContent = ValueBytes(ExchangeValueFromJson("mime", mj, baseFolder));
            const int64_t extents = mj.GetInt("extents", 1);
            const int64_t gap = mj.GetInt("gap", 0);
            if (extents < 1 || extents > 100000 || gap < 0 || gap > (1 << 20))
                Fail("mime extents must be 1 to 100000 and gap 0 to 1 MiB");
            it.mimeExtents = static_cast<uint32_t>(extents);
            it.mimeGap = static_cast<uint32_t>(gap);
            const std::string order = mj.GetString("order", "forward");
            if (order != "forward" && order != "reverse")
                Fail("mime order must be forward or reverse");
            it.mimeReverse = order == "reverse";
        }
        it.baseFolder = baseFolder;
        it.body = ij.GetString("body");
        it.senderName = ij.GetString("senderName");
        it.senderAddress = ij.GetString("senderAddress");
        it.bodyRow = ij.GetBool("bodyRow", true);
        if (ij.Has("dates")) {
            for (const auto& [k, v] : ij["dates"].AsObject("dates"))
                it.dateColumns[k] = ParseDate(v, k);
        }
        // Column values are kept as raw JSON and parsed again when the table rows are built;
        // parsing them here only rejects bad ones early.
        for (const char* member : {"columns", "bodyColumns"}) {
            if (!ij.Has(member)) continue;
            auto& target = std::string(member) == "columns" ? it.columns : it.bodyColumns;
            for (const auto& [k, v] : ij[member].AsObject(member)) {
                if (k.empty()) Fail("empty column name");
                ExchangeValueFromJson(k, v, baseFolder);  // refuse bad values early
                target[k] = v;
            }
        }
        // N67b5 would also be written from the sender fields, so giving both ways is refused.
        if (it.bodyColumns.count("N67b5") && (!it.senderName.empty() || !it.senderAddress.empty()))
            Fail("bodyColumns N67b5 repeats senderName and senderAddress");
        // Details are another way to give body columns; names are looked up in DetailsColumns, and
        // a column may not also be given under bodyColumns.
        if (ij.Has("details")) {
            for (const auto& [name, v] : ij["details"].AsObject("details")) {
                const auto found = DetailsColumns().find(name);
                if (found == DetailsColumns().end()) Fail("unknown details member " + name);
                const std::string& column = found->second;
                if (it.bodyColumns.count(column))
                    Fail("details member " + name + " repeats bodyColumns " + column);
                // Multi-valued text columns ("MS...") take their text as a value object.
                const JsonValue value =
                    column.rfind("MS", 0) == 0
                        ? JsonValue::Parse("{\"text\": " + JsonQuoted(v.AsString(name)) + "}")
                        : v;
                ExchangeValueFromJson(column, value, baseFolder);  // refuse bad values early
                it.bodyColumns[column] = value;
            }
        }
        f.items.push_back(std::move(it));
    }
    // The generated items take the defaults of GeneratedItems wherever the object leaves a member
    // out.
    if (j.Has("generate")) {
        const JsonValue& g = j["generate"];
        GeneratedItems& gen = f.generated;
        gen.count = g.GetInt("count");
        // Generated keys carry the index in 32 bits, so this limit keeps the keys of one folder
        // distinct.
        if (gen.count < 0 || gen.count > 0xFFFFFFFFLL) Fail("generate count out of range");
        gen.ordinal = ordinal;
        gen.messageClass = g.GetString("class", gen.messageClass);
        gen.subject = g.GetString("subject", gen.subject);
        gen.from = g.GetString("from", gen.from);
        gen.body = g.GetString("body");
        gen.bodyWords = static_cast<uint32_t>(g.GetInt("bodyWords", 0));
        gen.bodyWordsMost = static_cast<uint32_t>(g.GetInt("bodyWordsMost", 0));
        if (gen.bodyWords > 1000000 || gen.bodyWordsMost > 1000000)
            Fail("bodyWords and bodyWordsMost must be at most 1000000");
        gen.date = g.Has("date") ? ParseDate(g["date"], "date") : FileTimeFromIso("2012-03-01");
    }
    return f;
}

}  // namespace

// Each entry is a 6-byte header, then the name and its terminator, then the address and its
// terminator, in UTF-16 or 8-bit form with one-unit terminators.
Bytes RecipientListValue(const std::vector<ExchangeRecipient>& recipients, size_t padding) {
    Bytes out;
    for (const auto& r : recipients) {
        const Bytes name = r.wide ? Utf16(r.name) : Bytes(r.name.begin(), r.name.end());
        const Bytes address = r.wide ? Utf16(r.address) : Bytes(r.address.begin(), r.address.end());
        const size_t zero = r.wide ? 2 : 1;
        // Marker, the count of bytes the reader skips (header and name), three unused bytes.
        const size_t skip = 6 + name.size() + zero;
        out.push_back(r.wide ? 0xB0 : 0xE4);
        out.push_back(0x04);
        out.push_back(static_cast<uint8_t>(std::min<size_t>(skip, 255)));
        out.insert(out.end(), 3, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), zero, 0);
        out.insert(out.end(), address.begin(), address.end());
        out.insert(out.end(), zero, 0);
    }
    // The padding comes once, after all the entries.
    out.insert(out.end(), padding, 0);
    return out;
}

// Ten column names, shared by the body-table attachment columns (ids 262 onwards) and the template
// table (from 256); the order sets those ids.
const std::vector<std::string>& AttachmentColumnNames() {
    static const std::vector<std::string> names{"S3704", "S3001", "S3707", "S10f3", "Se1d",
                                                "S370e", "S3712", "S678e", "S4031", "N3701"};
    return names;
}

// A non-object value goes by its column's first letter, as ExtraValue decides; an object must give
// exactly one source, and storage, compression and share apply to whichever source it is.
ExchangeValue ExchangeValueFromJson(const std::string& column, const JsonValue& v,
                                    const std::string& baseFolder) {
    ExchangeValue value;
    if (!v.IsObject()) {
        value.bytes = ExtraValue(column, v);
        return value;
    }
    // Sources are counted rather than checked one by one, so two sources fail at the end after
    // both have been read.
    int sources = 0;
    if (v.Has("text")) {
        ++sources;
        const std::string& text = v["text"].AsString(column + " text");
        const std::string charset = v.GetString("charset", "utf16");
        if (charset == "utf16") {
            value.bytes = Utf16(text);
        } else if (charset == "8bit") {
            value.bytes.assign(text.begin(), text.end());
        } else {
            Fail(column + " charset must be utf16 or 8bit");
        }
    }
    if (v.Has("hex")) {
        ++sources;
        value.bytes = HexBytes(column, v["hex"].AsString(column + " hex"));
    }
    if (v.Has("file")) {
        ++sources;
        std::string path = v["file"].AsString(column + " file");
        // A relative path is resolved against the description's folder; an absolute path, or an
        // empty base folder, leaves it unchanged.
        if (!path.empty() && path[0] != '/' && !baseFolder.empty()) path = baseFolder + "/" + path;
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail(column + ": cannot read " + path);
        value.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    value.storage = StorageFromText(v.GetString("storage", "auto"));
    value.compression = CompressionFromText(v.GetString("compression", "default"));
    value.shareName = v.GetString("share", "");
    if (v.Has("repeat")) {
        ++sources;
        const std::string& unit = v["repeat"].AsString(column + " repeat");
        const int64_t size = v.GetInt("size");
        if (unit.empty() || size < 0 || size >= (int64_t{1} << 31))
            Fail(column + ": repeat needs a text and a size below 2 GiB");
        // A value that goes to the long-value tree is made while its pages are written.
        GeneratedBytes generated{unit, static_cast<uint64_t>(size)};
        // With "auto", a repeat of 2000 bytes is generated while its long-value pages are written,
        // while one of 1000 bytes is made now and kept in the record; "separated" always generates
        // and "inline" never does.
        if (value.storage == LongValueStorage::Separated ||
            (value.storage == LongValueStorage::Automatic && size > kGeneratedFrom)) {
            value.generated = std::move(generated);
        } else {
            value.bytes = generated.Slice(0, static_cast<size_t>(size));
        }
    }
    // Exactly one of the two RTF forms is chosen by rtfForm, which defaults to the uncompressed
    // form.
    if (v.Has("rtf")) {
        // An RTF body as compressed RTF: LZFu, or the uncompressed form (the 16-byte header
        // with "MELA" as its compression type, then the RTF itself).
        ++sources;
        const std::string& rtf = v["rtf"].AsString(column + " rtf");
        const Bytes text(rtf.begin(), rtf.end());
        const std::string form = v.GetString("rtfForm", "uncompressed");
        if (form == "lzfu") {
            value.bytes = LzfuCompress(text);
        } else if (form == "uncompressed") {
            value.bytes = MelaWrap(text);
        } else {
            Fail(column + " rtfForm must be lzfu or uncompressed");
        }
    }
    // A value object with storage or compression settings but no source also fails here.
    if (sources != 1) Fail(column + " needs exactly one of text, hex, file, repeat and rtf");
    return value;
}

// Expands a generated value into its full bytes, so a large repeat is built in memory here.
Bytes ValueBytes(const ExchangeValue& value) {
    if (!value.generated) return value.bytes;
    return value.generated->Slice(0, static_cast<size_t>(value.generated->size));
}

// Maps readable detail names to body column names. Names starting with MS are multi-valued text, T
// names are dates and S names are text, which sets how FolderFromJson reads their values.
const std::map<std::string, std::string>& DetailsColumns() {
    static const std::map<std::string, std::string> columns{
        // Journals.
        {"entryType", "S8242"},
        {"journalStart", "T8241"},
        // Journals and tasks.
        {"companies", "MS813a"},
        {"categories", "MS80db"},
        // Tasks.
        {"owner", "S8122"},
        {"mileage", "S814a"},
        {"billingInformation", "S808b"},
        {"taskStart", "T8198"},
        {"taskDue", "T811f"},
        // Tasks, appointments and contacts.
        {"contacts", "MS819b"},
        // Appointments.
        {"location", "S810c"},
        {"timeZone", "S8201"},
        // Contacts and distribution lists.
        {"firstName", "S3a06"},
        {"lastName", "S3a11"},
        {"company", "S3a16"},
        {"jobTitle", "S3a17"},
        {"middleName", "S3a44"},
        {"fileAs", "S81c2"},
        {"fullName", "S3001"},
        {"callbackPhone", "S3a02"},
        {"primaryPhone", "S3a1a"},
        {"business2Phone", "S3a1b"},
        {"radioPhone", "S3a1d"},
        {"carPhone", "S3a1e"},
        {"otherPhone", "S3a1f"},
        {"pager", "S3a21"},
        {"otherFax", "S3a23"},
        {"homeFax", "S3a25"},
        {"telex", "S3a2c"},
        {"isdn", "S3a2d"},
        {"assistantPhone", "S3a2e"},
        {"home2Phone", "S3a2f"},
        {"ttyPhone", "S3a4b"},
        {"companyPhone", "S3a57"},
        {"businessPhone", "S3a08"},
        {"homePhone", "S3a09"},
        {"mobilePhone", "S3a1c"},
        {"businessFax", "S3a24"},
        {"businessPoBox", "S3a2b"},
        {"businessCountry", "S3a26"},
        {"businessCity", "S3a27"},
        {"businessState", "S3a28"},
        {"businessStreet", "S3a29"},
        {"businessPostalCode", "S3a2a"},
        {"businessAddress", "S80a7"},
        {"homeStreet", "S3a5d"},
        {"homeCity", "S3a59"},
        {"homeCountry", "S3a5a"},
        {"homePostalCode", "S3a5b"},
        {"homeState", "S3a5c"},
        {"homePoBox", "S3a5e"},
        {"homeAddress", "S8095"},
        {"homeLocation", "S3a0d"},
        {"otherStreet", "S3a63"},
        {"otherCity", "S3a5f"},
        {"otherCountry", "S3a60"},
        {"otherPostalCode", "S3a61"},
        {"otherState", "S3a62"},
        {"otherPoBox", "S3a64"},
        {"otherAddress", "S809c"},
        {"email", "S81b0"},
        {"email2", "S81b5"},
        {"email3", "S81ba"},
        {"email2DisplayAs", "S81b4"},
        {"email3DisplayAs", "S81b9"},
        {"webPage", "S3a51"},
        {"webPage2", "S8258"},
        {"imAddress", "S824c"},
        {"department", "S3a18"},
        {"office", "S3a19"},
        {"profession", "S3a46"},
        {"managerName", "S3a4e"},
        {"assistantName", "S3a30"},
        {"nickname", "S3a4f"},
        {"spouseName", "S3a48"},
        {"title", "S3a45"},
        {"suffix", "S3a05"},
        {"freeBusyAddress", "S8106"},
        {"governmentId", "S3a07"},
        {"organizationId", "S3a10"},
        {"hobbies", "S3a43"},
        {"referredBy", "S3a47"},
        {"computerNetworkName", "S3a49"},
        {"customerId", "S3a4a"},
        {"ftpSite", "S3a4c"},
        {"homePage", "S3a50"},
        {"children", "MS3a58"},
        {"followUpFlag", "S8027"},
        {"language", "S3a0c"},
        {"birthday", "T3a42"},
        {"anniversary", "T3a41"},
    };
    return columns;
}

// Counts explicit and generated items together.
size_t ItemCount(const ExchangeFolder& folder) {
    return folder.items.size() + static_cast<size_t>(folder.generated.count);
}

// The key is 00 02, the folder ordinal in two bytes and the index in four. Ordinal 3 and index 5
// give 00 02 00 03 00 00 00 05, so keys differ between folders as long as ordinals stay below
// 65536.
ExchangeItem GeneratedItem(const GeneratedItems& g, int64_t i) {
    ExchangeItem it;
    it.key = {0x00,
              0x02,
              static_cast<uint8_t>(g.ordinal >> 8),
              static_cast<uint8_t>(g.ordinal),
              static_cast<uint8_t>(i >> 24),
              static_cast<uint8_t>(i >> 16),
              static_cast<uint8_t>(i >> 8),
              static_cast<uint8_t>(i)};
    it.messageClass = g.messageClass;
    // Subjects count from 1, so index 0 gets "<subject> 1".
    it.subject = g.subject + " " + std::to_string(i + 1);
    it.from = g.from;
    // 600000000 hundred-nanosecond units is one minute, so each generated item is one minute later
    // than the one before.
    it.date = g.date + i * 600000000LL;
    it.body = g.body;
    if (g.bodyWords || g.bodyWordsMost) {
        static const char* const kWords[] = {"alpha",   "bravo", "charlie", "delta",   "echo",
                                             "foxtrot", "golf",  "hotel",   "india",   "juliet",
                                             "kilo",    "lima",  "mike",    "november"};
        // The seed mixes in the index and the ordinal, so every item's body is repeatable and
        // differs from other items' bodies; each step is a 64-bit linear congruential update.
        uint64_t state =
            0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(i) ^ (uint64_t{g.ordinal} << 40);
        uint32_t words = g.bodyWords;
        // With bodyWords 2 and bodyWordsMost 5, the count is 2 plus a draw of 0 to 3. When
        // bodyWordsMost is not larger, the count is exactly bodyWords.
        if (g.bodyWordsMost > g.bodyWords) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            words += static_cast<uint32_t>((state >> 33) % (g.bodyWordsMost - g.bodyWords + 1));
        }
        for (uint32_t w = 0; w < words; ++w) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            if (!it.body.empty()) it.body += ' ';
            // Each word is one of the 14 listed words followed by a number from 0 to 999, for
            // example "delta417".
            it.body += kWords[(state >> 33) % 14];
            it.body += std::to_string((state >> 20) % 1000);
        }
    }
    return it;
}

// The first byte in hex without its leading zero, a dash, then the rest without leading zeros. For
// 01 00 00 00 00 00 00 23 this gives "1-23", and a last byte 0a gives "1-a"; when the rest is all
// zeros the result ends at the dash.
std::string FolderIdTableName(const Bytes& id) {
    std::string t = HexDigits(id);
    if (t.size() < 3) return "";
    std::string head = t.substr(0, 2) + "-";
    if (head[0] == '0') head.erase(0, 1);
    size_t pos = t.find_first_not_of('0', 2);
    return pos == std::string::npos ? head : head + t.substr(pos);
}

// Leading zeros are stripped, then the first run of zeros becomes a dash. For 00 00 00 00 00 12 00
// 34 the digits "120034" give "12-34"; digits with no zero give "-" plus the digits, and an
// all-zero number gives "-".
std::string MailboxNumberTableName(const Bytes& id) {
    std::string t = HexDigits(id);
    size_t lead = t.find_first_not_of('0');
    t = lead == std::string::npos ? "" : t.substr(lead);
    size_t a = t.find('0');
    if (a == std::string::npos) return "-" + t;
    size_t end = t.find_first_not_of('0', a);
    return t.substr(0, a) + "-" + (end == std::string::npos ? "" : t.substr(end));
}

// Returns hundred-nanosecond units since 1601-01-01, the FILETIME scale. A date alone (3 fields)
// means midnight; a partial time fails.
int64_t FileTimeFromIso(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) Fail("bad date " + text);
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        Fail("date out of range " + text);
    int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) -
                   DaysFromCivil(1601, 1, 1);
    // "1601-01-02T00:00:01" gives (86400 + 1) seconds, which is 864010000000.
    int64_t seconds = days * 86400 + h * 3600 + mi * 60 + s;
    return seconds * 10000000LL;
}

// A layout sets the revision and page size, and explicit "revision" and "pageSize" entries then
// override either. Node limits of 0 are passed on as given.
ExchangeDescription ExchangeDescriptionFromJson(const JsonValue& json,
                                                const std::string& baseFolder) {
    ExchangeDescription d;
    std::string layout = json.GetString("layout");
    if (layout == "exchange2003") {
        d.formatRevision = 9;
        d.pageSize = 4096;
    } else if (layout == "exchange2007") {
        d.formatRevision = 12;
        d.pageSize = 8192;
    } else if (layout == "exchange2010") {
        d.formatRevision = 17;
        d.pageSize = 32768;
    } else if (layout == "exchange2013") {
        d.formatRevision = 20;
        d.pageSize = 32768;
    } else if (!layout.empty()) {
        Fail("unknown layout " + layout);
    }
    d.formatRevision = static_cast<uint32_t>(json.GetInt("revision", d.formatRevision));
    d.pageSize = static_cast<uint32_t>(json.GetInt("pageSize", d.pageSize));
    d.maxNodesPerLeaf = static_cast<uint32_t>(json.GetInt("maxNodesPerLeaf", 0));
    d.maxNodesPerBranch = static_cast<uint32_t>(json.GetInt("maxNodesPerBranch", 0));
    // One ordinal counter runs across all mailboxes and then the public folders, starting at 1, so
    // every folder's generated keys differ from every other's.
    uint32_t ordinal = 0;
    if (json.Has("mailboxes")) {
        for (const auto& mj : json["mailboxes"].AsArray("mailboxes")) {
            ExchangeMailbox m;
            m.name = mj.GetString("name");
            m.number = ParseId(mj["number"], "mailbox number");
            if (mj.Has("folders")) {
                for (const auto& fj : mj["folders"].AsArray("folders"))
                    m.folders.push_back(FolderFromJson(fj, ++ordinal, baseFolder));
            }
            d.mailboxes.push_back(std::move(m));
        }
    }
    if (json.Has("publicFolders")) {
        // The public store number applies to every public folder row and has a fixed default when
        // it is not given.
        d.publicStoreNumber = json.Has("publicStoreNumber")
                                  ? ParseId(json["publicStoreNumber"], "publicStoreNumber")
                                  : Bytes{1, 0, 0, 0, 0, 0, 0, 1};
        for (const auto& fj : json["publicFolders"].AsArray("publicFolders"))
            d.publicFolders.push_back(FolderFromJson(fj, ++ordinal, baseFolder));
    }
    return d;
}

// Always starts with the Mailbox table. Streaming-file placement is worked out once and shared by
// every body table, so its keys must point into `d` itself.
EseDatabaseDesign BuildExchangeDesign(const ExchangeDescription& d) {
    EseDatabaseDesign design;
    design.pageSize = d.pageSize;
    design.formatRevision = d.formatRevision;
    const uint32_t rev = d.formatRevision;
    design.tables.push_back(MailboxTable(d));
    const StmPlacements stm = PlaceStmContent(d);
    // Lowercase "1-a" because FolderIdTableName yields lowercase hex; a folder id producing one of
    // these names would collide with an attachment table.
    static const std::set<std::string> attachmentNames{"1-23", "1-24", "1-25", "1-26", "1-a"};

    if (rev <= 16) {
        // One folder table, one contents table per folder, one body table.
        std::vector<const ExchangeFolder*> all;
        std::vector<const Bytes*> numbers;
        for (const auto& m : d.mailboxes)
            for (const auto& f : m.folders) {
                all.push_back(&f);
                numbers.push_back(&m.number);
            }
        for (const auto& f : d.publicFolders) {
            all.push_back(&f);
            numbers.push_back(&d.publicStoreNumber);
        }
        // FoldersTable writes a single number for every row, so each folder's row is built on its
        // own with its mailbox's number and then collected.
        EseTableDesign folders = FoldersTable("Folders", {}, {}, d);
        for (size_t i = 0; i < all.size(); ++i) {
            EseTableDesign one = FoldersTable("Folders", {*all[i]}, *numbers[i], d);
            folders.rows.push_back(one.rows[0]);
        }
        design.tables.push_back(std::move(folders));
        std::set<std::string> contentNames;
        std::vector<const ExchangeFolder*> bodies;
        for (const ExchangeFolder* f : all) {
            std::string name = FolderIdTableName(f->id);
            if (attachmentNames.count(name))
                Fail("folder id " + name + " names an attachment table");
            // A folder whose id gives a table name already used still has its folder row, but its
            // items get no contents table and no body rows.
            if (!contentNames.insert(name).second) continue;  // a repeated folder row
            design.tables.push_back(ContentsTable(name, {f}, d));
            bodies.push_back(f);
        }
        design.tables.push_back(BodyTable("Msg", bodies, d, stm));
        AddAttachmentTables(design, all, rev);
        return design;
    }

    // Above revision 16 each mailbox has its own folders, contents and body tables, named after
    // its mailbox number.
    for (const auto& m : d.mailboxes) {
        std::string n = MailboxNumberTableName(m.number);
        design.tables.push_back(FoldersTable("Folders-" + n, m.folders, m.number, d));
        std::vector<const ExchangeFolder*> folders;
        for (const auto& f : m.folders) folders.push_back(&f);
        design.tables.push_back(ContentsTable("MsgHeader-" + n, folders, d));
        design.tables.push_back(BodyTable("Body-" + n, folders, d, stm));
    }
    if (!d.publicFolders.empty()) {
        design.tables.push_back(FoldersTable("Folders", d.publicFolders, d.publicStoreNumber, d));
        std::set<std::string> names;
        for (const auto& f : d.publicFolders) {
            std::string n = FolderIdTableName(f.id);
            // A repeated table name for a public folder skips that folder's contents and body
            // tables, as in the older layout.
            if (!names.insert(n).second) continue;
            design.tables.push_back(ContentsTable("MsgHeader-" + n, {&f}, d));
            design.tables.push_back(BodyTable("Body-" + n, {&f}, d, stm));
        }
    }
    return design;
}

// The database is written first; an empty streaming path skips the streaming file. Both files come
// from the same description, so the extent lists in the body table match the bytes placed here.
EseWriteResult WriteExchangeDatabase(const ExchangeDescription& d, const std::string& edbPath,
                                     const std::string& stmPath) {
    EseWriteResult result = WriteEseDatabase(BuildExchangeDesign(d), edbPath);
    if (!stmPath.empty()) {
        // A streaming file with its header and shadow header and no content yet.
        const uint32_t ps = 4096;
        Bytes header(ps, 0);
        StoreLe32(header.data() + 4, 0x89ABCDEFu);
        StoreLe32(header.data() + 8, 0x620);
        StoreLe32(header.data() + 12, 1);  // attributes: streaming file
        StoreLe32(header.data() + 52, 3);
        StoreLe32(header.data() + 232, d.formatRevision);
        StoreLe32(header.data() + 236, ps);
        StoreHeaderChecksum(header.data(), ps);
        std::ofstream out(stmPath, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 2; ++i) out.write(reinterpret_cast<const char*>(header.data()), ps);
        // The MIME content of the items, piece by piece; gaps between pieces hold zeros.
        for (const auto& [item, extents] : PlaceStmContent(d)) {
            uint64_t start = 0;
            for (const auto& [offset, length] : extents) {
                out.seekp(static_cast<std::streamoff>(offset));
                out.write(reinterpret_cast<const char*>(item->mimeContent.data() + start),
                          static_cast<std::streamsize>(length));
                start += length;
            }
        }
        // Stream errors persist until checked, so one check after all writes catches a failure in
        // any of them.
        if (!out) Fail("cannot write " + stmPath);
    }
    return result;
}

}  // namespace esewriter
