// item_bench [--layout 2013|2003|both] [--items N] [--data DIR]: writes a mailbox whose Inbox
// holds N generated items (default 200,000, text bodies of 2 to 16 KiB) and four measured ones,
// then times the load of each measured item (CEdbReader::LoadItemContent, the preview fed into the
// recording fakes) and the memory it adds:
//   typical     text body 8 KiB, HTML body 8 KiB, three attachments of 20 KiB (one separated)
//   big         HTML body and one attachment of 100 MiB (a separated long value)
//   many        500 attachments of 2 KiB
//   recipients  a hostile recipient list of 64 KiB (no zero byte, markers everywhere), held as a
//               long value
// Each figure is the median of several loads (one for the big item); memory is the growth of the
// peak resident size during the load. The decoding of the hostile list alone, as a recipient list
// and as an address list, is timed first.
//
// item_bench hostile [--layout 2013|2003|both] [--data DIR]: writes a small mailbox of hostile
// attachment lists (afresh, into DIR, removed afterwards) and times one load of each item, with
// the attachments listed and the files and bytes the load wrote into the work folder:
//   repeat100   one attachment of 1 MiB whose key the key list repeats 100 times
//   repeat4096  the same, 4,096 times
//   five4096    (older layout) one key in all five attachment tables, repeated 4,096 times
//   samename    (older layout) 1,000 keys in all five tables, (newer layout) 5,000 keys: every
//               attachment named "a.txt"
//   shared4096  an HTML body and 4,096 attachments of distinct keys whose data all name one long
//               value of 1 MiB
//   bodies7     seven body columns (five text, two HTML) and the RTF column naming one long value
//               of 256 MiB
//   large2x512  an HTML body and two distinct attachments of 512 MiB
// The bytes written count each file once, however many names (hard links) it has.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/big_inbox.h"
#include "ese/database_header.h"
#include "platform/text_codec.h"
#include "store/edb_reader.h"
#include "store/item_record.h"
#include "tools/support/recording_panes.h"
#include "tools/writer/exchange_database.h"

namespace {

using esewriter::Bytes;
using esewriter::ExchangeAttachment;
using esewriter::ExchangeItem;
using esewriter::ExchangeValue;
using esewriter::LongValueStorage;

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return 0;
}

void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The hostile recipient list: 64 KiB without a zero byte, a code-page marker every 12 bytes and
// address-like text everywhere.
Bytes HostileRecipients() {
    Bytes recipients;
    while (recipients.size() < 65536) {
        static const uint8_t kPattern[] = {0xE4, 0x04, 0x01, 'a', '@',  'b',
                                           '.',  'c',  'C',  'N', '\'', 'x'};
        recipients.insert(recipients.end(), std::begin(kPattern), std::end(kPattern));
    }
    recipients.resize(65536);
    return recipients;
}

Bytes Repeat(const std::string& unit, size_t size) {
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(unit[i % unit.size()]);
    return out;
}

ExchangeValue Value(Bytes bytes, LongValueStorage storage = LongValueStorage::Automatic) {
    ExchangeValue value;
    value.bytes = std::move(bytes);
    value.storage = storage;
    return value;
}

ExchangeAttachment Attachment(const Bytes& itemKey, size_t n, const std::string& name,
                              ExchangeValue data) {
    ExchangeAttachment a;
    a.key = itemKey;
    a.key[0] = static_cast<uint8_t>(0x40 + n / 100);
    a.key[1] = static_cast<uint8_t>(n % 100);
    Bytes utf16;
    for (char c : name) utf16.insert(utf16.end(), {static_cast<uint8_t>(c), 0});
    a.columns["S3704"] = Value(utf16);
    a.columns["S370e"] = Value({'a', 0, '/', 0, 'b', 0});
    a.columns["N3701"] = std::move(data);
    return a;
}

