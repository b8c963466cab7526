// Damaged databases: copies of the real test databases (and of written ones) are damaged in
// deterministic ways (bit flips, zeroed pages, truncation, branch pages pointing back up,
// long-value chains that loop, tag counts and offsets out of range, records with huge offsets)
// and then read as esewalk reads them: header, catalog, every table, long values. The reader must
// not crash (the sanitizer build catches undefined behaviour), must enter no page of a walk twice
// (counted through the progress callback, stopped at ten times the file's page count), and must
// keep its rows and values bounded by what the file can hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ese/catalog.h"
#include "ese/database_header.h"
#include "ese/page_header.h"
#include "tests/ese/damage_walk.h"
#include "tests/ese/test_database.h"
#include "tests/ese/written_design.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_data.h"
#include "tools/support/fresh_tmpdir.h"
#include "tools/writer/ese_database_writer.h"
#include "tools/writer/sample_design.h"

namespace {

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(Get16(p)) | (static_cast<uint32_t>(Get16(p + 2)) << 16);
}
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// Where the pages of a database are, found by reading the page headers directly (independently
// of the reader under test): pages in use, branch pages, data leaves, long-value leaves and the
// root page of each tree.
struct FileMap {
    uint32_t pageSize = 0;
    uint32_t header = 40;
    uint32_t pageCount = 0;
    std::vector<uint32_t> inUse;
    std::vector<uint32_t> branches;
    std::vector<uint32_t> dataLeaves;
    std::vector<uint32_t> longValueLeaves;
    std::map<uint32_t, uint32_t> roots;  // objidFDP -> root page
    std::map<uint32_t, std::vector<uint32_t>> longValueLeavesByTree;
    std::vector<uint32_t> longValueIds;  // the first ids found on long-value leaves

    size_t Offset(uint32_t page) const { return (static_cast<size_t>(page) + 1) * pageSize; }
};

// One node of a page: its data (after the tag's offset) and size, and its flags.
struct NodeRef {
    size_t start = 0;  // file offset of the node's first byte
    uint32_t size = 0;
    uint8_t flags = 0;
};

std::vector<NodeRef> NodesOf(const Bytes& file, const FileMap& map, uint32_t page) {
    std::vector<NodeRef> nodes;
    const size_t base = map.Offset(page);
    const uint8_t* p = file.data() + base;
    const uint32_t count = Get16(p + 34) & 0x0FFF;
    const bool small = map.pageSize <= 8192;
    const uint32_t mask = small ? 0x1FFF : 0x7FFF;
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* tag = p + map.pageSize - 4 * (i + 1);
        const uint32_t size = Get16(tag) & mask;
        const uint32_t offset = Get16(tag + 2) & mask;
        if (map.header + offset + size >= map.pageSize || size < 4) continue;
        NodeRef node;
        node.start = base + map.header + offset;
        node.size = size;
        node.flags = small ? static_cast<uint8_t>(Get16(tag + 2) >> 13)
                           : static_cast<uint8_t>(p[map.header + offset + 1] >> 5);
        nodes.push_back(node);
    }
    return nodes;
}

// Adds the long-value ids of a long-value leaf's nodes (key: the page's common prefix up to the
// node's prefix length, then its suffix; the id is the key's first 4 bytes, or bytes 4 to 7 when
// the top bit is set).
void CollectLongValueIds(const Bytes& file, FileMap& map, uint32_t page) {
    const uint8_t* p = file.data() + map.Offset(page);
    const bool small = map.pageSize <= 8192;
    const uint32_t mask = small ? 0x1FFF : 0x7FFF;
    const uint8_t* tag0 = p + map.pageSize - 4;
    const uint32_t prefixSize = Get16(tag0) & mask;
    const uint8_t* prefix = p + map.header + (Get16(tag0 + 2) & mask);
    if (map.header + (Get16(tag0 + 2) & mask) + prefixSize >= map.pageSize) return;
    for (const NodeRef& node : NodesOf(file, map, page)) {
        const bool compressed = (node.flags & 4) != 0;
        const uint8_t* n = file.data() + node.start;
        const uint32_t prefixLength = compressed ? std::min(Get16(n) & 0x1FFFu, prefixSize) : 0;
        const uint8_t* suffix = n + (compressed ? 4 : 2);
        const uint32_t suffixLength = Get16(n + (compressed ? 2 : 0)) & 0x1FFF;
        if ((compressed ? 4 : 2) + suffixLength > node.size) continue;
        uint8_t key[8] = {};
        for (uint32_t i = 0; i < 8 && i < prefixLength + suffixLength; ++i)
            key[i] = i < prefixLength ? prefix[i] : suffix[i - prefixLength];
        if (prefixLength + suffixLength < 4) continue;
        uint32_t id = static_cast<uint32_t>(key[0] << 24 | key[1] << 16 | key[2] << 8 | key[3]);
        if ((key[0] & 0x80) != 0)
            id = static_cast<uint32_t>(key[4] << 24 | key[5] << 16 | key[6] << 8 | key[7]);
        if (id != 0 && map.longValueIds.size() < 4 &&
            std::find(map.longValueIds.begin(), map.longValueIds.end(), id) ==
                map.longValueIds.end())
            map.longValueIds.push_back(id);
    }
}

