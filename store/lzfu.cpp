#include "store/lzfu.h"

#include <cstring>

#include "platform/coding.h"

const char kLzfuInitialDictionary[kLzfuInitialLength + 1] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

bool ReadRtfHeader(const uint8_t* data, size_t length, RtfHeader* header) {
    if (data == nullptr || length < kRtfHeaderSize) return false;
    header->compressedSize = ReadU32(data);
    header->rawSize = ReadU32(data + 4);
    header->compressionType = ReadU32(data + 8);
    header->crc = ReadU32(data + 12);
    return true;
}

CLzfuDecoder::CLzfuDecoder(ILzfuSink* sink, uint64_t outputLimit)
    : sink_(sink), limit_(outputLimit) {
    std::memcpy(ring_, kLzfuInitialDictionary, kLzfuInitialLength);
    std::memset(ring_ + kLzfuInitialLength, 0, kLzfuRingSize - kLzfuInitialLength);
    if (limit_ == 0) ended_ = true;
}

// The output buffer has room for it: Feed makes room for a whole token before each token.
inline bool CLzfuDecoder::Emit(uint8_t byte) {
    ring_[writePosition_] = byte;
    writePosition_ = (writePosition_ + 1) & (kLzfuRingSize - 1);
    out_[outLength_++] = byte;
    if (++produced_ == limit_) {
        ended_ = true;
        return false;
    }
    return true;
}

bool CLzfuDecoder::Flush() {
    if (outLength_ == 0) return true;
    const bool accepted = sink_ == nullptr || sink_->Put(out_, outLength_);
    outLength_ = 0;
    if (!accepted) ended_ = true;
    return accepted;
}

bool CLzfuDecoder::Feed(const uint8_t* input, size_t length) {
    if (input == nullptr) length = 0;
    constexpr uint32_t kMask = kLzfuRingSize - 1;
    size_t p = 0;
    while (!ended_ && p < length) {
        // The one rule for the output buffer: before any token it has room for the longest
        // token, else it is handed to the sink first. Neither path below checks it again.
        if (kLzfuTokenMost > sizeof out_ - outLength_ && !Flush()) break;
        // Whole tokens while the input and the limit have room for any token: no check per
        // byte. (produced_ never passes limit_.)
        if (pendingHigh_ < 0 && control_ > 1 && length - p >= 2 &&
            limit_ - produced_ >= kLzfuTokenMost) {
            uint8_t* out = out_ + outLength_;
            uint32_t position = writePosition_;
            if ((control_ & 1U) == 0) {
                const uint8_t byte = input[p++];
                ring_[position] = byte;
                position = (position + 1) & kMask;
                *out++ = byte;
            } else {
                const auto reference = static_cast<uint32_t>(ReadBigEndian(input + p, 2));
                p += 2;
                const uint32_t offset = reference >> 4;
                if (offset == position) {
                    ended_ = true;
                    sawEnd_ = true;
                    break;
                }
                const uint32_t count = (reference & 0xFU) + 2;
                const uint32_t apart = offset < position ? position - offset : offset - position;
                if (count <= kLzfuRingSize - offset && count <= kLzfuRingSize - position &&
                    count <= apart) {
                    // Source and target apart and neither wrapping: one copy each.
                    std::memcpy(out, ring_ + offset, count);
                    std::memcpy(ring_ + position, out, count);
                    position += count;
                    position &= kMask;
                } else {
                    // Byte by byte: the reference may reach bytes it writes itself.
                    for (uint32_t k = 0; k < count; ++k) {
                        const uint8_t byte = ring_[(offset + k) & kMask];
                        ring_[position] = byte;
                        position = (position + 1) & kMask;
                        out[k] = byte;
                    }
                }
                out += count;
            }
            control_ >>= 1;
            writePosition_ = position;
            const size_t made = static_cast<size_t>(out - (out_ + outLength_));
            outLength_ += made;
            produced_ += made;
            if (produced_ == limit_) ended_ = true;
            continue;
        }
        uint32_t reference = 0;
        if (pendingHigh_ >= 0) {
            // The second byte of a reference begun at the end of the previous piece.
            const uint8_t split[2] = {static_cast<uint8_t>(pendingHigh_), input[p++]};
            reference = static_cast<uint32_t>(ReadBigEndian(split, 2));
            pendingHigh_ = -1;
        } else {
            if (control_ <= 1) {
                control_ = 0x100U | input[p++];
                continue;
            }
            const bool isReference = (control_ & 1U) != 0;
            control_ >>= 1;
            if (!isReference) {
                Emit(input[p++]);
                continue;
            }
            if (length - p < 2) {
                pendingHigh_ = input[p++];
                continue;
            }
            reference = static_cast<uint32_t>(ReadBigEndian(input + p, 2));
            p += 2;
        }
        const uint32_t offset = reference >> 4;
        const uint32_t count = (reference & 0xFU) + 2;
        if (offset == writePosition_) {
            ended_ = true;
            sawEnd_ = true;
            break;
        }
        for (uint32_t k = 0; k < count; ++k)
            if (!Emit(ring_[(offset + k) & kMask])) break;
    }
    return !ended_;
}

bool CLzfuDecoder::Finish() {
    // Input that ran out before the end reference: a damaged (cut) stream.
    if (!ended_) cut_ = true;
    return Flush();
}
