// Damaged databases: mutated copies of the real files are walked table by table, long values
// included. Whatever the damage, the reader ends and reports only what it could read.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "ese/catalog.h"
#include "ese/page_header.h"
#include "tests/ese/test_database.h"
#include "tests/ese/written_design.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_file.h"
#include "tests/writer/ese_database_writer.h"

namespace {

using Image = std::vector<uint8_t>;

// A named kind of damage: `apply` rewrites the image in place and draws all its randomness from
// the generator it is given, so the same seed gives the same damage on every run.
struct Mutation {
    const char* what;
    void (*apply)(Image& image, size_t pageSize, std::mt19937& random);
};

// Counts whole pages only, so a trailing partial page is not counted; it assumes pageSize is not
// zero.
size_t PageCount(const Image& image, size_t pageSize) {
    return image.size() / pageSize;
}

// Every mutation leaves the two header pages alone, so that the file still opens.
const Mutation kMutations[] = {
    {"bit flips",
     [](Image& image, size_t pageSize, std::mt19937& random) {
         // Positions start at byte 2 * pageSize, which leaves the two header pages untouched. The
         // 400 flips cycle through bits 0 to 7, so each bit position is flipped 50 times. The
         // image must be longer than two pages for this range to hold.
         std::uniform_int_distribution<size_t> at(2 * pageSize, image.size() - 1);
         for (int i = 0; i < 400; ++i) image[at(random)] ^= static_cast<uint8_t>(1U << (i % 8));
     }},
    {"zeroed pages",
     [](Image& image, size_t pageSize, std::mt19937& random) {
         // Page numbers are drawn from 2 up to the last whole page. Six draws may pick the same
         // page more than once, so between one and six pages end up zeroed.
         std::uniform_int_distribution<size_t> page(2, PageCount(image, pageSize) - 1);
         for (int i = 0; i < 6; ++i)
             std::fill_n(image.begin() + static_cast<long>(page(random) * pageSize), pageSize, 0);
     }},
    {"random page contents",
     [](Image& image, size_t pageSize, std::mt19937& random) {
         // Starting at page 5, every third whole page keeps its first 40 bytes and gets random
         // bytes everywhere after them.
         for (size_t p = 5; p < PageCount(image, pageSize); p += 3)
             for (size_t i = 40; i < pageSize; ++i)
                 image[p * pageSize + i] = static_cast<uint8_t>(random());
     }},
    {"tag counts and offsets out of range",
     [](Image& image, size_t pageSize, std::mt19937& random) {
         // On every page past the headers, this overwrites the 16-bit field at offset 34 (its high
         // byte keeps only four bits) and one byte in each of the last eight 4-byte slots. Slot 1
         // writes byte pageSize - 1, slot 2 writes byte pageSize - 6, and so on, alternating
         // between the third and fourth byte of each slot.
         for (size_t p = 2; p < PageCount(image, pageSize); ++p) {
             uint8_t* page = image.data() + p * pageSize;
             page[34] = static_cast<uint8_t>(random());
             page[35] = static_cast<uint8_t>(random() & 0x0F);
             for (size_t slot = 1; slot <= 8; ++slot)
                 page[pageSize - 4 * slot + 2 + (slot & 1)] = static_cast<uint8_t>(random());
         }
     }},
    {"children pointing back up and long-value chains that loop",
     [](Image& image, size_t pageSize, std::mt19937& random) {
         for (size_t p = 2; p < PageCount(image, pageSize); ++p) {
             uint8_t* page = image.data() + p * pageSize;
             // Page p is numbered p - 1, so next is the page itself or the one before. For
             // example, image page 2 gets a next value of 1 or 0.
             const uint32_t self = static_cast<uint32_t>(p - 1);
             // Next-page numbers point at the page itself or the one before.
             const uint32_t next = self - (random() & 1);
             std::memcpy(page + 20, &next, 4);
             // The last 4 bytes of every node read as a child number: make them the root.
             if ((ReadU32(page + 36) & kPageFlagLeaf) == 0 && page[34] > 1) {
                 // The data area starts 40 bytes in for pages up to 8 KiB and 80 bytes in
                 // otherwise. The masks keep 13 or 15 bits of each word.
                 const size_t header = pageSize <= 8192 ? 40 : 80;
                 const uint16_t w0 = ReadU16(page + pageSize - 8);
                 const uint16_t w1 = ReadU16(page + pageSize - 6);
                 const uint16_t mask = pageSize <= 8192 ? 0x1FFF : 0x7FFF;
                 // end is the data-area start plus both masked words of the second 4-byte slot
                 // from the page's end. For example, on a 4 KiB page with words 0x0010 and 0x0020,
                 // end = 40 + 0x20 + 0x10 = 88, so bytes 84 to 87 get the root page number.
                 const size_t end = header + (w1 & mask) + (w0 & mask);
                 // This check keeps the 4-byte write inside the page even when the words give an
                 // end past it.
                 if (end >= 4 && end < pageSize) {
                     const uint32_t root = kCatalogRootPage;
                     std::memcpy(page + end - 4, &root, 4);
                 }
             }
         }
     }},
    {"truncated to a page and a half",
     [](Image& image, size_t pageSize, std::mt19937&) {
         // Keeps four and a half pages plus 7 bytes, which leaves a partial final page. An image
         // that is already shorter is left as it is.
         image.resize(std::min(image.size(), 4 * pageSize + pageSize / 2 + 7));
     }},
};

// Each mutation runs with seeds 1 and 2, each time on a fresh copy of the original, so damage from
// one run never carries into the next.
void WalkEveryMutation(const Image& original, size_t pageSize) {
    for (const Mutation& mutation : kMutations) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            Image image = original;
            std::mt19937 random(seed);
            mutation.apply(image, pageSize, random);
            TempFile file(image, "damaged");
            TestDatabase db(file.path);
            // Only opening is asserted. The rows and bytes read are reported, not checked, because
            // any amount is acceptable as long as the walk returns.
            ASSERT_TRUE(db.opened) << mutation.what;
            uint64_t rows = db.WalkEverything();
            // Long values 1 to 3 are requested from every catalog table, and their byte counts are
            // added to the reported total.
            for (const CatalogTable& table : db.tables)
                for (uint32_t lid : {1u, 2u, 3u}) rows += db.ReadLongValue(table.name, lid).size();
            SUCCEED() << mutation.what << " seed " << seed << ": " << rows;
        }
    }
}

class DamagedDatabase : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedDatabase, EveryMutationIsWalkedToTheEnd) {
    VANTOR_TEST_DATA_OR_SKIP(path, std::string("ese/") + GetParam());
    const Image original = ReadFileBytes(path);
    ASSERT_FALSE(original.empty());
    EseDatabaseInfo info;
    // The page size is read from the undamaged file's header, because every mutation locates pages
    // by it.
    ASSERT_TRUE(GetDatabaseFileInfo(path, info));
    WalkEveryMutation(original, static_cast<size_t>(info.pageSize));
}

TEST(DamagedWrittenDatabase, BothPageLayouts) {
    // Runs both page layouts: 4 KiB pages, and 32 KiB pages, which take the 80-byte data-area
    // branch in the back-pointing mutation.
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
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Every character that is not a letter or digit becomes an
                             // underscore, so each file name gives a valid test name.
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
