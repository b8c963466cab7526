// Fuzz target: a run of catalog leaf nodes made from the input, decoded by two readers, one whose
// decoder asks the record peek first (repeated column definitions added undecoded) and one that
// decodes every record. Both must keep the same catalog: the same tables and long-value trees,
// and the same column rows for every owner, and count the same records passed over (a record
// the peek takes is never one). Any difference aborts.
//
// Input: byte 0 picks the page size (bits 0-1) and revision (bits 2-3). Then a run of chunks,
// each starting with a control byte: bit 0 set repeats the previous node with its owner (record
// bytes 4 to 8) replaced by the next byte's value, plus 1000, or bumped by one; else the next
// byte is a length and that many bytes are the node (key length at byte 2, record after the
// key).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ese/page_header.h"
#include "store/edb_reader.h"

namespace {

constexpr int64_t kPageSizes[] = {4096, 8192, 16384, 32768};
constexpr int32_t kRevisions[] = {0x09, 0x0e, 0x11, 0x14};

CEdbReader& Reader(int which) {
    // No work folder: nothing is written by either reader.
    static CEdbReader peeking("");
    static CEdbReader decoding("");
    decoding.decoder.recordPeek = nullptr;
    return which == 0 ? peeking : decoding;
}

std::string Describe(CEdbReader& reader, const std::set<uint32_t>& owners) {
    std::string out = std::to_string(reader.catalogColumns.Count()) + "|" +
                      std::to_string(reader.catalog.Count()) + "|";
    for (size_t i = 0; i < reader.catalog.objids.size(); ++i)
        out += std::to_string(reader.catalog.objids[i]) + "," +
               std::to_string(reader.catalog.rootPages[i]) + "," +
               std::to_string(reader.catalog.types[i]) + ";";
    for (const uint32_t owner : owners) {
        const CCatalogColumns::Range rows = reader.catalogColumns.RowsOf(owner);
        out += "#" + std::to_string(owner) + ":";
        for (size_t k = 0; k < rows.Count(); ++k) {
            const CCatalogColumns::Row& row = rows.At(k);
            const CColumnValue& value = reader.catalogColumns.DefaultOf(row);
            out += std::to_string(row.id) + "/" + std::to_string(row.columnType) + "/" +
                   std::to_string(row.size) + "/" + std::to_string(row.type) + "/" +
                   std::to_string(reader.catalogColumns.NameOf(row).size()) + "/" +
                   std::to_string(value.Length()) + ";";
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;

    // The nodes of the run, each in a buffer of exactly its size.
    std::vector<std::vector<uint8_t>> nodes;
    std::set<uint32_t> owners;
    size_t at = 0;
    while (at < size && nodes.size() < 4096) {
        const uint8_t op = data[at++];
        if ((op & 1) != 0 && !nodes.empty()) {
            std::vector<uint8_t> node = nodes.back();
            const uint32_t keyLength =
                node.size() >= 4 ? ReadU16(node.data() + 2) & kNodeKeyLengthMask : 0;
            const size_t owner = 4 + keyLength + 4;
            if (node.size() >= owner + 4) {
                uint32_t value = ReadU32(node.data() + owner) + 1;
                if ((op & 2) != 0 && at < size) value = 1000U + data[at++];
                for (int i = 0; i < 4; ++i)
                    node[owner + i] = static_cast<uint8_t>(value >> (8 * i));
            }
            nodes.push_back(std::move(node));
        } else {
            if (at >= size) break;
            const size_t wanted = data[at++];
            const size_t length = std::min(wanted, size - at);
            nodes.emplace_back(data + at, data + at + length);
            at += length;
        }
        const std::vector<uint8_t>& node = nodes.back();
        const uint32_t keyLength =
            node.size() >= 4 ? ReadU16(node.data() + 2) & kNodeKeyLengthMask : 0;
        if (node.size() >= 4 + keyLength + 8)
            owners.insert(ReadU32(node.data() + 4 + keyLength + 4));
    }

    std::string described[2];
    for (int which = 0; which < 2; ++which) {
        CEdbReader& reader = Reader(which);
        reader.catalogColumns.Clear();
        reader.catalog = CCatalogMap();
        reader.SetDatabaseFormat(kPageSizes[control & 3], kRevisions[(control >> 2) & 3]);
        CTableDef* catalog = reader.FindTableDef(u"MSysObjects");
        const uint64_t recordsBefore = reader.decoder.Damage().Of(DamageKind::kRecord);
        for (const std::vector<uint8_t>& node : nodes) {
            if (node.empty()) continue;
            std::vector<uint8_t> copy(node);
            reader.decoder.DecodeLeafRecord(catalog, copy.data(),
                                            static_cast<uint32_t>(copy.size()), 0, nullptr, 0);
        }
        described[which] =
            Describe(reader, owners) + "|" +
            std::to_string(reader.decoder.Damage().Of(DamageKind::kRecord) - recordsBefore);
    }
    if (described[0] != described[1]) std::abort();
    return 0;
}
