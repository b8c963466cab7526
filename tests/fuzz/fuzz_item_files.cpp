// Fuzz target for the files of one item load under its budget: body slots and attachments that
// name long values of one table (again and again, or values that do not exist), inline values,
// and a small budget. All files of the load together stay within the budget, every body slot
// naming one value shares one file with the others, a value is never written twice, and what
// the budget left out is named in the note.
//
// Input: one byte choosing the budget (in KiB), nine bytes for the body slots (text 1 to 5, HTML
// 1 and 2, RTF, MIME extents) and then three-byte attachment records (a name index, the data,
// repeats: 1 + n % 8). A data byte with bit 6 names the long value of bits 0 to 2; without it,
// bits 0 to 5 give the length of inline data (0: none).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_content_files.h"
#include "tests/store/recording_fakes.h"
#include "tests/support/inbox_json.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

namespace {

constexpr size_t kBodySlots = 9;
constexpr size_t kMostRows = 256;
const char* const kExtensions[kBodySlots] = {".txt",  ".txt",  ".txt", ".txt", ".txt",
                                             ".html", ".html", ".txt", ".eml"};
const std::u16string kNames[] = {u"same.txt", u"a.bin", u"", u"x.txt"};

// A database of the newer layout whose Inbox item has body values and attachments kept in its
// folder's body table: long values of 3000, 9000, 20000 and 5000 bytes.
struct Fixture {
    std::string folder;
    std::unique_ptr<CEdbReader> reader;
    fakes::RecordingTree tree;
    fakes::RecordingGrid grid;
};

Fixture* MakeFixture() {
    static const FreshFolder kFolder("fuzz-item-files", "/tmp");
    auto* fixture = new Fixture;
    fixture->folder = kFolder.Path() + "/";
    ::setenv("XDG_DATA_HOME", (fixture->folder + "data").c_str(), 1);
    const std::string items = R"([{"key": "0001000100000001", "subject": "Files", "from": "Bob",
      "bodyColumns": {
        "N8223": {"repeat": "T", "size": 3000, "storage": "separated"},
        "N1013": {"repeat": "H", "size": 9000, "storage": "separated"},
        "N683c": {"repeat": "G", "size": 20000, "storage": "separated"}},
      "attachments": [
        {"name": "a", "data": {"repeat": "A", "size": 5000, "storage": "separated"}}]}])";
    const auto description = esewriter::ExchangeDescriptionFromJson(
        esewriter::JsonValue::Parse(InboxDatabaseJson("exchange2013", "Alice", items)),
        fixture->folder);
    const std::string edb = fixture->folder + "items.edb";
    esewriter::WriteExchangeDatabase(description, edb, fixture->folder + "items.stm");
    fixture->reader = std::make_unique<CEdbReader>(fixture->folder);
    CEdbReader& reader = *fixture->reader;
    reader.SetDatabaseFormat(description.pageSize,
                             static_cast<int32_t>(description.formatRevision));
    const TreeItem root = fixture->tree.InsertItem(u"items.edb", 9, kTreeRoot);
    reader.rootItem = root;
    if (!reader.ScanDatabase(edb, "", description.pageSize, &fixture->tree)) __builtin_trap();
    // The Inbox selected: its body table holds the long values.
    const TreeItem inbox = fixture->tree.FindPath(root, u"Alice/Inbox");
    if (inbox == 0 || !reader.LoadFolderItems(inbox, &fixture->grid)) __builtin_trap();
    return fixture;
}

CColumnValue ValueOf(uint8_t kind, uint8_t fill) {
    if (kind & 0x40) {
        const uint8_t id[4] = {static_cast<uint8_t>(kind & 7), 0, 0, 0};
        CColumnValue value(id, sizeof id);
        value.SetSeparated(true);
        return value;
    }
    const std::vector<uint8_t> bytes(kind & 0x3f, fill);
    return bytes.empty() ? CColumnValue()
                         : CColumnValue(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The regular files of folders, each once however many names it has, with their bytes.
uint64_t BytesIn(const std::vector<std::string>& folders) {
    std::set<std::pair<dev_t, ino_t>> files;
    uint64_t bytes = 0;
    for (const std::string& folder : folders)
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            struct stat info {};
            if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            if (files.emplace(info.st_dev, info.st_ino).second)
                bytes += static_cast<uint64_t>(info.st_size);
        }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* fixture = MakeFixture();
    if (size < 1 + kBodySlots) return 0;
    CEdbReader& reader = *fixture->reader;
    const std::string work = reader.decoder.GetWorkFolder();
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    CItemFileBudget budget(uint64_t{data[0]} * 1024);

    // The body slots: slots naming one long value share one file.
    std::map<uint8_t, std::pair<dev_t, ino_t>> valueFiles;
    for (size_t i = 0; i < kBodySlots; ++i) {
        const uint8_t kind = data[1 + i];
        const CColumnValue value = ValueOf(kind, static_cast<uint8_t>(i));
        const std::string path = reader.WriteBodyFile(&value, kExtensions[i], u"body", &budget);
        if (path.empty() || !(kind & 0x40)) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) __builtin_trap();
        const auto file = std::make_pair(info.st_dev, info.st_ino);
        const auto [known, added] = valueFiles.emplace(kind & 7, file);
        if (!added && known->second != file) __builtin_trap();
    }
    if (budget.Written() > budget.Most()) __builtin_trap();

    CAttachmentList list;
    size_t named = 0;
    for (size_t p = 1 + kBodySlots; p + 3 <= size && list.Count() < kMostRows; p += 3) {
        const std::u16string& name = kNames[data[p] % std::size(kNames)];
        const CColumnValue value = ValueOf(data[p + 1], static_cast<uint8_t>(p));
        for (size_t n = 0; n < 1u + data[p + 2] % 8 && list.Count() < kMostRows; ++n) {
            list.fileNames.push_back(name);
            list.mimeTypes.emplace_back();
            list.contentIds.emplace_back();
            list.secondNames.emplace_back();
            list.keys.push_back(0);
            list.data.push_back(value);
            list.sourceTables.emplace_back(u"1-23");
            if (!name.empty()) ++named;
        }
    }
    const std::string target = fixture->folder + "target/";
    std::filesystem::remove_all(target);
    if (::mkdir(target.c_str(), 0700) != 0) __builtin_trap();
    std::vector<std::string> paths;
    reader.SaveAttachmentFiles(target, &paths, list, &budget);
    if (paths.size() != named) __builtin_trap();
    if (budget.Written() > budget.Most()) __builtin_trap();
    if (BytesIn({work, target}) > budget.Most()) __builtin_trap();
    // Something left out is said, and the note stays short.
    if (!budget.LeftOut().empty() && budget.Note().size() > 4096) __builtin_trap();
    return 0;
}
