// Compressed RTF bodies (the published compressed RTF format, MS-OXRTFCP).
//
// Value layout, all numbers little-endian:
//   offset  size  field
//   0       4     compressed size: bytes after this field (the stream plus 12)
//   4       4     raw size: bytes of the decoded RTF (not trusted: a damaged header may say 0)
//   8       4     compression type: "LZFu" compressed, "MELA" uncompressed
//   12      4     CRC-32 of the stream (not checked: a bad CRC is decoded all the same)
//   16      ...   the stream (LZFu) or the RTF itself (MELA)
//
// LZFu stream: a control byte, then eight tokens described by its bits, lowest first. A clear bit
// is one literal byte; a set bit a two-byte big-endian reference: the top 12 bits an absolute
// position in a 4096-byte ring, the low 4 bits the length less 2. Every decoded byte is also
// written into the ring at its write position (so a reference may repeat bytes it has just
// written). The ring starts with the 207 bytes of kLzfuInitialDictionary, zeros after them, and
// the write position at 207. A reference to the write position itself ends the stream.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kRtfHeaderSize = 16;
constexpr uint32_t kRtfTypeLzfu = 0x75465A4C;  // "LZFu"
constexpr uint32_t kRtfTypeMela = 0x414C454D;  // "MELA"
constexpr size_t kLzfuRingSize = 4096;
constexpr size_t kLzfuInitialLength = 207;
extern const char kLzfuInitialDictionary[kLzfuInitialLength + 1];
// The most bytes one token gives: a reference's length is 2 plus its low 4 bits.
constexpr size_t kLzfuTokenMost = 17;
// A control byte and eight two-byte references (17 bytes) give at most 8 x 17 bytes: the decoded
// text is never longer than 8 times the stream.
constexpr uint64_t kLzfuExpansionMost = 8;

struct RtfHeader {
    uint32_t compressedSize = 0;
    uint32_t rawSize = 0;
    uint32_t compressionType = 0;
    uint32_t crc = 0;
};
// The header of a value of at least kRtfHeaderSize bytes; false for a shorter one.
bool ReadRtfHeader(const uint8_t* data, size_t length, RtfHeader* header);

// Receives decoded bytes; false stops the decoding (for example when the output cannot be
// written).
class ILzfuSink {
  public:
    virtual ~ILzfuSink() = default;
    virtual bool Put(const uint8_t* bytes, size_t length) = 0;
};

// Decodes one LZFu stream handed over in pieces of any size. At most `outputLimit` bytes are
// produced; the input is never read beyond the pieces given and the sink never receives more.
// A stream that runs out before its end reference is damaged: what it gave is kept, and
// CutBeforeItsEnd says so after Finish, for the caller to count it with the other damage of its
// database.
class CLzfuDecoder {
  public:
    CLzfuDecoder(ILzfuSink* sink, uint64_t outputLimit);

    // Decodes the next `length` bytes of the stream. False once decoding has ended: the end
    // reference was met, the output limit reached or the sink refused; later input is ignored.
    bool Feed(const uint8_t* input, size_t length);
    // Hands the bytes still buffered to the sink; call once after the last Feed.
    bool Finish();

    bool Ended() const { return ended_; }
    bool SawEndMarker() const { return sawEnd_; }
    // The input ran out before the end reference, the output limit or a refusal of the sink.
    bool CutBeforeItsEnd() const { return cut_; }

  private:
    // One decoded byte into the ring and the output; false when decoding ends with it.
    bool Emit(uint8_t byte);
    bool Flush();

    ILzfuSink* sink_;
    uint64_t limit_;
    uint64_t produced_ = 0;
    uint8_t ring_[kLzfuRingSize];
    uint32_t writePosition_ = kLzfuInitialLength;
    uint32_t control_ = 0;  // the control byte's bits still to use, with a marker bit above them
    int pendingHigh_ = -1;  // first byte of a reference split between two pieces, -1 none
    bool ended_ = false;
    bool sawEnd_ = false;
    bool cut_ = false;
    // Decoded bytes not yet handed to the sink; never more than sizeof out_ - kLzfuTokenMost
    // before a token.
    uint8_t out_[65536];
    size_t outLength_ = 0;
};
