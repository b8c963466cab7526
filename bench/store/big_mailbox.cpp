/*
 * Generates the store benchmark's database so that the same options always give the same bytes. A
 * description of mailboxes and folders with item counts becomes the writer's design. Each table's
 * row source is then wrapped so that generated item keys are shifted apart and item rows get body
 * text. Bodies are slices of one fixed pool of UTF-16LE words, picked by mixing the item key. The
 * description must outlive the writing, since the row sources refer to it.
 */
#include "bench/store/big_mailbox.h"

#include <cstring>
#include <memory>
#include <vector>

#include "tools/writer/ese_database_writer.h"

namespace storebench {

namespace {

using esewriter::Bytes;

constexpr int kContentsVersion = 1;  // part of the file name: raise it when the contents change

// Big-endian: 0x0100000000000065 becomes 01 00 00 00 00 00 00 65, the byte at index 0 taken from
// bits 63 to 56.
Bytes IdBytes(uint64_t id) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(id >> (56 - 8 * i));
    return out;
}

uint64_t MailboxNumber(int m) {
    return 0x0100000000000065ULL + static_cast<uint64_t>(m);
}

uint64_t FolderId(int m, int f) {
    // Each mailbox gets a block of 0x100 folder ids: mailbox 2's Inbox (f = 2) is
    // 0x0100000000001202, and folder numbers stay inside their block only while f is below 0x100.
    return 0x0100000000001000ULL + static_cast<uint64_t>(m) * 0x100 + static_cast<uint64_t>(f);
}

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// A fixed bit mixer: equal inputs give equal outputs on every run, so the pool, body sizes and
// offsets repeat from one build to the next.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// One MiB of UTF-16LE text of plain words; bodies are slices of it.
const Bytes& TextPool() {
    static const Bytes pool = [] {
        static const char* const words[] = {
            "the",     "meeting", "report",   "please", "find",   "attached", "regards", "budget",
            "project", "review",  "schedule", "thanks", "update", "customer", "order",   "team",
            "next",    "week",    "before",   "after",  "draft",  "final",    "numbers", "call"};
        Bytes out;
        uint64_t state = 12345;
        size_t line = 0;
        while (out.size() < (size_t{1} << 20)) {
            state = Mix(state);
            const char* word = words[state % 24];
            for (const char* c = word; *c; ++c) {
                out.push_back(static_cast<uint8_t>(*c));
                out.push_back(0);
            }
            // Counts the characters of the current line, separator included; once past 70 the
            // separator becomes a newline and the count starts again.
            line += std::strlen(word) + 1;
            const char sep = line > 70 ? '\n' : ' ';
            if (sep == '\n') line = 0;
            out.push_back(static_cast<uint8_t>(sep));
            out.push_back(0);
        }
        return out;
    }();
    return pool;
}

// A body of 2 to 16 KiB for most items and of 60 to 240 KiB for one item in fifty.
Bytes BodyOf(uint64_t key) {
    const uint64_t h = Mix(key);
    // h % 1000 < 20 picks 20 keys in 1000, one in fifty: those get 60 KiB plus up to 180 KiB less
    // one byte, the rest 2 KiB plus up to 14 KiB less one byte.
    size_t size =
        h % 1000 < 20 ? (60 << 10) + (h >> 12) % (180 << 10) : (2 << 10) + (h >> 12) % (14 << 10);
    // Even sizes and even offsets keep each slice on whole UTF-16 code units.
    size &= ~size_t{1};
    const Bytes& pool = TextPool();
    const size_t offset = ((h >> 40) % (pool.size() - size)) & ~size_t{1};
    return Bytes(pool.begin() + static_cast<long>(offset),
                 pool.begin() + static_cast<long>(offset + size));
}

// Generated keys are 00 02 <ordinal, 2 bytes> <index, 4 bytes>; shifted by one byte they stay
// unique and lie 0x100 apart.
void SpaceKey(esewriter::EseRow& row) {
    auto it = row.cells.find(1);
    if (it == row.cells.end() || it->second.bytes.size() != 8) return;
    Bytes& key = it->second.bytes;
    // Dropping the leading 00 and appending 00 multiplies the value by 0x100: 00 02 00 03 00 00 00
    // 05 becomes 02 00 03 00 00 00 05 00.
    key.erase(key.begin());
    key.push_back(0);
}

// Reads cell 1 as a big-endian number, 0 when the cell is missing; it is called after SpaceKey, so
// a body is chosen by the spaced key.
uint64_t KeyValue(const esewriter::EseRow& row) {
    auto it = row.cells.find(1);
    if (it == row.cells.end()) return 0;
    uint64_t v = 0;
    for (uint8_t b : it->second.bytes) v = (v << 8) | b;
    return v;
}

}  // namespace