ExchangeItem Item(uint64_t key, const std::string& subject) {
    ExchangeItem it;
    for (int i = 0; i < 8; ++i) it.key.push_back(static_cast<uint8_t>(key >> (56 - 8 * i)));
    it.subject = subject;
    it.from = "Bench";
    it.date = esewriter::FileTimeFromIso("2012-03-01T10:00:00Z");
    return it;
}

std::string Html(size_t size) {
    std::string html = "<html><body>";
    while (html.size() < size) html += "<p>Quarterly figures and <b>remarks</b>.</p>";
    return html + "</body></html>";
}

esewriter::ExchangeDescription Describe(uint32_t revision, uint32_t pageSize, int64_t items) {
    esewriter::ExchangeDescription d;
    d.formatRevision = revision;
    d.pageSize = pageSize;
    esewriter::ExchangeMailbox m = BigInboxMailbox(items);

    const esewriter::JsonValue html =
        esewriter::JsonValue::Parse("{\"text\": \"" + Html(8192) + "\", \"charset\": \"8bit\"}");
    ExchangeItem typical = Item(0x0001000100000001, "typical");
    typical.body = std::string(4096, 'b');  // S1000, UTF-16: 8 KiB
    typical.bodyColumns["N1013"] = html;
    for (size_t n = 0; n < 3; ++n)
        typical.attachmentRows.push_back(
            Attachment(typical.key, n, "part" + std::to_string(n) + ".bin",
                       Value(Repeat("attachment data ", 20480),
                             n == 0 ? LongValueStorage::Separated : LongValueStorage::Automatic)));

    ExchangeItem big = Item(0x0001000100000002, "big");
    big.bodyColumns["N1013"] = html;
    // Made while its pages are written: the writer never holds the 100 MiB.
    ExchangeValue bigData;
    bigData.storage = LongValueStorage::Separated;
    bigData.generated = esewriter::GeneratedBytes{"0123456789abcdef", 100u << 20};
    big.attachmentRows.push_back(Attachment(big.key, 0, "big.bin", bigData));

    ExchangeItem many = Item(0x0001000100000003, "many");
    many.body = "Five hundred attachments.";
    for (size_t n = 0; n < 500; ++n)
        many.attachmentRows.push_back(
            Attachment(many.key, n, "a" + std::to_string(n) + ".txt", Value(Repeat("x", 2048))));

    ExchangeItem hostile = Item(0x0001000100000004, "recipients");
    hostile.recipients = Value(HostileRecipients());

    m.folders[1].items = {typical, big, many, hostile};
    d.mailboxes = {m};
    return d;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The key list of an item: `key`, then four unused bytes, `repeats` times (hexadecimal digits).
esewriter::JsonValue RepeatedKeyList(const Bytes& key, size_t repeats) {
    std::string hex;
    for (size_t i = 0; i < repeats; ++i) {
        for (const uint8_t b : key) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", b);
            hex += digits;
        }
        hex += "00000000";
    }
    return esewriter::JsonValue::Parse("{\"hex\": \"" + hex + "\"}");
}