FileMap MapFile(const Bytes& file) {
    FileMap map;
    if (file.size() < 1024) return map;
    map.pageSize = Get32(file.data() + 236);
    if (map.pageSize == 0) map.pageSize = 4096;
    map.header = map.pageSize > 8192 ? 80 : 40;
    map.pageCount = static_cast<uint32_t>(file.size() / map.pageSize - 2);
    for (uint32_t page = 1; page <= map.pageCount; ++page) {
        const uint8_t* p = file.data() + map.Offset(page);
        const uint32_t flags = Get32(p + 36);
        const uint32_t tags = Get16(p + 34) & 0x0FFF;
        if (flags == 0 || tags == 0 || tags * 4 >= map.pageSize - map.header) continue;
        map.inUse.push_back(page);
        const uint32_t objid = Get32(p + 24);
        if ((flags & 1) != 0 && map.roots.count(objid) == 0) map.roots[objid] = page;
        if ((flags & 0x20) != 0) continue;  // space trees
        if ((flags & 2) == 0) {
            if (tags > 1) map.branches.push_back(page);
        } else if ((flags & 0x80) != 0) {
            map.longValueLeaves.push_back(page);
            map.longValueLeavesByTree[objid].push_back(page);
        } else if ((flags & 0x40) == 0) {
            map.dataLeaves.push_back(page);
        }
    }
    for (const uint32_t page : map.longValueLeaves) CollectLongValueIds(file, map, page);
    return map;
}

// The first byte of a leaf node's record (after its key), or 0 when it lies outside the node.
size_t RecordStart(const Bytes& file, const NodeRef& node) {
    const bool compressed = (node.flags & 4) != 0;
    const size_t keyAt = node.start + (compressed ? 2 : 0);
    const uint32_t keyLength = Get16(file.data() + keyAt) & 0x1FFF;
    const size_t record = keyAt + 2 + keyLength;
    return record + 4 <= node.start + node.size ? record : 0;
}

using Mutate = std::function<bool(Bytes&, const FileMap&, std::mt19937&)>;

struct MutationKind {
    const char* name;
    Mutate mutate;  // false: the file holds nothing this mutation applies to
    int repeats;    // how many seeded instances per file
};

template <typename T>
T Pick(const std::vector<T>& items, std::mt19937& random) {
    return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
}

bool FlipBits(Bytes& file, const FileMap& map, std::mt19937& random, int count) {
    if (map.inUse.empty()) return false;
    for (int i = 0; i < count; ++i) {
        const size_t at = map.Offset(Pick(map.inUse, random)) +
                          std::uniform_int_distribution<size_t>(0, map.pageSize - 1)(random);
        file[at] ^= static_cast<uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
    }
    return true;
}

// Sets every child of a branch page to `target(page)`.
bool RewriteChildren(Bytes& file, const FileMap& map, std::mt19937& random,
                     const std::function<uint32_t(uint32_t objid, uint32_t page)>& target) {
    if (map.branches.empty()) return false;
    const uint32_t page = Pick(map.branches, random);
    const uint32_t objid = Get32(file.data() + map.Offset(page) + 24);
    bool any = false;
    for (const NodeRef& node : NodesOf(file, map, page)) {
        Put32(file.data() + node.start + node.size - 4, target(objid, page));
        any = true;
    }
    return any;
}

