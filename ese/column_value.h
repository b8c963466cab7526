// One column value: an owned byte buffer and its length. Every filled value carries three zero
// bytes after its data (not counted in the length), so that its bytes read as a zero-terminated
// 8-bit or 16-bit string from any offset inside the data. Copies are deep. A value that a record
// stores apart from itself (a long value in the table's long-value tree) holds the long value's
// id and is marked separated.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class CColumnValue {
  public:
    CColumnValue() = default;
    CColumnValue(const uint8_t* bytes, uint32_t length) { SetData(bytes, length); }
    CColumnValue(const CColumnValue& other);
    CColumnValue& operator=(const CColumnValue& other);
    CColumnValue(CColumnValue&& other) noexcept;
    CColumnValue& operator=(CColumnValue&& other) noexcept;
    ~CColumnValue();

    // Empties the value, then copies `length` bytes (length 0 leaves it empty). A heap buffer the
    // value already holds is reused when the data fits in it.
    void SetData(const uint8_t* bytes, uint32_t length) {
        // Up to 16 bytes into the buffer in use are copied here, the rest out of line.
        if (length - 1U < 16U && bytes != nullptr && length <= Room()) {
            uint8_t* buffer = Buffer();
            MoveSmall(buffer, bytes, length);
            buffer[length] = buffer[length + 1] = buffer[length + 2] = 0;
            length_ = static_cast<int32_t>(length);
            separated_ = 0;
            return;
        }
        SetDataOutOfLine(bytes, length);
    }
    // Empties the value and makes it `length` bytes long (with the zero tail) for the caller to
    // write all of them through the pointer returned; null (and an empty value) for length 0.
    uint8_t* PrepareData(uint32_t length) {
        // Into the buffer in use when it is large enough, else out of line.
        if (length != 0 && length <= kLengthMost && length <= Room()) {
            uint8_t* buffer = Buffer();
            buffer[length] = buffer[length + 1] = buffer[length + 2] = 0;
            length_ = static_cast<int32_t>(length);
            separated_ = 0;
            return buffer;
        }
        return PrepareDataOutOfLine(length);
    }
    // Empties the value, then copies the source's data; null or empty source leaves it empty.
    void Assign(const CColumnValue* source);
    // Empties the value and frees its heap buffer.
    void Clear();
    // Empties the value but keeps its heap buffer for the next SetData (a row refilled for every
    // record of a walk).
    void ClearKeepingBuffer() {
        length_ = 0;
        separated_ = 0;
    }

    const uint8_t* Data() const;  // null for an empty value
    int32_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    // Whether the record stored the value apart: its bytes are then a long-value id. Set by the
    // record decoder after the data; every change of the data clears it.
    bool Separated() const { return separated_ != 0; }
    void SetSeparated(bool separated) { separated_ = separated ? 1U : 0U; }

    uint8_t GetFirstByte() const;
    // The data as a little-endian 64-bit integer when the length is exactly 8, else 0.
    int64_t GetInt64() const;
    // The data as a little-endian 64-bit number: 8 bytes as stored; 1 to 7 bytes fill the
    // high-order end in their stored order. False for an empty value or one longer than 8 bytes.
    bool GetHighOrderNumber(uint64_t* number) const;

    // Text: the 8-bit (Windows-1252) and the 16-bit (UTF-16LE) readings up to their first zero;
    // the longer one wins, the 16-bit one on a tie.
    std::u16string ToString() const;
    // " xx" per byte, lower-case hexadecimal.
    std::u16string ToHex() const;
    uint64_t ToFileTime() const;
    std::u16string FileTimeNumberText() const;
    std::u16string ToDateText(bool numeric) const;

    // Recipient list and address-list texts of item columns.
    std::u16string DecodeRecipients() const;
    std::u16string DecodeAddressList() const;
    std::u16string PickRecipientText(const uint8_t* start, int32_t limit) const;

  private:
    // Small values live inline, larger ones on the heap; both carry the three-byte zero tail.
    // The heap pointer shares its room with the inline bytes, so that a row of many columns
    // (the reader keeps every catalog row) stays small.
    static constexpr uint32_t kInlineCapacity = 24;  // data + tail

    // Heap sizes (data, tail, rounding) stay below 2^31: the capacity has 31 bits.
    static constexpr uint32_t kLengthMost = 0x7FFF'FF00U;
    // Heap sizes are rounded up, so that a row refilled by a walk reuses its buffers.
    static uint32_t RoundedCapacity(uint32_t needed) { return (needed + 63U) & ~63U; }
    // The zero bytes after the data.
    static constexpr uint32_t kZeroTail = 3;
    // The data bytes the buffer in use holds before its zero tail: the heap buffer when one is
    // held (it is only ever made for data larger than the inline one), else the inline one.
    uint32_t Room() const {
        return (heapCapacity_ ? static_cast<uint32_t>(heapCapacity_) : kInlineCapacity) - kZeroTail;
    }
    uint8_t* Buffer() { return heapCapacity_ ? heap_ : inline_; }
    const uint8_t* Buffer() const { return heapCapacity_ ? heap_ : inline_; }
    void SetDataOutOfLine(const uint8_t* bytes, uint32_t length);
    uint8_t* PrepareDataOutOfLine(uint32_t length);
    // Copies 1 to 16 bytes where source and target may overlap: every load before any store.
    static void MoveSmall(uint8_t* target, const uint8_t* source, uint32_t length) {
        if (length >= 8) {
            uint64_t head = 0, tail = 0;
            std::memcpy(&head, source, 8);
            std::memcpy(&tail, source + length - 8, 8);
            std::memcpy(target, &head, 8);
            std::memcpy(target + length - 8, &tail, 8);
        } else if (length >= 4) {
            uint32_t head = 0, tail = 0;
            std::memcpy(&head, source, 4);
            std::memcpy(&tail, source + length - 4, 4);
            std::memcpy(target, &head, 4);
            std::memcpy(target + length - 4, &tail, 4);
        } else if (length >= 2) {
            uint16_t head = 0, tail = 0;
            std::memcpy(&head, source, 2);
            std::memcpy(&tail, source + length - 2, 2);
            std::memcpy(target, &head, 2);
            std::memcpy(target + length - 2, &tail, 2);
        } else {
            target[0] = source[0];
        }
    }
    // Frees the heap buffer, if any; the inline one is in use afterwards.
    void FreeHeap() {
        if (heapCapacity_) delete[] heap_;
        heapCapacity_ = 0;
    }

    int32_t length_ = 0;
    uint32_t heapCapacity_ : 31 = 0;  // bytes of heap_, tail included; 0: the inline buffer
    uint32_t separated_ : 1 = 0;
    union {
        uint8_t inline_[kInlineCapacity] = {};
        uint8_t* heap_;
    };
};

// The little-endian number made of a value's first four bytes (fewer give the low bytes); 0 for
// a null or empty value.
uint32_t ColumnFirstDword(const CColumnValue* value);

bool IsValidAddress(const std::u16string& text);
std::u16string StripDuplicateLocalPart(const std::u16string& address, const uint8_t* bytes,
                                       int32_t offset);
