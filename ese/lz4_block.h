// A raw LZ4 block (no frame), decoded through liblz4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes `block` into `out` (which it replaces), producing at most `declaredSize` bytes.
// Returns false, with `out` empty, when the block is damaged.
bool DecodeLz4Block(const uint8_t* block, size_t blockLength, size_t declaredSize,
                    std::vector<uint8_t>& out);