bool DamageRecords(Bytes& file, const FileMap& map, std::mt19937& random,
                   const std::function<void(uint8_t* record, size_t room)>& damage) {
    if (map.dataLeaves.empty()) return false;
    bool any = false;
    for (int round = 0; round < 3; ++round) {
        const uint32_t page = Pick(map.dataLeaves, random);
        for (const NodeRef& node : NodesOf(file, map, page)) {
            const size_t record = RecordStart(file, node);
            if (record == 0) continue;
            damage(file.data() + record, node.start + node.size - record);
            any = true;
        }
    }
    return any;
}

const std::vector<MutationKind>& MutationKinds() {
    static const std::vector<MutationKind> kinds = {
        {"one bit flipped",
         [](Bytes& f, const FileMap& m, std::mt19937& r) { return FlipBits(f, m, r, 1); }, 4},
        {"eight bits flipped",
         [](Bytes& f, const FileMap& m, std::mt19937& r) { return FlipBits(f, m, r, 8); }, 4},
        {"64 bits flipped",
         [](Bytes& f, const FileMap& m, std::mt19937& r) { return FlipBits(f, m, r, 64); }, 3},
        {"a page zeroed",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             if (m.inUse.empty()) return false;
             std::fill_n(f.begin() + static_cast<std::ptrdiff_t>(m.Offset(Pick(m.inUse, r))),
                         m.pageSize, 0);
             return true;
         },
         2},
        {"the catalog root zeroed",
         [](Bytes& f, const FileMap& m, std::mt19937&) {
             if (m.pageCount < kCatalogRootPage) return false;
             std::fill_n(f.begin() + static_cast<std::ptrdiff_t>(m.Offset(kCatalogRootPage)),
                         m.pageSize, 0);
             return true;
         },
         1},
        {"truncated inside a page in use",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             if (m.inUse.empty()) return false;
             const size_t at = m.Offset(Pick(m.inUse, r)) +
                               std::uniform_int_distribution<size_t>(1, m.pageSize - 1)(r);
             f.resize(at);
             return true;
         },
         2},
        {"truncated to the header pages and a few bytes",
         [](Bytes& f, const FileMap& m, std::mt19937&) {
             f.resize(std::min<size_t>(f.size(), 2 * static_cast<size_t>(m.pageSize) + 100));
             return true;
         },
         1},
        {"header bits flipped",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             for (int i = 0; i < 4; ++i)
                 f[std::uniform_int_distribution<size_t>(0, 2 * m.pageSize - 1)(r)] ^= 0x10;
             return true;
         },
         1},
        {"branch children pointing back to the tree's root",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             return RewriteChildren(f, m, r, [&m](uint32_t objid, uint32_t page) {
                 const auto root = m.roots.find(objid);
                 return root == m.roots.end() ? page : root->second;
             });
         },
         2},
        {"branch children pointing to their own page",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             return RewriteChildren(f, m, r, [](uint32_t, uint32_t page) { return page; });
         },
         1},
        {"branch children beyond the end of the file",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             return RewriteChildren(f, m, r, [](uint32_t, uint32_t page) {
                 return page % 2 ? 0xFFFFFFFFu : 0x7FFFFFFFu;
             });
         },
         1},
        {"long-value chain looping to its own page",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             if (m.longValueLeaves.empty()) return false;
             const uint32_t page = Pick(m.longValueLeaves, r);
             Put32(f.data() + m.Offset(page) + 20, page);
             return true;
         },
         1},
        {"long-value chain looping to an earlier page",
         [](Bytes& f, const FileMap& m, std::mt19937&) {
             bool any = false;
             for (const auto& [objid, leaves] : m.longValueLeavesByTree) {
                 if (leaves.size() < 2) continue;
                 Put32(f.data() + m.Offset(leaves.back()) + 20, leaves.front());
                 any = true;
             }
             return any;
         },
         1},
        {"tag counts out of range",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             if (m.inUse.empty()) return false;
             const uint16_t counts[] = {0x0FFF, 0xFFFF, static_cast<uint16_t>(m.pageSize / 4),
                                        static_cast<uint16_t>((m.pageSize - m.header) / 4)};
             for (int i = 0; i < 4; ++i)
                 Put16(f.data() + m.Offset(Pick(m.inUse, r)) + 34, counts[i]);
             if (m.pageCount >= kCatalogRootPage)
                 Put16(f.data() + m.Offset(kCatalogRootPage) + 34, 0x0FFF);
             return true;
         },
         2},
        {"tag offsets and sizes out of range",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             if (m.inUse.empty()) return false;
             for (int round = 0; round < 4; ++round) {
                 uint8_t* page = f.data() + m.Offset(Pick(m.inUse, r));
                 const uint32_t count = Get16(page + 34) & 0x0FFF;
                 for (uint32_t i = 0; i < count; ++i) {
                     uint8_t* tag = page + m.pageSize - 4 * (i + 1);
                     switch (std::uniform_int_distribution<int>(0, 3)(r)) {
                         case 0:  // offset to the last byte of the page
                             Put16(tag + 2,
                                   (Get16(tag + 2) & 0xE000) | (m.pageSize - m.header - 1));
                             break;
                         case 1:  // every offset and size bit set
                             Put16(tag, 0xFFFF);
                             Put16(tag + 2, 0xFFFF);
                             break;
                         case 2:  // a size reaching the end of the page
                             Put16(tag, m.pageSize - m.header - (Get16(tag + 2) & 0x1FFF));
                             break;
                         default:  // offset into the tag array
                             Put16(tag + 2,
                                   (Get16(tag + 2) & 0xE000) | (m.pageSize - m.header - 4 * count));
                     }
                 }
             }
             return true;
         },
         2},
        {"records with a huge end of fixed data",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             return DamageRecords(f, m, r, [](uint8_t* record, size_t) {
                 record[0] = 0x7F;
                 Put16(record + 2, 0xFFFF);
             });
         },
         1},
        {"records with huge variable offsets",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             return DamageRecords(f, m, r, [](uint8_t* record, size_t room) {
                 record[1] = 0xFF;
                 const size_t end = Get16(record + 2);
                 for (size_t at = end; at + 2 <= room && at < end + 16; at += 2)
                     Put16(record + at, 0x7FFF);
             });
         },
         1},
        {"records with huge tagged offsets",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             return DamageRecords(f, m, r, [](uint8_t* record, size_t room) {
                 // Every 4-byte group after the fixed data reads as a tagged entry.
                 for (size_t at = Get16(record + 2); at + 4 <= room; at += 4)
                     Put16(record + at + 2, 0x7FFC | (at & 0x8000));
             });
         },
         1},
        {"records with a key length beyond the node",
         [](Bytes& f, const FileMap& m, std::mt19937& r) {
             if (m.dataLeaves.empty()) return false;
             const uint32_t page = Pick(m.dataLeaves, r);
             for (const NodeRef& node : NodesOf(f, m, page)) {
                 const size_t at = node.start + ((node.flags & 4) ? 2 : 0);
                 Put16(f.data() + at, (Get16(f.data() + at) & 0xE000) | 0x1FFF);
             }
             return true;
         },
         1},
    };
    return kinds;
}

