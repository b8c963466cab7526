#include "ese/column_compression.h"

#include "ese/lz4_block.h"
#include "ese/seven_bit_unpack.h"
#include "ese/xpress_decoder.h"

namespace {

// First byte of a compressed value: the scheme in bits 3 and up.
constexpr uint8_t kXpressByte = 0x18;
constexpr uint8_t kLz4Byte = 0x38;
// Xpress and LZ4 values: the scheme byte, then the uncompressed size as a 16-bit word.
constexpr size_t kSizedHeaderLength = 3;
// Revision 17 unpacks values of up to this many bytes as 7-bit text (at most 1023 characters).
constexpr size_t kSevenBitLengthMost = 896;

constexpr int32_t kFirstCompressingRevision = 17;

inline size_t DeclaredSize(const uint8_t* data) {
    return static_cast<size_t>(data[1]) | (static_cast<size_t>(data[2]) << 8);
}

// Revision 17: the form follows from the value's length and whether it starts with 0x18.
bool DecompressRevision17(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
    if (length <= kSevenBitLengthMost && data[0] != kXpressByte) {
        UnpackSevenBitRun(data + 1, length - 1, out);
        return true;
    }
    if (length > kSizedHeaderLength) {
        DecodeXpressPlainLz77(data + kSizedHeaderLength, length - kSizedHeaderLength,
                              DeclaredSize(data), XpressRules::kRevision17, out);
        return true;
    }
    return false;
}

// Later revisions: the form is the scheme in the first byte.
bool DecompressByScheme(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
    const uint8_t scheme = data[0];
    if (scheme >= 0x08 && scheme <= 0x0F) {
        UnpackSevenBitCounted(data, length, false, out);
        return true;
    }
    if (scheme >= 0x10 && scheme <= 0x17) {
        UnpackSevenBitCounted(data, length, true, out);
        return true;
    }
    if (length < kSizedHeaderLength) return false;
    if (scheme == kXpressByte) {
        DecodeXpressPlainLz77(data + kSizedHeaderLength, length - kSizedHeaderLength,
                              DeclaredSize(data), XpressRules::kStandard, out);
        return true;
    }
    if (scheme == kLz4Byte) {
        // A damaged block gives an empty value rather than its compressed bytes.
        DecodeLz4Block(data + kSizedHeaderLength, length - kSizedHeaderLength, DeclaredSize(data),
                       out);
        return true;
    }
    return false;
}

}  // namespace

bool DecompressColumnValue(const uint8_t* data, size_t length, uint8_t flagByte,
                           int32_t formatRevision, std::vector<uint8_t>& out) {
    if (data == nullptr || length == 0) return false;
    if (!FlagSaysCompressed(flagByte)) return false;
    if (formatRevision == kFirstCompressingRevision) {
        return DecompressRevision17(data, length, out);
    }
    if (formatRevision > kFirstCompressingRevision) return DecompressByScheme(data, length, out);
    return false;
}

bool DecompressLongValueChunk(const uint8_t* data, size_t length, uint32_t expectedSize,
                              int32_t formatRevision, std::vector<uint8_t>& out) {
    if (data == nullptr || length == 0 || formatRevision < kFirstCompressingRevision) {
        return false;
    }
    if (formatRevision == kFirstCompressingRevision) {
        if (data[0] != kXpressByte) return false;
        return DecompressRevision17(data, length, out);
    }
    // There is no flag: a chunk is compressed exactly when it is shorter than its logical size.
    if (length >= expectedSize) return false;
    if (!DecompressByScheme(data, length, out)) return false;
    if (out.size() > expectedSize) out.resize(expectedSize);
    return true;
}
