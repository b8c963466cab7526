#include "ese/column_compression.h"

#include "ese/lz4_block.h"
#include "ese/seven_bit_unpack.h"
#include "ese/xpress_decoder.h"
#include "platform/coding.h"

namespace {

// First byte of a compressed value: the scheme in bits 3 and up.
constexpr uint8_t kXpressByte = 0x18;
constexpr uint8_t kLz4Byte = 0x38;
// Xpress and LZ4 values: the scheme byte, then the uncompressed size as a 16-bit word.
constexpr size_t kSizedHeaderLength = 3;
// Revision 17 unpacks values of up to this many bytes as 7-bit text (at most 1023 characters).
constexpr size_t kSevenBitLengthMost = 896;

// The uncompressed size after the scheme byte of an Xpress or LZ4 value.
inline size_t DeclaredSize(const uint8_t* data) {
    return ReadU16(data + 1);
}

// Revision 17: the form follows from the value's length and whether it starts with 0x18.
bool DecompressRevision17(const uint8_t* data, size_t length, std::vector<uint8_t>& out,
                          bool* damaged) {
    if (length <= kSevenBitLengthMost && data[0] != kXpressByte) {
        UnpackSevenBitRun(data + 1, length - 1, out);
        return true;
    }
    if (length > kSizedHeaderLength) {
        if (!DecodeXpressPlainLz77(data + kSizedHeaderLength, length - kSizedHeaderLength,
                                   DeclaredSize(data), XpressRules::kRevision17, out))
            *damaged = true;
        return true;
    }
    return false;
}

// Later revisions: the form is the scheme in the first byte.
bool DecompressByScheme(const uint8_t* data, size_t length, std::vector<uint8_t>& out,
                        bool* damaged) {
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
        if (!DecodeXpressPlainLz77(data + kSizedHeaderLength, length - kSizedHeaderLength,
                                   DeclaredSize(data), XpressRules::kStandard, out))
            *damaged = true;
        return true;
    }
    if (scheme == kLz4Byte) {
        // A damaged block gives an empty value rather than its compressed bytes.
        if (!DecodeLz4Block(data + kSizedHeaderLength, length - kSizedHeaderLength,
                            DeclaredSize(data), out))
            *damaged = true;
        return true;
    }
    return false;
}

}  // namespace

bool DecompressColumnValue(const uint8_t* data, size_t length, uint8_t flagByte,
                           int32_t formatRevision, std::vector<uint8_t>& out, bool* damaged) {
    bool unused = false;
    if (damaged == nullptr) damaged = &unused;
    if (data == nullptr || length == 0) return false;
    if (!FlagSaysCompressed(flagByte)) return false;
    if (formatRevision == kNewerLayoutRevision) {
        return DecompressRevision17(data, length, out, damaged);
    }
    if (formatRevision > kNewerLayoutRevision)
        return DecompressByScheme(data, length, out, damaged);
    return false;
}

bool DecompressLongValueChunk(const uint8_t* data, size_t length, uint32_t expectedSize,
                              int32_t formatRevision, std::vector<uint8_t>& out, bool* damaged) {
    bool unused = false;
    if (damaged == nullptr) damaged = &unused;
    if (data == nullptr || length == 0 || formatRevision < kNewerLayoutRevision) {
        return false;
    }
    if (formatRevision == kNewerLayoutRevision) {
        if (data[0] != kXpressByte) return false;
        return DecompressRevision17(data, length, out, damaged);
    }
    // There is no flag: a chunk is compressed exactly when it is shorter than its logical size.
    if (length >= expectedSize) return false;
    if (!DecompressByScheme(data, length, out, damaged)) return false;
    if (out.size() > expectedSize) out.resize(expectedSize);
    return true;
}
