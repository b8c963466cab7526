/*
 * Builds compressed-RTF values. LzfuTokenWriter emits LZFu tokens in groups of up to eight under a
 * control byte whose bits mark references, and tracks the ring write position that references
 * point into. LzfuCompressStream drives the writer with a greedy matcher keyed on byte pairs and
 * ends the stream with the end reference. LzfuWrap and MelaWrap then prefix the 16-byte header of
 * sizes, type and CRC.
 */
#include "tools/writer/lzfu_encoder.h"

#include <array>
#include <cstring>

namespace esewriter {
namespace {

constexpr char kDictionary[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
constexpr uint32_t kRingSize = 4096;
// Input byte k lands at ring position (kStart + k) % kRingSize, which is how the compressor turns
// a match start into a ring offset.
constexpr uint32_t kStart = sizeof kDictionary - 1;  // 207
constexpr uint32_t kMatchMost = 17;
constexpr uint32_t kMatchLeast = 2;
// Matches are taken from the output written at most this far back, so that the ring still holds
// every byte of the match when it is copied.
constexpr uint32_t kReach = kRingSize - kMatchMost - 1;

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Every header field is little-endian; the first counts the body plus the 12 header bytes after
// it, so a 30-byte body gives 42.
std::vector<uint8_t> Wrap(const std::vector<uint8_t>& body, uint32_t rawSize, uint32_t type,
                          uint32_t crc) {
    std::vector<uint8_t> out;
    PutLe32(out, static_cast<uint32_t>(body.size() + 12));
    PutLe32(out, rawSize);
    PutLe32(out, type);
    PutLe32(out, crc);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

// A literal leaves its control bit at 0; Open first starts a fresh control byte once the previous
// one holds eight tokens.
void LzfuTokenWriter::Literal(uint8_t byte) {
    Open();
    out_.push_back(byte);
    ++bit_;
    Advance(1);
}

void LzfuTokenWriter::Reference(uint32_t offset, uint32_t length) {
    Word(offset, length);
    Advance(length);
}

// The distance is taken modulo the ring, so at write position 207 a distance of 10 gives offset
// 197.
void LzfuTokenWriter::Back(uint32_t distance, uint32_t length) {
    Reference((writePosition_ + kRingSize - distance % kRingSize) % kRingSize, length);
}

// The end marker is a reference to the current write position with length field 0; it skips
// Advance, so the position and byte count stay unchanged.
void LzfuTokenWriter::End() {
    Word(writePosition_, kMatchLeast);
}

// bit_ = 8 makes the next token open a new control byte, because control_ indexes the stream just
// handed out.
std::vector<uint8_t> LzfuTokenWriter::Take() {
    std::vector<uint8_t> stream;
    stream.swap(out_);
    bit_ = 8;
    return stream;
}

void LzfuTokenWriter::Word(uint32_t offset, uint32_t length) {
    Open();
    out_[control_] |= static_cast<uint8_t>(1U << bit_);
    // The 12-bit offset fills the high bits and length minus 2 the low four, written big-endian:
    // offset 197 with length 5 gives 0x0C53, bytes 0x0C 0x53.
    const uint32_t word = (offset & 0xFFFU) << 4 | ((length - kMatchLeast) & 0xFU);
    out_.push_back(static_cast<uint8_t>(word >> 8));
    out_.push_back(static_cast<uint8_t>(word));
    ++bit_;
}

void LzfuTokenWriter::Open() {
    if (bit_ < 8) return;
    control_ = out_.size();
    out_.push_back(0);
    bit_ = 0;
}

void LzfuTokenWriter::Advance(uint32_t length) {
    writePosition_ = (writePosition_ + length) % kRingSize;
    produced_ += length;
}

uint32_t CompressedRtfCrc(const uint8_t* data, size_t length) {
    // The table is built once, on the first call.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::vector<uint8_t> LzfuCompressStream(const std::vector<uint8_t>& rtf) {
    LzfuTokenWriter tokens;
    // Last output position of each two-byte pair; matches come from the output alone.
    std::vector<int64_t> last(65536, -1);
    const size_t n = rtf.size();
    size_t i = 0;
    while (i < n) {
        uint32_t bestLength = 0;
        size_t bestFrom = 0;
        if (i + kMatchLeast <= n) {
            const uint32_t pair = uint32_t{rtf[i]} << 8 | rtf[i + 1];
            const int64_t from = last[pair];
            // The only candidate is the latest earlier position of the same byte pair, and only
            // within kReach of i. The extension may run past i into bytes being written, as the
            // byte-by-byte copy on decoding allows.
            if (from >= 0 && i - static_cast<size_t>(from) <= kReach) {
                uint32_t length = 0;
                while (length < kMatchMost && i + length < n &&
                       rtf[static_cast<size_t>(from) + length] == rtf[i + length])
                    ++length;
                if (length >= kMatchLeast) {
                    bestLength = length;
                    bestFrom = static_cast<size_t>(from);
                }
            }
        }
        const size_t step = bestLength ? bestLength : 1;
        if (bestLength) {
            // The offset is the ring position where the match's first byte was written.
            tokens.Reference(static_cast<uint32_t>((kStart + bestFrom) % kRingSize), bestLength);
        } else {
            tokens.Literal(rtf[i]);
        }
        // Every pair starting inside the emitted step is recorded, so later matches can begin
        // within a reference; k + 1 < n stops at the last byte.
        for (size_t k = i; k < i + step && k + 1 < n; ++k)
            last[uint32_t{rtf[k]} << 8 | rtf[k + 1]] = static_cast<int64_t>(k);
        i += step;
    }
    tokens.End();
    return tokens.Take();
}

std::vector<uint8_t> LzfuCompress(const std::vector<uint8_t>& rtf) {
    return LzfuWrap(LzfuCompressStream(rtf), static_cast<uint32_t>(rtf.size()));
}

std::vector<uint8_t> LzfuWrap(const std::vector<uint8_t>& stream, uint32_t rawSize) {
    return Wrap(stream, rawSize, 0x75465A4C, CompressedRtfCrc(stream.data(), stream.size()));
}

std::vector<uint8_t> MelaWrap(const std::vector<uint8_t>& rtf) {
    return Wrap(rtf, static_cast<uint32_t>(rtf.size()), 0x414C454D, 0);
}

}  // namespace esewriter
