#include "store/lzfu.h"

const char kLzfuInitialDictionary[kLzfuInitialLength + 1] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
    "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
    "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

bool ReadRtfHeader(const uint8_t* data, size_t length, RtfHeader* header) {
    (void)data, (void)length, (void)header;
    return false;
}

CLzfuDecoder::CLzfuDecoder(ILzfuSink* sink, uint64_t outputLimit)
    : sink_(sink), limit_(outputLimit), ring_{} {}

bool CLzfuDecoder::Feed(const uint8_t* input, size_t length) {
    (void)input, (void)length;
    return false;
}

bool CLzfuDecoder::Finish() {
    return false;
}