esewriter::ExchangeDescription DescribeHostile(uint32_t revision, uint32_t pageSize) {
    esewriter::ExchangeDescription d = Describe(revision, pageSize, 0);
    esewriter::ExchangeFolder& inbox = d.mailboxes[0].folders[1];
    const bool older = revision <= 16;

    // One attachment of 1 MiB, its key repeated by the key list.
    ExchangeValue mebibyte;
    mebibyte.storage = LongValueStorage::Separated;
    mebibyte.generated = esewriter::GeneratedBytes{"0123456789abcdef", 1u << 20};
    std::vector<ExchangeItem> items;
    for (const size_t repeats : {100, 4096}) {
        ExchangeItem it = Item(0x0001000100000010 + repeats, "repeat" + std::to_string(repeats));
        it.attachmentRows.push_back(Attachment(it.key, 0, "big.bin", mebibyte));
        it.bodyColumns["N67b3"] = RepeatedKeyList(it.attachmentRows[0].key, repeats);
        items.push_back(it);
    }

    static const char* const kTables[] = {"1-23", "1-24", "1-25", "1-26", "1-A"};
    if (older) {
        // One key in every attachment table.
        ExchangeItem five = Item(0x0001000100000020, "five4096");
        for (const char* table : kTables) {
            five.attachmentRows.push_back(
                Attachment(five.key, 0, "part.bin", Value(Repeat("p", 64))));
            five.attachmentRows.back().table = table;
        }
        five.bodyColumns["N67b3"] = RepeatedKeyList(five.attachmentRows[0].key, 4096);
        items.push_back(five);
    }

    // Many attachments of one name: 5,000 rows.
    ExchangeItem same = Item(0x0001000100000021, "samename");
    const size_t keys = older ? 1000 : 5000;
    for (size_t n = 0; n < keys; ++n)
        for (size_t t = 0; t < (older ? 5u : 1u); ++t) {
            same.attachmentRows.push_back(Attachment(same.key, n, "a.txt", Value(Repeat("s", 16))));
            same.attachmentRows.back().table = kTables[t];
        }
    if (older) {
        // The key list names each key once.
        Bytes list;
        for (size_t n = 0; n < keys; ++n) {
            const Bytes& key = same.attachmentRows[n * 5].key;
            list.insert(list.end(), key.begin(), key.end());
            list.insert(list.end(), 4, 0);
        }
        std::string hex;
        for (const uint8_t b : list) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", b);
            hex += digits;
        }
        same.bodyColumns["N67b3"] = esewriter::JsonValue::Parse("{\"hex\": \"" + hex + "\"}");
    }
    items.push_back(same);

    // Rows of distinct keys that all name one long value (damage, or a crafted file).
    ExchangeItem shared = Item(0x0001000100000022, "shared4096");
    shared.bodyColumns["N1013"] =
        esewriter::JsonValue::Parse("{\"text\": \"" + Html(8192) + "\", \"charset\": \"8bit\"}");
    ExchangeValue sharedValue = mebibyte;
    sharedValue.shareName = "one";
    for (size_t n = 0; n < 4096; ++n)
        shared.attachmentRows.push_back(
            Attachment(shared.key, n, "part" + std::to_string(n) + ".bin", sharedValue));
    items.push_back(shared);

    // Every body column of one item names one long value of 256 MiB.
    ExchangeItem bodies = Item(0x0001000100000023, "bodies7");
    for (const char* column : {"N8223", "N8212", "N826f", "N81e9", "N1013", "N683c", "N1009"}) {
        bodies.bodyColumns[column] = esewriter::JsonValue::Parse(
            R"({"repeat": "<p>One body for every column.</p>", "size": 268435456,
                "storage": "separated", "share": "body"})");
    }
    items.push_back(bodies);

    // An HTML body and two distinct attachments of 512 MiB each.
    ExchangeItem large = Item(0x0001000100000024, "large2x512");
    large.bodyColumns["N1013"] =
        esewriter::JsonValue::Parse("{\"text\": \"" + Html(8192) + "\", \"charset\": \"8bit\"}");
    for (size_t n = 0; n < 2; ++n) {
        ExchangeValue data;
        data.storage = LongValueStorage::Separated;
        data.generated =
            esewriter::GeneratedBytes{n ? "second attachment " : "first attachment ", 512u << 20};
        large.attachmentRows.push_back(
            Attachment(large.key, n, "large" + std::to_string(n) + ".bin", data));
    }
    items.push_back(large);

    inbox.items = items;
    return d;
}

// Files (names) and bytes in a folder, a file with several names counted once for its bytes.
std::pair<size_t, uintmax_t> FolderContent(const std::string& folder) {
    size_t files = 0;
    uintmax_t bytes = 0;
    std::set<std::pair<dev_t, ino_t>> counted;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        ++files;
        if (counted.emplace(info.st_dev, info.st_ino).second)
            bytes += static_cast<uintmax_t>(info.st_size);
    }
    return {files, bytes};
}

