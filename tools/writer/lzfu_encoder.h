// Compressed RTF values (LZFu and the uncompressed "MELA" form) for the tests, written from the
// published format with an encoder of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace esewriter {

// An LZFu stream written token by token, for streams made by hand: literals and references
// under their control bytes. It follows the ring's write position (which starts at 207) and the
// count of bytes the tokens give.
class LzfuTokenWriter {
  public:
    void Literal(uint8_t byte);
    // A reference to `length` (2 to 17) bytes at ring position `offset` (12 bits).
    void Reference(uint32_t offset, uint32_t length);
    // A reference to `length` bytes that begin `distance` (1 to 4095) bytes before the write
    // position: never the end reference; a distance below the length repeats bytes it writes.
    void Back(uint32_t distance, uint32_t length);
    // The end reference (a reference to the write position); it gives no bytes.
    void End();
    uint32_t WritePosition() const { return writePosition_; }
    uint64_t Produced() const { return produced_; }
    // The stream so far; the writer starts again empty (with the ring's position kept).
    std::vector<uint8_t> Take();

  private:
    // The reference word under a new or the open control byte.
    void Word(uint32_t offset, uint32_t length);
    void Open();
    void Advance(uint32_t length);

    std::vector<uint8_t> out_;
    size_t control_ = 0;
    uint32_t bit_ = 8;
    uint32_t writePosition_ = 207;  // the initial dictionary's length
    uint64_t produced_ = 0;
};

// CRC-32 of the compressed-RTF format: the reflected 0xEDB88320 table, start value 0 and no
// final inversion.
uint32_t CompressedRtfCrc(const uint8_t* data, size_t length);

// The LZFu stream of `rtf` (greedy matcher over the 4096-byte ring that starts with the format's
// 207-byte dictionary), ended by the end reference.
std::vector<uint8_t> LzfuCompressStream(const std::vector<uint8_t>& rtf);

// The whole value: compressed size, raw size, "LZFu", the stream's CRC, the stream.
std::vector<uint8_t> LzfuCompress(const std::vector<uint8_t>& rtf);

// The whole value around a stream: compressed size, `rawSize`, "LZFu", the stream's CRC, the
// stream.
std::vector<uint8_t> LzfuWrap(const std::vector<uint8_t>& stream, uint32_t rawSize);

// The uncompressed form: compressed size (the RTF plus 12), raw size, "MELA", CRC 0, the RTF.
std::vector<uint8_t> MelaWrap(const std::vector<uint8_t>& rtf);

}  // namespace esewriter
