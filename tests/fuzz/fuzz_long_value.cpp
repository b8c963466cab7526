// Fuzz target: a small database file built from the input (a valid header, then up to 12 pages of
// long-value leaves, long-value roots and branches whose nodes, keys, chunk bytes, chain links and
// child numbers come from the input, optionally overwritten with raw input bytes), opened through
// the file object and the header reader, then read as the store reads a long value: a keyed walk
// of the long-value tree from a root page, and the chain of leaf pages from a first page.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ese/btree_walk.h"
#include "ese/database_header.h"
#include "ese/page_decoder.h"
#include "platform/raw_file.h"
#include "tools/support/fresh_tmpdir.h"

namespace {

constexpr uint32_t kPageSizes[] = {4096, 8192, 16384, 32768};
constexpr uint32_t kRevisions[] = {0x09, 0x0e, 0x11, 0x14, 0xc8, 0x09, 0x11, 0x14};
constexpr uint32_t kHeaderPageSizes[] = {0, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 3000};
constexpr uint32_t kPageFlags[] = {
    0x2882,  // long-value leaf
    0x0082,  // long-value leaf, older layout
    0x2881,  // long-value root
    0x0081,  // long-value root, older layout
    0x2880,  // long-value branch
    0x2883,  // long-value root that is a leaf
    0x2802,  // data leaf
    0x2801,  // data root
};
constexpr size_t kMaxPages = 12;

// Reads the input front to back; past its end a read gives its fallback, chosen so that a short
// input still builds a long-value leaf with a few nodes of the wanted long value.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte(uint8_t fallback = 0) { return pos_ < size_ ? data_[pos_++] : fallback; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    size_t Left() const { return size_ - pos_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
void PutBig32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

struct Node {
    uint8_t flags = 0;  // 1 version, 2 deleted, 4 compressed key
    uint16_t prefixLength = 0;
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
};

// Lays out nodes on a page: header, node data back to back, tags from the end.
void LayOutPage(uint8_t* page, uint32_t pageSize, const std::vector<Node>& nodes) {
    const uint32_t header = pageSize > 8192 ? 80 : 40;
    uint32_t offset = 0;
    uint32_t count = 0;
    for (const Node& node : nodes) {
        const bool compressed = (node.flags & 4) != 0;
        std::vector<uint8_t> bytes;
        if (compressed) {
            bytes.resize(2);
            Put16(bytes.data(), node.prefixLength);
        }
        const size_t at = bytes.size();
        bytes.resize(at + 2);
        Put16(bytes.data() + at, static_cast<uint32_t>(node.key.size()));
        bytes.insert(bytes.end(), node.key.begin(), node.key.end());
        bytes.insert(bytes.end(), node.data.begin(), node.data.end());
        if (count == 0) bytes.assign(node.key.begin(), node.key.end());  // tag 0: the prefix
        if (header + offset + bytes.size() + 4 * (count + 1) >= pageSize) break;
        if (pageSize > 8192 && count > 0 && bytes.size() >= 2)
            bytes[1] = static_cast<uint8_t>((bytes[1] & 0x1F) | (node.flags << 5));
        std::memcpy(page + header + offset, bytes.data(), bytes.size());
        uint8_t* tag = page + pageSize - 4 * (count + 1);
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        Put16(tag, size);
        Put16(tag + 2, pageSize > 8192 || count == 0 ? offset : offset | (node.flags << 13));
        offset += size;
        ++count;
    }
    Put16(page + 32, offset);
    Put16(page + 34, count);
}

void WriteHeader(uint8_t* header, uint32_t pageSize, uint32_t revision, uint32_t fieldPageSize) {
    Put32(header + 4, 0x89ABCDEF);
    Put32(header + 8, 0x620);
    Put32(header + 52, 3);
    Put32(header + 232, revision);
    Put32(header + 236, fieldPageSize);
    header[667] = 1;
    uint32_t sum = 0x89ABCDEF;
    for (uint32_t i = 4; i + 4 <= pageSize; i += 4) {
        uint32_t word;
        std::memcpy(&word, header + i, 4);
        sum ^= word;
    }
    Put32(header, sum);
}

size_t g_progressCalls = 0;
size_t g_progressBound = 0;

bool CountProgress(void*) {
    if (++g_progressCalls > g_progressBound) std::abort();  // the walk entered a page twice
    return false;
}

std::string WorkFolder() {
    static std::string folder = [] {
        const std::string made = MakeFreshFolder("/tmp", "vantor-fuzz-lv");
        if (made.empty()) std::abort();
        return made + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t control = in.Byte();
    const uint32_t pageSize = kPageSizes[control & 3];
    const uint32_t revision = kRevisions[(control >> 2) & 7];
    const bool raw = (control & 0x20) != 0;
    const bool header = (control & 0x40) != 0;
    const bool lid64 = (control & 0x80) != 0;
    const size_t pageCount = 1 + in.Byte(1) % kMaxPages;
    const uint32_t lid = 1 + in.Byte() % 4;
    const uint32_t rootPage = in.Byte(1) % (pageCount + 2);
    const uint32_t firstPage = in.Byte(1) % (pageCount + 2);

    std::vector<uint8_t> file((pageCount + 2) * pageSize, 0);
    for (size_t p = 1; p <= pageCount; ++p) {
        uint8_t* page = file.data() + (p + 1) * pageSize;
        const uint8_t kind = in.Byte();
        const uint32_t flags = kPageFlags[kind & 7];
        Put32(page + 4, static_cast<uint32_t>(p));
        Put32(page + 16, in.Byte() % (pageCount + 3));                             // previous page
        Put32(page + 20, in.Byte(static_cast<uint8_t>(p + 1)) % (pageCount + 3));  // next page
        Put32(page + 24, 7);                                                       // objidFDP
        Put32(page + 36, flags);
        const bool branch = (flags & 2) == 0 && (kind & 8) == 0;

        std::vector<Node> nodes;
        Node prefix;
        prefix.key.resize(in.Byte() % 13);
        for (uint8_t& b : prefix.key) b = in.Byte();
        nodes.push_back(prefix);
        const size_t count = in.Byte(3) % 9;
        for (size_t i = 0; i < count; ++i) {
            Node node;
            const uint8_t shape = in.Byte();
            node.flags = shape & 7;
            node.prefixLength = (shape >> 3) & 0x0F;
            // Key: the id, then (for a chunk) its offset; sometimes a short or odd key.
            const size_t idBytes = lid64 ? 8 : 4;
            node.key.resize(idBytes + ((shape & 0x80) ? 0 : 4));
            if (lid64) {
                PutBig32(node.key.data(), 0x80000000u);
                PutBig32(node.key.data() + 4, (shape & 0x40) ? lid + 1 : lid);
            } else {
                PutBig32(node.key.data(), (shape & 0x40) ? lid + 1 : lid);
            }
            if (node.key.size() > idBytes) PutBig32(node.key.data() + idBytes, in.Word());
            const size_t cut = in.Byte() % 16;
            if (cut > 12)
                node.key.resize(node.key.size() > cut - 12 ? node.key.size() - (cut - 12) : 0);
            node.prefixLength =
                static_cast<uint16_t>(std::min<size_t>(node.prefixLength, prefix.key.size()));
            if (node.prefixLength > 0 && node.key.size() >= node.prefixLength)
                node.key.erase(node.key.begin(), node.key.begin() + node.prefixLength);
            if (branch) {
                node.data.resize(4);
                Put32(node.data.data(), in.Byte() % (pageCount + 3));
            } else if ((shape & 0x80) != 0) {
                node.data.resize(8);  // a long value's root: reference count and size
                Put32(node.data.data(), 1);
                Put32(node.data.data() + 4, in.Word());
            } else {
                node.data.resize(in.Byte(40) + ((in.Byte() & 1) ? 256 : 0));
                for (uint8_t& b : node.data) b = in.Byte(0x41);
            }
            nodes.push_back(std::move(node));
        }
        LayOutPage(page, pageSize, nodes);
    }

    // Raw overwrites: (page, offset, length, bytes) until the input runs out.
    while (raw && in.Left() >= 4) {
        const size_t p = 1 + in.Byte() % pageCount;
        const uint32_t offset = in.Word() % pageSize;
        const uint32_t length = std::min<uint32_t>(in.Byte(), pageSize - offset);
        uint8_t* at = file.data() + (p + 1) * pageSize + offset;
        for (uint32_t i = 0; i < length; ++i) at[i] = in.Byte();
    }

    const uint32_t fieldPageSize =
        header ? kHeaderPageSizes[in.Byte() % std::size(kHeaderPageSizes)] : pageSize;
    WriteHeader(file.data(), pageSize, revision, fieldPageSize);
    std::memcpy(file.data() + pageSize, file.data(), pageSize);
    // A truncated last page now and then.
    if (header && (fieldPageSize & 1) == 0 && (in.Byte() & 3) == 0)
        file.resize(file.size() - pageSize / 2);

    static const int fd = ::memfd_create("vantor-fuzz-lv", 0);
    if (fd < 0) std::abort();
    if (::ftruncate(fd, 0) != 0) std::abort();
    if (::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        std::abort();

    CRawFile databaseFile;
    if (!databaseFile.Open("/proc/self/fd/" + std::to_string(fd), false)) std::abort();
    EseDatabaseInfo info;
    if (!ReadDatabaseHeader(databaseFile, info)) return 0;

    static CEsePageDecoder decoder;
    decoder.pageSize = info.pageSize;
    decoder.formatRevision = info.formatRevision;
    decoder.fileSize = databaseFile.Size();
    decoder.databaseFile = &databaseFile;
    decoder.workFolder = WorkFolder();

    const std::string output = WorkFolder() + "value.bin";
    const int64_t key = static_cast<int64_t>(static_cast<uint64_t>(lid) << 32);

    // A keyed walk of the tree enters each page at most once.
    CBTreeWalk walk(decoder);
    g_progressCalls = 0;
    g_progressBound = 2 * (pageCount + 3);
    walk.cancelCheck = &CountProgress;
    VisitedPages visited;
    walk.Walk(rootPage, visited, nullptr, key, output, nullptr);
    std::remove(output.c_str());

    // The chain from a first page reads each page at most once.
    if (std::FILE* out = std::fopen(output.c_str(), "w+b")) {
        LongValueChain chain;
        uint32_t next = 0;
        int64_t page = firstPage;
        size_t steps = 0;
        while (decoder.ReadLongValuePage(page, out, key, chain, next)) {
            if (++steps > pageCount + 2) std::abort();  // a loop in the chain was followed
            page = next;
        }
        std::fclose(out);
    }
    std::remove(output.c_str());

    decoder.ReadLongValueToFile(firstPage, output, key);
    std::remove(output.c_str());
    decoder.databaseFile = nullptr;
    return 0;
}
