// Fuzz target: one leaf node made from the input, decoded against a small table that has fixed,
// variable, tagged and long columns (with defaults and the columns of the newer layout's row
// filters), for both page layouts and revisions 14, 17 and 20. The node is copied into a buffer
// of exactly its size, so any read past the node is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ese/page_decoder.h"
#include "ese/page_header.h"

namespace {

constexpr int64_t kPageSizes[] = {4096, 8192, 16384, 32768};
constexpr int32_t kRevisions[] = {0x0e, 0x11, 0x14};

// The largest value a column can produce from a node of `nodeSize` bytes: decompression writes at
// most 64 KiB per value, and 7-bit text read as UTF-16 unpacks to two bytes for every 7 bits it is
// stored in, which lie inside the node.
int64_t ValueBound(size_t nodeSize) {
    return std::max<int64_t>(65536 + 16, 2 * (static_cast<int64_t>(nodeSize) * 8 / 7 + 1));
}

struct Column {
    const char16_t* name;
    uint32_t type;
    int16_t size;
    uint32_t id;
    const char* defaultValue;  // null: no default
    uint32_t defaultLength;
};

// Fixed, variable, tagged and long columns, a gap in each id range, and the row filters' columns.
constexpr Column kColumns[] = {
    {u"Id", 4, 4, 1, nullptr, 0},
    {u"Flag", 1, 1, 2, "\x01", 1},
    {u"Small", 3, 2, 3, nullptr, 0},
    {u"Q6748", 15, 8, 5, nullptr, 0},
    {u"Stamp", 8, 8, 6, "\x00\x00\x00\x00\x00\x00\xe0\x40", 8},
    {u"Guid", 16, 16, 8, nullptr, 0},
    {u"FixedText", 10, 10, 9, nullptr, 0},
    {u"Name", 10, 255, 128, "none", 4},
    {u"Blob", 9, 255, 130, nullptr, 0},
    {u"Body", 12, 0, 256, nullptr, 0},
    {u"Data", 11, 0, 257, "dflt", 4},
    {u"N67b0", 4, 4, 259, nullptr, 0},
    {u"N65f9", 4, 4, 260, nullptr, 0},
    {u"Tags", 9, 0, 300, nullptr, 0},
};

CTableDef* MakeTable() {
    auto* table = new CTableDef(u"Fuzz");
    for (const Column& c : kColumns) {
        CColumnValue defaultValue;
        if (c.defaultValue != nullptr)
            defaultValue.SetData(reinterpret_cast<const uint8_t*>(c.defaultValue), c.defaultLength);
        table->AddColumn(c.name, c.type, c.size, c.id, 1, std::move(defaultValue), false);
    }
    return table;
}

size_t g_rows = 0;
size_t g_nodeSize = 0;

void CheckRow(const CRowValues* row, size_t nodeSize) {
    if (row->Count() > static_cast<int>(std::size(kColumns))) std::abort();
    for (int i = 0; i < row->Count(); ++i) {
        const CColumnValue* value = row->GetValue(i);
        if (value == nullptr) continue;
        const int32_t n = value->Length();
        if (n < 0 || n > ValueBound(nodeSize)) std::abort();
        // Touch every byte so that a value pointing outside its buffer is caught.
        const uint8_t* bytes = value->Data();
        uint32_t sum = 0;
        for (int32_t j = 0; j < n; ++j) sum += bytes[j];
        if (sum == 0xFFFFFFFFu) std::abort();
    }
}

uint8_t RowSink(CTableDef*, CRowValues* row, void*, int64_t, void*) {
    CheckRow(row, g_nodeSize);
    ++g_rows;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static CEsePageDecoder decoder;
    static CTableDef* table = MakeTable();
    decoder.rowCallback = &RowSink;

    // Byte 0: page size (bits 0-1), revision (bits 2-3), folder filter on (bit 4), a search key
    // (bit 5). Byte 1: the filter's low byte.
    const uint8_t control = data[0];
    decoder.pageSize = kPageSizes[control & 3];
    decoder.formatRevision = kRevisions[((control >> 2) & 3) % 3];
    const int64_t folderFilter = (control & 0x10) ? static_cast<int64_t>(data[1]) + 1 : 0;
    const int64_t searchKey = (control & 0x20) ? static_cast<int64_t>(data[1]) << 32 : 0;
    data += 2;
    size -= 2;

    std::vector<uint8_t> node(data, data + size);
    const uint32_t n = static_cast<uint32_t>(node.size());
    g_nodeSize = n;
    decoder.DecodeLeafRecord(table, node.data(), n, searchKey, nullptr, folderFilter);

    // The same record through the column decoder, with the positions computed from the node as
    // the leaf decoder does (key length at byte 2, record header at 4 + key length).
    if (n >= 8) {
        const uint32_t keyLength = ReadU16(node.data() + 2) & kNodeKeyLengthMask;
        if (keyLength + 8 <= n) {
            const uint32_t endOfFixed = ReadU16(node.data() + keyLength + 6);
            const uint32_t F = keyLength + 8;
            const uint32_t C = keyLength + 4 + endOfFixed;
            const int32_t L = static_cast<int32_t>(n) - static_cast<int32_t>(C);
            std::unique_ptr<CRowValues> row = decoder.DecodeRecordColumns(
                table, node.data(), F, C, L, n, folderFilter, searchKey, node[keyLength + 5]);
            if (row) CheckRow(row.get(), n);
        }
    }
    table->keptRows.clear();
    return 0;
}
