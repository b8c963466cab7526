/*
 * Turns RTF character-set numbers into Windows code pages, and byte runs of a code page into text.
 * RtfCodePageDecoder builds one QStringDecoder per code page on first use and caches it, even when
 * the text library knows no name for that page. Decode reads page 1252, and any page without a
 * decoder, byte by byte through the Windows-1252 table instead.
 */
#include "app/rtf_code_pages.h"

#include <string>

#include "platform/text_codec.h"

namespace {

// Decode maps this page with the byte table itself and never builds a decoder for it; charsets 0
// and 2 both map here.
constexpr int kWindowsLatin1 = 1252;

// Names under which the text library knows the code pages that differ from "windows-N".
const char* CodePageName(int codePage) {
    // Lists only pages whose library names differ from "windows-N"; a null result makes DecoderFor
    // try "windows-N" and then "cpN".
    switch (codePage) {
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 10000:
            return "macintosh";
        case 20127:
            return "US-ASCII";
        case 28591:
            return "ISO-8859-1";
        case 65001:
            return "UTF-8";
        default:
            return nullptr;
    }
}

}  // namespace

int RtfCharsetToCodePage(int charset) {
    switch (charset) {
        case 0:  // ANSI
        case 2:  // symbol fonts: their bytes are read as Windows-1252
            return kWindowsLatin1;
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 255:
            return 437;
        default:  // 1 (default) and unknown sets
            return 0;
    }
}

RtfCodePageDecoder::RtfCodePageDecoder() = default;
RtfCodePageDecoder::~RtfCodePageDecoder() = default;

// A null entry is stored when neither name gives a valid decoder, so later calls for that page
// return null straight from the cache. For example, 1251 is not in CodePageName, so "windows-1251"
// is tried first.
QStringDecoder* RtfCodePageDecoder::DecoderFor(int codePage) {
    auto found = decoders_.find(codePage);
    if (found != decoders_.end()) return found->second.get();
    std::unique_ptr<QStringDecoder> decoder;
    std::string name;
    if (const char* known = CodePageName(codePage)) {
        name = known;
    } else {
        name = "windows-" + std::to_string(codePage);
    }
    decoder = std::make_unique<QStringDecoder>(name.c_str());
    if (!decoder->isValid()) {
        name = "cp" + std::to_string(codePage);
        decoder = std::make_unique<QStringDecoder>(name.c_str());
        if (!decoder->isValid()) decoder.reset();
    }
    QStringDecoder* result = decoder.get();
    decoders_.emplace(codePage, std::move(decoder));
    return result;
}

void RtfCodePageDecoder::Decode(const QByteArray& bytes, int codePage, QString& out) {
    if (bytes.isEmpty()) return;
    QStringDecoder* decoder = codePage == kWindowsLatin1 ? nullptr : DecoderFor(codePage);
    if (decoder == nullptr) {
        out.reserve(out.size() + bytes.size());
        for (char byte : bytes) {
            out.append(QChar(Windows1252ToUnicode(static_cast<uint8_t>(byte))));
        }
        return;
    }
    // Resetting before and after keeps each run separate, so a multi-byte sequence cut at the end
    // of one run is not carried into the next call.
    decoder->resetState();
    out.append(decoder->decode(bytes));
    decoder->resetState();
}
