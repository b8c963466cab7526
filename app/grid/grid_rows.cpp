/*
 * Packs each appended GridRow into three shared stores: its cell texts go onto the end of one
 * UTF-16 buffer, a PackedRow records where they start and the running end offset of each column,
 * and only non-plain cells add a CellAttributes record. Readers find a cell's text between the
 * previous column's end and its own, and find its attributes by a short search over the row's
 * records. A cell with no record reads as image -1, black and no value. Clear drops the rows
 * together with their memory.
 */
#include "app/grid/grid_rows.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace {

// A cell needs no attribute record when every field already matches what the readers return for a
// missing one: image -1, black and no value.
bool IsPlainCell(const GridCell& cell) {
    return cell.image == -1 && cell.textColor == kTextColorBlack && !cell.hasValue;
}

}  // namespace

void CGridRows::Append(const GridRow& row) {
    // Size() returns int, so rows past INT_MAX would overflow it; such rows are dropped without
    // notice.
    if (rows_.size() >= static_cast<size_t>(INT_MAX)) return;
    PackedRow packed;
    packed.textStart = text_.size();
    packed.attributesStart = attributes_.size();
    const int cells = std::min<int>(static_cast<int>(row.cells.size()), kGridColumnCount);
    packed.cellCount = static_cast<uint8_t>(cells);
    // The cell ends are 32-bit offsets within the row: a text that would reach past them is cut
    // there (far beyond anything a grid cell can show).
    uint32_t used = 0;
    // Every column gets an end, including those past the row's cells, which repeat the last end so
    // that their text reads as empty; for example texts "ab", "" and "xyz" give ends 2, 2, 5, 5, 5
    // and so on.
    for (int column = 0; column < kGridColumnCount; ++column) {
        if (column < cells) {
            const GridCell& cell = row.cells[static_cast<size_t>(column)];
            // UINT32_MAX - used is the room left before the 32-bit end offset would wrap.
            const size_t length = std::min<size_t>(cell.text.size(), UINT32_MAX - used);
            text_.append(cell.text, 0, length);
            used += static_cast<uint32_t>(length);
            if (!IsPlainCell(cell)) {
                attributes_.push_back({cell.value, cell.image, cell.textColor,
                                       static_cast<uint8_t>(column), cell.hasValue});
                ++packed.attributeCount;
            }
        }
        packed.textEnd[column] = used;
    }
    rows_.push_back(packed);
}

void CGridRows::Clear() {
    // The storage goes with the rows: a big folder's list is not kept for the next, small one.
    std::vector<PackedRow>().swap(rows_);
    std::vector<CellAttributes>().swap(attributes_);
    std::u16string().swap(text_);
}

bool CGridRows::InRange(int row, int column) const {
    return row >= 0 && row < Size() && column >= 0 && column < kGridColumnCount;
}

int CGridRows::CellCount(int row) const {
    return row >= 0 && row < Size() ? rows_[static_cast<size_t>(row)].cellCount : 0;
}

std::u16string_view CGridRows::Text(int row, int column) const {
    if (!InRange(row, column)) return {};
    const PackedRow& packed = rows_[static_cast<size_t>(row)];
    // Column 0 starts at the row's textStart; any other column starts where the column before it
    // ended, so with ends 2, 2, 5 column 2 spans offsets 2 to 5.
    const uint32_t begin = column == 0 ? 0 : packed.textEnd[column - 1];
    return std::u16string_view(text_).substr(packed.textStart + begin,
                                             packed.textEnd[column] - begin);
}

const CGridRows::CellAttributes* CGridRows::AttributesOf(int row, int column) const {
    if (!InRange(row, column)) return nullptr;
    const PackedRow& packed = rows_[static_cast<size_t>(row)];
    const auto first = attributes_.begin() + static_cast<std::ptrdiff_t>(packed.attributesStart);
    const auto last = first + packed.attributeCount;
    // Records are pushed in column order with at most one per column, so a linear search over a
    // row's few records finds the only match.
    const auto found = std::find_if(first, last, [column](const CellAttributes& attributes) {
        return attributes.column == column;
    });
    return found == last ? nullptr : &*found;
}

int CGridRows::Image(int row, int column) const {
    const CellAttributes* attributes = AttributesOf(row, column);
    return attributes ? attributes->image : -1;
}

uint32_t CGridRows::TextColor(int row, int column) const {
    const CellAttributes* attributes = AttributesOf(row, column);
    return attributes ? attributes->textColor : kTextColorBlack;
}

void CGridRows::CellOf(int row, int column, GridCell* cell) const {
    const std::u16string_view text = Text(row, column);
    cell->text.assign(text.data(), text.size());
    const CellAttributes* attributes = AttributesOf(row, column);
    cell->image = attributes ? attributes->image : -1;
    cell->textColor = attributes ? attributes->textColor : kTextColorBlack;
    cell->hasValue = attributes && attributes->hasValue;
    // The stored value is used only when hasValue is set, so a record kept for an image or a
    // colour alone yields 0.
    cell->value = cell->hasValue ? attributes->value : 0;
}
