// Fuzz target for the attachment files of an item load and the archive built from them: lists of
// attachment rows whose data share long values (of one table or of two tables whose ids repeat),
// name values that do not exist, collide in their names past the numbered forms, and meet a small
// bound on the data written. The files stay within the bound, every named attachment gets a path
// (empty when it has no file), and the archive embeds each file there is once.
//
// Input: one byte choosing the bound (in KiB), then records of three bytes: a name (an index into
// the names below), the data (bit 7: from "1-24" rather than "1-23"; bit 6: a long-value id of
// bits 0 to 2, else inline data of bits 0 to 5 bytes), and how many rows repeat it (n below 240:
// 1 + n % 16; else 1 + 100 * (n - 239), for names that run out of numbered forms).
#include <gmime/gmime.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/mail/mime_archive.h"
#include "tests/store/recording_fakes.h"
#include "tests/support/inbox_json.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

namespace {

// Rows one input makes at most: past kMaxNameNumbers, so that one name runs out of forms.
constexpr size_t kMostRows = kMaxNameNumbers + 100;

const std::u16string kNames[] = {u"same.txt", u"a.bin",     u"",          u"..",
                                 u"x.txt",    u"x (2).txt", u"dir/x.txt", u"b"};

// A database of the older layout whose "1-23" holds long values 1 to 3 (3000, 9000 and 20000
// bytes) and whose "1-24" holds long value 1 (5000 bytes); ids past them name nothing.
struct Fixture {
    std::string folder;
    std::unique_ptr<CEdbReader> reader;
    fakes::RecordingTree tree;
};

Fixture* MakeFixture() {
    // The fixture lives as long as the process; its folder goes with it.
    static const FreshFolder kFolder("fuzz-attachment-files", "/tmp");
    auto* fixture = new Fixture;
    fixture->folder = kFolder.Path() + "/";
    ::setenv("XDG_DATA_HOME", (fixture->folder + "data").c_str(), 1);
    const std::string items = R"([{"key": "0001000100000001", "subject": "Files", "from": "Bob",
      "attachments": [
        {"name": "a", "data": {"repeat": "A", "size": 3000, "storage": "separated"}},
        {"name": "b", "data": {"repeat": "B", "size": 9000, "storage": "separated"}},
        {"name": "c", "data": {"repeat": "C", "size": 20000, "storage": "separated"}},
        {"name": "d", "table": "1-24",
         "data": {"repeat": "D", "size": 5000, "storage": "separated"}}]}])";
    const auto description = esewriter::ExchangeDescriptionFromJson(
        esewriter::JsonValue::Parse(InboxDatabaseJson("exchange2003", "Alice", items)),
        fixture->folder);
    const std::string edb = fixture->folder + "items.edb";
    esewriter::WriteExchangeDatabase(description, edb, fixture->folder + "items.stm");
    fixture->reader = std::make_unique<CEdbReader>(fixture->folder);
    CEdbReader& reader = *fixture->reader;
    reader.SetDatabaseFormat(description.pageSize,
                             static_cast<int32_t>(description.formatRevision));
    reader.rootItem = fixture->tree.InsertItem(u"items.edb", 9, kTreeRoot);
    if (!reader.ScanDatabase(edb, "", description.pageSize, &fixture->tree)) __builtin_trap();
    return fixture;
}

// The regular files of a folder, each file once however many names it has: (device, inode)
// with its size.
std::set<std::pair<dev_t, ino_t>> FilesIn(const std::string& folder, uint64_t* bytes) {
    std::set<std::pair<dev_t, ino_t>> files;
    *bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (files.emplace(info.st_dev, info.st_ino).second)
            *bytes += static_cast<uint64_t>(info.st_size);
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* fixture = MakeFixture();
    if (size < 1) return 0;
    CEdbReader& reader = *fixture->reader;
    reader.itemFilesBytesMost = uint64_t{data[0]} * 1024;

    CAttachmentList list;
    size_t named = 0;
    for (size_t p = 1; p + 3 <= size && list.Count() < kMostRows; p += 3) {
        const std::u16string& name = kNames[data[p] % std::size(kNames)];
        const uint8_t kind = data[p + 1];
        std::vector<uint8_t> bytes;
        if (kind & 0x40) {
            bytes = {static_cast<uint8_t>(kind & 7), 0, 0, 0};  // a long-value id
        } else {
            bytes.assign(kind & 0x3f, static_cast<uint8_t>(p));
            if (bytes.size() <= 6) bytes.resize(7, 0);  // longer than a reference
        }
        const size_t repeats =
            data[p + 2] < 240 ? 1 + data[p + 2] % 16 : 1 + 100 * size_t{data[p + 2] - 239u};
        for (size_t n = 0; n < repeats && list.Count() < kMostRows; ++n) {
            list.fileNames.push_back(name);
            list.mimeTypes.emplace_back(u"application/octet-stream");
            list.contentIds.emplace_back();
            list.secondNames.emplace_back();
            list.keys.push_back(0);
            list.data.emplace_back(bytes.data(), static_cast<uint32_t>(bytes.size()));
            list.sourceTables.emplace_back(kind & 0x80 ? u"1-24" : u"1-23");
            if (!name.empty()) ++named;
        }
    }

    const std::string target = fixture->folder + "target/";
    std::filesystem::remove_all(target);
    if (::mkdir(target.c_str(), 0700) != 0) __builtin_trap();
    std::vector<std::string> paths;
    reader.SaveAttachmentFiles(target, &paths, list);
    if (paths.size() != named) __builtin_trap();
    uint64_t bytes = 0;
    const auto files = FilesIn(target, &bytes);
    if (bytes > reader.itemFilesBytesMost) __builtin_trap();
    std::set<std::pair<dev_t, ino_t>> withPaths;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) __builtin_trap();
        withPaths.emplace(info.st_dev, info.st_ino);
    }
    if (withPaths != files) __builtin_trap();

    // The archive: one part per file, whatever number of attachments name it.
    const std::string html = fixture->folder + "body.html";
    { std::ofstream(html) << "<html><body>Files</body></html>"; }
    const std::string archive =
        BuildMhtFile(fixture->folder, html, MhtAttachmentsOf(list, paths), u"", u"", u"", u"");
    if (archive == html) __builtin_trap();
    MimeMessagePtr message = LoadEmlMessage(archive);
    if (!message) __builtin_trap();
    GMimeObject* container =
        g_mime_multipart_get_part(GMIME_MULTIPART(g_mime_message_get_mime_part(message.get())), 0);
    const int parts = g_mime_multipart_get_count(GMIME_MULTIPART(container)) - 1;
    if (static_cast<size_t>(parts) != files.size()) __builtin_trap();
    std::filesystem::remove(archive);
    return 0;
}
