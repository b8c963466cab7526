// The plain LZ77 form of the Xpress compression format (MS-XCA): 32-bit flag words read most
// significant bit first, literal bytes, and 16-bit match words with a 13-bit distance and a
// length extended through shared nibbles, a byte and a 16-bit word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The most output one stream yields: its expected size is a 16-bit number.
inline constexpr size_t kXpressOutputMost = 65536;

enum class XpressRules {
    // Revision 17 databases: decoding also stops once the stream's read position has passed
    // the expected size, and a match that runs past the expected size still advances the output
    // position (the bytes from the expected size on are zero), up to kXpressOutputMost bytes.
    kRevision17,
    // Later revisions: the output ends at the expected size.
    kStandard,
};

// Decodes `stream` (the compressed bytes after the value's header) into `out`, which it
// replaces. Decoding stops, keeping what was produced, when the expected size is reached, when
// a token would be read past the end of the stream, at a 16-bit length word below 22 (this
// includes the 32-bit length extension, which is not supported) and at a match that reaches
// back before the start of the output. Nothing is read or written outside the two buffers.
// Returns false when one of the last three stopped it: the stream is damaged.
bool DecodeXpressPlainLz77(const uint8_t* stream, size_t streamLength, size_t expectedSize,
                           XpressRules rules, std::vector<uint8_t>& out);
