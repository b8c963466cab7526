// Fuzz target: a compressed RTF stream decoded from the input, handed over in pieces whose sizes
// the input's first byte chooses, under an output limit from its second byte. The decoder must
// never give more than the limit, nor more than eight times the stream, and the same text, and
// the same answer whether the stream was cut before its end, whatever the pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "store/lzfu.h"

namespace {

class Collect : public ILzfuSink {
  public:
    bool Put(const uint8_t* bytes, size_t length) override {
        out.insert(out.end(), bytes, bytes + length);
        return true;
    }
    std::vector<uint8_t> out;
};

std::vector<uint8_t> Decode(const uint8_t* data, size_t size, size_t piece, uint64_t limit,
                            bool* cut) {
    Collect sink;
    CLzfuDecoder decoder(&sink, limit);
    for (size_t p = 0; p < size; p += piece) {
        const size_t n = size - p < piece ? size - p : piece;
        if (!decoder.Feed(data + p, n)) break;
    }
    decoder.Finish();
    *cut = decoder.CutBeforeItsEnd();
    return sink.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + data[0] % 37;
    const uint64_t limit = data[1] == 0 ? ~uint64_t{0} : uint64_t{data[1]} * 97;
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;
    bool wholeCut = false;
    bool piecesCut = false;
    const std::vector<uint8_t> whole =
        Decode(stream, length, length ? length : 1, limit, &wholeCut);
    if (whole.size() > limit || whole.size() > length * kLzfuExpansionMost) std::abort();
    if (Decode(stream, length, piece, limit, &piecesCut) != whole) std::abort();
    if (piecesCut != wholeCut) std::abort();
    return 0;
}