std::string BigFolderPath() {
    return "Mailbox 00/Inbox";
}

std::string SmallFolderPath() {
    return "Mailbox 00/Folder 00";
}

esewriter::ExchangeDescription BigMailboxDescription(const BigMailboxOptions& o) {
    esewriter::ExchangeDescription d;
    d.formatRevision = o.formatRevision;
    d.pageSize = o.pageSize;
    // Counts folders across all mailboxes, so each folder's generated items get an ordinal of
    // their own.
    uint32_t ordinal = 0;
    const int64_t start = esewriter::FileTimeFromIso("2012-03-01");
    auto folder = [&](int m, int f, uint64_t parent, const std::string& name,
                      const std::string& url, int64_t items) {
        esewriter::ExchangeFolder folder;
        folder.id = IdBytes(FolderId(m, f));
        folder.parent = IdBytes(parent);
        folder.name = name;
        folder.containerClass = "IPF.Note";
        folder.urlName = url;
        folder.generated.count = items;
        folder.generated.ordinal = ++ordinal;
        folder.generated.subject = "Message in " + name;
        folder.generated.from = "Sender " + std::to_string(ordinal % 97);
        folder.generated.date = start;
        return folder;
    };
    for (int m = 0; m <= o.otherMailboxes; ++m) {
        esewriter::ExchangeMailbox mailbox;
        mailbox.name = "Mailbox " + TwoDigits(m);
        mailbox.number = IdBytes(MailboxNumber(m));
        const uint64_t top = FolderId(m, 1);
        mailbox.folders.push_back(
            folder(m, 1, MailboxNumber(m), "Top of Information Store", "/", 0));
        const int64_t total = m == 0 ? o.mailboxItems : o.otherItems;
        const int64_t big = m == 0 ? o.bigFolderItems : total / 2;
        const int count = m == 0 ? o.folders : o.otherFolders;
        mailbox.folders.push_back(folder(m, 2, top, "Inbox", "/Inbox", big));
        for (int f = 0; f < count; ++f) {
            // Splits what the Inbox leaves evenly, the first remainder folders taking one more: 40
            // items, an Inbox of 20 and 12 folders give 20 / 12 = 1 with remainder 8, so eight
            // folders of 2 and four of 1.
            const int64_t share = (total - big) / count + (f < (total - big) % count ? 1 : 0);
            mailbox.folders.push_back(
                folder(m, 0x10 + f, top, "Folder " + TwoDigits(f), "", share));
        }
        d.mailboxes.push_back(std::move(mailbox));
    }
    return d;
}

std::string BigFolderTable(const BigMailboxOptions& o) {
    // From revision 17 on, the big folder's items sit in the first mailbox's MsgHeader table;
    // before that, in the Inbox's own table (folder 2 of mailbox 0).
    if (o.formatRevision >= 17)
        return "MsgHeader-" + esewriter::MailboxNumberTableName(IdBytes(MailboxNumber(0)));
    return esewriter::FolderIdTableName(IdBytes(FolderId(0, 2)));
}

std::string BigMailboxFileName(const BigMailboxOptions& o) {
    return "big-r" + std::to_string(o.formatRevision) + "-p" + std::to_string(o.pageSize) + "-i" +
           std::to_string(o.mailboxItems) + "-b" + std::to_string(o.bigFolderItems) + "-f" +
           std::to_string(o.folders) + "-m" + std::to_string(o.otherMailboxes) + "x" +
           std::to_string(o.otherFolders) + "x" + std::to_string(o.otherItems) + "-v" +
           std::to_string(kContentsVersion) + ".edb";
}

esewriter::EseWriteResult WriteBigMailboxDatabase(const BigMailboxOptions& o,
                                                  const std::string& path) {
    // The design's row sources point into the description: it lives until the file is written.
    const esewriter::ExchangeDescription description = BigMailboxDescription(o);
    esewriter::EseDatabaseDesign design = esewriter::BuildExchangeDesign(description);
    for (auto& table : design.tables) {
        if (!table.rowSource) continue;
        const bool bodies = table.name == "Msg" || table.name.starts_with("Body-");
        // The original source is moved into the wrapper, which calls it first and passes its false
        // return on unchanged; only Msg and Body- rows get a body in column 256.
        auto inner = std::move(table.rowSource);
        table.rowSource = [inner, bodies](esewriter::EseRow& row) {
            if (!inner(row)) return false;
            SpaceKey(row);
            if (bodies) {
                esewriter::EseCell& body = row.cells[256];
                body.bytes = BodyOf(KeyValue(row));
                body.storage = esewriter::LongValueStorage::Separated;
                body.compression = esewriter::ValueCompression::None;
            }
            return true;
        };
    }
    return esewriter::WriteEseDatabase(design, path);
}

}  // namespace storebench
