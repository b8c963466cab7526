// Text values of the folder tree and the item list that the record keeps apart: their bytes are
// a long-value id, and the text itself is read from the long-value tree of the row's table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ese/btree_walk.h"
#include "store/edb_reader.h"

uint32_t CEdbReader::LongValueRootOf(std::u16string_view tableName) const {
    const uint32_t objid = catalog.GetTableObjid(tableName);
    return objid == 0 ? 0 : catalog.GetTreeFdpPage(objid, u"LV");
}

void CEdbReader::StreamLongValue(uint32_t longValueRoot, uint32_t longValueId, std::FILE* out,
                                 int64_t most, int64_t* declaredSize) {
    if (declaredSize != nullptr) *declaredSize = -1;
    // With `most` 0 only the declared size is asked for.
    if (longValueRoot == 0 || longValueId == 0 || out == nullptr || most < 0) return;
    if (most == 0 && declaredSize == nullptr) return;
    CBTreeWalk walk(decoder);
    walk.cancelCheck = cancelCheck;
    walk.cancelContext = cancelContext;
    walk.longValueStream = out;
    walk.longValueMost = most;
    walk.longValueDeclared = declaredSize;
    VisitedPages visited;
    walk.Walk(longValueRoot, visited, nullptr, static_cast<int64_t>(uint64_t{longValueId} << 32),
              std::string(), nullptr);
}

int64_t CEdbReader::LongValueDeclaredSize(uint32_t longValueRoot, uint32_t longValueId) {
    // Nothing is written into the stream: it only stands for the output.
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* nothing = ::open_memstream(&buffer, &size);
    if (nothing == nullptr) return -1;
    int64_t declared = -1;
    StreamLongValue(longValueRoot, longValueId, nothing, 0, &declared);
    std::fclose(nothing);
    std::free(buffer);
    return declared < 0 ? -1 : std::min(declared, kLongValueMost);
}

std::vector<uint8_t> CEdbReader::ReadLongValueBytes(uint32_t longValueRoot, uint32_t longValueId,
                                                    size_t most) {
    std::vector<uint8_t> bytes;
    if (longValueRoot == 0 || longValueId == 0 || most == 0) return bytes;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    if (out == nullptr) return bytes;
    StreamLongValue(longValueRoot, longValueId, out, static_cast<int64_t>(most));
    const bool closed = std::fclose(out) == 0;
    if (closed && buffer != nullptr) bytes.assign(buffer, buffer + std::min(size, most));
    std::free(buffer);
    return bytes;
}

void CEdbReader::ResolveSeparatedText(const CTableDef* table, CRowValues* row, int index) {
    if (table == nullptr || row == nullptr) return;
    CColumnValue* value = row->GetValue(index);
    // Only the entry's separated flag tells a reference here: the length rule of revisions
    // without flag bytes would take every short name ("Ann") for a long-value id.
    if (value == nullptr || value->Empty() || !value->Separated()) return;
    // The id is never shown as text: a value that cannot be read leaves the column empty.
    const std::vector<uint8_t> text =
        ReadLongValueBytes(table->longValueRoot, ColumnFirstDword(value), kSeparatedTextMostBytes);
    if (text.empty()) {
        value->ClearKeepingBuffer();
    } else {
        value->SetData(text.data(), static_cast<uint32_t>(text.size()));
    }
}