// Removes a folder, and all it holds, when the benchmark leaves the scope.
struct RemovedAtEnd {
    std::string folder;
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// A reader of one database whose tree, grid, calendar and preview are the recording fakes.
struct RecordingReader {
    RecordingReader(const std::string& workFolder, uint32_t pageSize, uint32_t revision)
        : reader(workFolder) {
        reader.SetDatabaseFormat(pageSize, static_cast<int32_t>(revision));
        reader.planner = &planner;
        reader.previewView = &preview;
        reader.previewHost = &preview;
    }

    // Scans the database, shown as the tree item `name`, and lists the folder at `folderPath`
    // below it; false, said on the output, when the database cannot be scanned.
    bool ScanAndList(const std::string& edb, const std::u16string& name,
                     const std::u16string& folderPath) {
        const TreeItem root = tree.InsertItem(name, 9, kTreeRoot);
        reader.rootItem = root;
        if (!reader.ScanDatabase(edb, "", reader.pageSize, &tree)) {
            std::printf("cannot scan %s\n", edb.c_str());
            return false;
        }
        reader.LoadFolderItems(tree.FindPath(root, folderPath), &grid);
        return true;
    }

    // The fakes outlive the reader, which points at them.
    recording_panes::RecordingTree tree;
    recording_panes::RecordingGrid grid;
    recording_panes::RecordingPlanner planner;
    recording_panes::RecordingPreview preview;
    CEdbReader reader;
};

void RunHostile(const std::string& layout, const std::string& dataFolder) {
    const bool newer = layout == "2013";
    const uint32_t revision = newer ? 20 : 9;
    const uint32_t pageSize = newer ? 32768 : 4096;
    const std::string folder = dataFolder + "/item-bench-hostile-" + std::to_string(getpid()) + "/";
    const RemovedAtEnd removed{folder};
    std::filesystem::create_directories(folder);
    const std::string edb = folder + "hostile.edb";
    const esewriter::ExchangeDescription description = DescribeHostile(revision, pageSize);
    esewriter::WriteExchangeDatabase(description, edb, "");

    RecordingReader recording(folder + "work/", pageSize, revision);
    if (!recording.ScanAndList(edb, u"hostile.edb", u"Mailbox 00/Inbox")) return;
    CEdbReader& reader = recording.reader;
    recording_panes::RecordingPreview& preview = recording.preview;
    std::printf("hostile attachments, layout %s (revision %u)\n", layout.c_str(), revision);
    for (const ExchangeItem& item : description.mailboxes[0].folders[1].items) {
        int64_t key = 0;
        for (const uint8_t b : item.key)
            key = static_cast<int64_t>(static_cast<uint64_t>(key) << 8 | b);
        preview.calls.clear();
        CItemRecord record;
        std::u16string recipients;
        std::u16string from;
        const auto start = std::chrono::steady_clock::now();
        reader.LoadItemContent(0, &key, recipients, from, &record, false);
        const double seconds = Seconds(start);
        size_t listed = 0;
        for (const std::u16string& call : preview.calls)
            if (call.rfind(u"attachments:", 0) == 0)
                listed = static_cast<size_t>(std::count(call.begin(), call.end(), u';'));
        const auto [files, bytes] = FolderContent(reader.decoder.GetWorkFolder());
        std::printf("  %-11s %9.3f s  %6zu attachments listed  %5zu files  %11ju bytes written\n",
                    item.subject.c_str(), seconds, listed, files, bytes);
        for (const std::u16string& call : preview.calls)
            if (call.rfind(u"leftout:", 0) == 0)
                std::printf("              note: %s\n", Utf16ToUtf8(call.substr(8)).c_str());
    }
}

void Run(const std::string& layout, int64_t items, const std::string& dataFolder) {
    const bool newer = layout == "2013";
    const uint32_t revision = newer ? 20 : 9;
    const uint32_t pageSize = newer ? 32768 : 4096;
    const std::string edb =
        dataFolder + "/item-bench-" + layout + "-" + std::to_string(items) + ".edb";
    if (access(edb.c_str(), R_OK) != 0) {
        std::printf("writing %s ...\n", edb.c_str());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        esewriter::WriteExchangeDatabase(Describe(revision, pageSize, items), edb, "");
        std::printf("written in %.1f s\n", Seconds(start));
    }
    {
        // Into the page cache before anything is timed.
        std::ifstream in(edb, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
        }
    }

    const std::string work = dataFolder + "/item-bench-work-" + std::to_string(getpid()) + "/";
    // The reader empties its work folder when it goes; the folder itself goes after it.
    const RemovedAtEnd workFolder{work};
    RecordingReader recording(work, pageSize, revision);
    if (!recording.ScanAndList(edb, u"bench.edb", u"Mailbox 00/Inbox")) return;
    CEdbReader& reader = recording.reader;
    recording_panes::RecordingPreview& preview = recording.preview;
    std::printf("layout %s (revision %u), %zu items listed\n", layout.c_str(), revision,
                recording.grid.rows.size());

    struct Measured {
        const char* name;
        uint64_t key;
        int runs;
    };
    for (const Measured& m :
         {Measured{"typical", 0x0001000100000001, 21}, Measured{"big", 0x0001000100000002, 1},
          Measured{"many", 0x0001000100000003, 5},
          Measured{"recipients", 0x0001000100000004, 11}}) {
        std::vector<double> times;
        long growth = 0;
        for (int run = 0; run < m.runs; ++run) {
            preview.calls.clear();
            const int64_t key = static_cast<int64_t>(m.key);
            CItemRecord record;
            std::u16string recipients;
            std::u16string from;
            ResetPeak();
            const long before = StatusKiB("VmRSS:");
            const auto start = std::chrono::steady_clock::now();
            reader.LoadItemContent(0, &key, recipients, from, &record, false);
            times.push_back(Seconds(start));
            growth = std::max(growth, StatusKiB("VmHWM:") - before);
        }
        std::sort(times.begin(), times.end());
        std::printf("  %-11s %9.2f ms  (median of %d)  peak growth %6ld KiB  %zu preview calls\n",
                    m.name, times[times.size() / 2] * 1000, m.runs, growth, preview.calls.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string layout = "both";
    int64_t items = 200000;
    std::string data = "/tmp";
    const bool hostile = argc > 1 && std::string(argv[1]) == "hostile";
    for (int i = hostile ? 2 : 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--layout")
            layout = argv[i + 1];
        else if (arg == "--items")
            items = std::atoll(argv[i + 1]);
        else if (arg == "--data")
            data = argv[i + 1];
    }
    if (hostile) {
        for (const std::string l : {"2013", "2003"})
            if (layout == "both" || layout == l) RunHostile(l, data);
        return 0;
    }
    {
        const Bytes hostile = HostileRecipients();
        const CColumnValue value(hostile.data(), static_cast<uint32_t>(hostile.size()));
        for (const bool recipients : {true, false}) {
            std::vector<double> times;
            size_t length = 0;
            for (int run = 0; run < 11; ++run) {
                const auto start = std::chrono::steady_clock::now();
                length = (recipients ? value.DecodeRecipients() : value.DecodeAddressList()).size();
                times.push_back(Seconds(start));
            }
            std::sort(times.begin(), times.end());
            std::printf("hostile 64 KiB value: %-17s %7.2f ms (median of 11), %zu characters\n",
                        recipients ? "DecodeRecipients" : "DecodeAddressList", times[5] * 1000,
                        length);
        }
    }
    for (const std::string l : {"2013", "2003"})
        if (layout == "both" || layout == l) Run(l, items, data);
    return 0;
}