// The test name of a database file: each character other than a letter or digit made '_'.
std::string TestNameOfFile(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class MutatedDatabase : public ::testing::TestWithParam<const char*> {
  protected:
    FreshTmpdir tmp_;
};

// Walks a damaged copy and checks the outcome against the bounds.
void CheckDamagedWalk(const std::string& path, const std::string& what, size_t originalSize,
                      const std::vector<uint32_t>& longValueIds) {
    SCOPED_TRACE(what);
    const DamageWalkOutcome outcome = WalkDamagedDatabase(path, longValueIds);
    if (!outcome.opened) return;  // refused cleanly
    EXPECT_FALSE(outcome.overBudget)
        << "a walk entered more than ten times the file's pages (" << outcome.worstWalkPages
        << " pages for " << outcome.filePages << " in the file)";
    const uint64_t nodeBound = outcome.pagesEntered * (outcome.pageSize / 4) + 1;
    EXPECT_LE(outcome.rows, nodeBound) << "more rows than nodes the pages entered can hold";
    EXPECT_LE(outcome.keptRows, originalSize / 4) << "more kept rows than the file can hold";
    EXPECT_LE(outcome.largestRowBytes, outcome.largestRowColumns * 65600ull + outcome.pageSize)
        << "a row larger than its columns can decode to";
    EXPECT_LE(outcome.largestLongValue, 64ull * originalSize + (1u << 20))
        << "a long value larger than the file can describe";
}

// A written sample database "written-<page KiB>k-rev<revision>", or "" for a real one.
Bytes WrittenDatabase(const std::string& name) {
    unsigned kib = 0;
    unsigned revision = 0;
    if (std::sscanf(name.c_str(), "written-%uk-rev%u", &kib, &revision) == 2)
        return esewriter::BuildEseDatabase(esewriter::SampleDesign(kib * 1024, revision));
    return {};
}

TEST_P(MutatedDatabase, ReadsEveryMutationWithoutCrashHangOrUnboundedMemory) {
    const std::string name = GetParam();
    Bytes original = WrittenDatabase(name);
    if (original.empty()) {
        VANTOR_TEST_DATA_OR_SKIP(real, "ese/" + name);
        original = ReadFileBytes(real);
    }
    ASSERT_FALSE(original.empty()) << name;
    const FileMap map = MapFile(original);
    ASSERT_GT(map.pageCount, 0u);
    const std::string path = tmp_.Path() + "/" + name;

    // The undamaged copy reads within every bound: the bounds are sound.
    WriteFileBytes(path, original);
    const DamageWalkOutcome clean = WalkDamagedDatabase(path, map.longValueIds);
    ASSERT_TRUE(clean.opened);
    EXPECT_FALSE(clean.overBudget);
    // Long values are read where the file has them, so the damaged chains are really followed.
    if (!map.longValueIds.empty() && clean.tables > 0) {
        EXPECT_GT(clean.longValuesRead, 0u);
    }

    // Large files get fewer seeded repeats to keep the sanitizer build fast.
    const int scale = original.size() > (8u << 20) ? 1 : 2;
    size_t applied = 0;
    std::vector<std::string> skipped;
    for (const MutationKind& kind : MutationKinds()) {
        const int repeats = std::max(1, kind.repeats * scale / 2);
        for (int i = 0; i < repeats; ++i) {
            std::seed_seq seed(name.begin(), name.end());
            std::mt19937 random(seed);
            random.discard(static_cast<unsigned long long>(1000 * i + applied));
            Bytes damaged = original;
            if (!kind.mutate(damaged, map, random)) {
                skipped.push_back(kind.name);
                break;
            }
            ++applied;
            WriteFileBytes(path, damaged);
            CheckDamagedWalk(path, name + ": " + kind.name + " #" + std::to_string(i),
                             original.size(), map.longValueIds);
        }
    }
    EXPECT_GE(applied, 10u) << "too few mutations applied to " << name;
    // The written databases hold every structure a mutation aims at (branch pages, long-value
    // chains, records).
    if (name.rfind("written-", 0) == 0) {
        EXPECT_EQ(skipped, std::vector<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Databases, MutatedDatabase,
    ::testing::Values("dissect-basic.edb", "dissect-binary.edb", "dissect-default.edb",
                      "dissect-index.edb", "dissect-large.edb", "dissect-multi.edb",
                      "dissect-text.edb", "dissect-SRUDB.dat", "dissect-Current.mdb",
                      "stroz-test.edb", "stroz-decompress_test.edb", "stroz-decompress_test2.edb",
                      "goese-qmgr.db", "museum-win11-SRUDB-clean.dat",
                      "museum-win10-Windows-clean.edb", "museum-ntds-temp.edb",
                      // Written databases of both page layouts.
                      "written-4k-rev9", "written-8k-rev12", "written-16k-rev17",
                      "written-32k-rev20"),
    TestNameOfFile);

// Whole-page mutations, walked by the test reader table by table, long values included:
// whatever the damage, the reader ends and reports only what it could read.

struct Mutation {
    const char* what;
    void (*apply)(Bytes& image, size_t pageSize, std::mt19937& random);
};

size_t PageCount(const Bytes& image, size_t pageSize) {
    return image.size() / pageSize;
}

// Every mutation leaves the two header pages alone, so that the file still opens.
const Mutation kMutations[] = {
    {"bit flips",
     [](Bytes& image, size_t pageSize, std::mt19937& random) {
         std::uniform_int_distribution<size_t> at(2 * pageSize, image.size() - 1);
         for (int i = 0; i < 400; ++i) image[at(random)] ^= static_cast<uint8_t>(1U << (i % 8));
     }},
    {"zeroed pages",
     [](Bytes& image, size_t pageSize, std::mt19937& random) {
         std::uniform_int_distribution<size_t> page(2, PageCount(image, pageSize) - 1);
         for (int i = 0; i < 6; ++i)
             std::fill_n(image.begin() + static_cast<long>(page(random) * pageSize), pageSize, 0);
     }},
    {"random page contents",
     [](Bytes& image, size_t pageSize, std::mt19937& random) {
         for (size_t p = 5; p < PageCount(image, pageSize); p += 3)
             for (size_t i = 40; i < pageSize; ++i)
                 image[p * pageSize + i] = static_cast<uint8_t>(random());
     }},
    {"tag counts and offsets out of range",
     [](Bytes& image, size_t pageSize, std::mt19937& random) {
         for (size_t p = 2; p < PageCount(image, pageSize); ++p) {
             uint8_t* page = image.data() + p * pageSize;
             page[34] = static_cast<uint8_t>(random());
             page[35] = static_cast<uint8_t>(random() & 0x0F);
             for (size_t slot = 1; slot <= 8; ++slot)
                 page[pageSize - 4 * slot + 2 + (slot & 1)] = static_cast<uint8_t>(random());
         }
     }},
    {"children pointing back up and long-value chains that loop",
     [](Bytes& image, size_t pageSize, std::mt19937& random) {
         for (size_t p = 2; p < PageCount(image, pageSize); ++p) {
             uint8_t* page = image.data() + p * pageSize;
             const uint32_t self = static_cast<uint32_t>(p - 1);
             // Next-page numbers point at the page itself or the one before.
             const uint32_t next = self - (random() & 1);
             std::memcpy(page + 20, &next, 4);
             // The last 4 bytes of every node read as a child number: make them the root.
             if ((ReadU32(page + 36) & kPageFlagLeaf) == 0 && page[34] > 1) {
                 const size_t header = pageSize <= 8192 ? 40 : 80;
                 const uint16_t w0 = ReadU16(page + pageSize - 8);
                 const uint16_t w1 = ReadU16(page + pageSize - 6);
                 const uint16_t mask = pageSize <= 8192 ? 0x1FFF : 0x7FFF;
                 const size_t end = header + (w1 & mask) + (w0 & mask);
                 if (end >= 4 && end < pageSize) {
                     const uint32_t root = kCatalogRootPage;
                     std::memcpy(page + end - 4, &root, 4);
                 }
             }
         }
     }},
    {"truncated to a page and a half",
     [](Bytes& image, size_t pageSize, std::mt19937&) {
         image.resize(std::min(image.size(), 4 * pageSize + pageSize / 2 + 7));
     }},
};

void WalkEveryMutation(const Bytes& original, size_t pageSize) {
    for (const Mutation& mutation : kMutations) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            Bytes image = original;
            std::mt19937 random(seed);
            mutation.apply(image, pageSize, random);
            TempFile file(image, "damaged");
            TestDatabase db(file.path);
            ASSERT_TRUE(db.opened) << mutation.what;
            uint64_t rows = db.WalkEverything();
            for (const CatalogTable& table : db.tables)
                for (uint32_t lid : {1u, 2u, 3u}) rows += db.ReadLongValue(table.name, lid).size();
            SUCCEED() << mutation.what << " seed " << seed << ": " << rows;
        }
    }
}

class DamagedDatabase : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedDatabase, EveryMutationIsWalkedToTheEnd) {
    VANTOR_TEST_DATA_OR_SKIP(path, std::string("ese/") + GetParam());
    const Bytes original = ReadFileBytes(path);
    ASSERT_FALSE(original.empty());
    EseDatabaseInfo info;
    ASSERT_TRUE(GetDatabaseFileInfo(path, info));
    WalkEveryMutation(original, static_cast<size_t>(info.pageSize));
}

TEST(DamagedWrittenDatabase, BothPageLayouts) {
    for (const auto& [pageSize, revision] : {std::pair{4096u, 0x0cu}, std::pair{32768u, 0x14u}}) {
        SCOPED_TRACE(pageSize);
        WalkEveryMutation(esewriter::BuildEseDatabase(writtendb::Design(pageSize, revision)),
                          pageSize);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, DamagedDatabase,
                         ::testing::Values("dissect-basic.edb", "dissect-text.edb",
                                           "stroz-decompress_test2.edb", "goese-qmgr.db",
                                           "museum-win11-SRUDB-clean.dat",
                                           "museum-win10-Windows-clean.edb"),
                         TestNameOfFile);

}  // namespace
