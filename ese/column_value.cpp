/*
 * Manages the value's buffer and reads its bytes as numbers. Copies are deep through Assign. Moves
 * take over the heap pointer or the inline bytes and leave the source empty. The out-of-line
 * setters make a larger heap buffer when the data exceeds Room. Each setter that fills the value
 * writes the three zero tail bytes and clears the separated mark.
 */
#include "ese/column_value.h"

#include <algorithm>
#include <cstring>

#include "platform/coding.h"

CColumnValue::CColumnValue(const CColumnValue& other) {
    Assign(&other);
}

CColumnValue& CColumnValue::operator=(const CColumnValue& other) {
    if (this != &other) Assign(&other);
    return *this;
}

// The members start from their defaults (an empty inline value), so FreeHeap in the move
// assignment finds no heap buffer to free.
CColumnValue::CColumnValue(CColumnValue&& other) noexcept {
    *this = std::move(other);
}

CColumnValue& CColumnValue::operator=(CColumnValue&& other) noexcept {
    if (this == &other) return *this;
    FreeHeap();
    // Only the pointer is taken over, so setting the source's capacity to 0 keeps its destructor
    // from freeing the buffer now owned here.
    if (other.heapCapacity_) {
        heap_ = other.heap_;
        heapCapacity_ = other.heapCapacity_;
    } else {
        std::memcpy(inline_, other.inline_, sizeof inline_);
    }
    length_ = other.length_;
    separated_ = other.separated_;
    other.length_ = 0;
    other.heapCapacity_ = 0;
    other.separated_ = 0;
    return *this;
}

CColumnValue::~CColumnValue() {
    FreeHeap();
}

void CColumnValue::SetDataOutOfLine(const uint8_t* bytes, uint32_t length) {
    length_ = 0;
    separated_ = 0;
    if (length == 0 || bytes == nullptr || length > kLengthMost) return;
    const uint32_t needed = length + kZeroTail;
    uint8_t* buffer = nullptr;
    if (length <= Room()) {
        buffer = Buffer();
        // The source may lie in this buffer.
        if (length <= 16) {
            MoveSmall(buffer, bytes, length);
        } else {
            std::memmove(buffer, bytes, length);
        }
    } else {
        // A new buffer, filled before the old one (where the source may lie) is freed.
        const uint32_t capacity = RoundedCapacity(needed);
        uint8_t* fresh = new uint8_t[capacity];
        std::memcpy(fresh, bytes, length);
        FreeHeap();
        heap_ = fresh;
        heapCapacity_ = capacity;
        buffer = fresh;
    }
    buffer[length] = buffer[length + 1] = buffer[length + 2] = 0;
    length_ = static_cast<int32_t>(length);
}

uint8_t* CColumnValue::PrepareDataOutOfLine(uint32_t length) {
    length_ = 0;
    separated_ = 0;
    if (length == 0 || length > kLengthMost) return nullptr;
    const uint32_t needed = length + kZeroTail;
    // When the buffer in use is large enough, its old bytes stay until the caller overwrites them.
    if (length > Room()) {
        const uint32_t capacity = RoundedCapacity(needed);
        uint8_t* fresh = new uint8_t[capacity];
        FreeHeap();
        heap_ = fresh;
        heapCapacity_ = capacity;
    }
    uint8_t* buffer = Buffer();
    buffer[length] = buffer[length + 1] = buffer[length + 2] = 0;
    length_ = static_cast<int32_t>(length);
    return buffer;
}

void CColumnValue::Assign(const CColumnValue* source) {
    if (source == this) return;
    if (source == nullptr || source->length_ <= 0) {
        Clear();
        return;
    }
    SetData(source->Buffer(), static_cast<uint32_t>(source->length_));
    separated_ = source->separated_;
}

void CColumnValue::Clear() {
    FreeHeap();
    length_ = 0;
    separated_ = 0;
}

const uint8_t* CColumnValue::Data() const {
    return length_ > 0 ? Buffer() : nullptr;
}

uint8_t CColumnValue::GetFirstByte() const {
    return length_ > 0 ? Buffer()[0] : 0;
}

bool CColumnValue::GetHighOrderNumber(uint64_t* number) const {
    if (length_ <= 0 || length_ > 8) return false;
    const uint64_t v = ReadLittleEndian(Buffer(), length_);
    *number = v << (8 * (8 - length_));
    return true;
}

uint32_t ColumnFirstDword(const CColumnValue* value) {
    if (value == nullptr) return 0;
    const uint8_t* bytes = value->Data();
    if (value->Length() >= 4) return ReadU32(bytes);
    // Fewer than four bytes give only the low bytes, so 34 12 reads as 0x1234. An empty value
    // passes a length of 0, and a negative length is raised to 0.
    return static_cast<uint32_t>(ReadLittleEndian(bytes, std::max(value->Length(), 0)));
}

int64_t CColumnValue::GetInt64() const {
    if (length_ != 8) return 0;
    return static_cast<int64_t>(ReadU64(Buffer()));
}
