/*
 * Maps RTF font character sets to Windows code pages and turns byte runs into UTF-16. Decode picks
 * one path by code page. UTF-8 goes through a local reader that falls back to Windows-1252 byte by
 * byte. Symbol fonts and Windows-1252 itself use per-byte tables. Every other page uses a
 * QStringDecoder found by name and cached per code page, and a page with no working decoder falls
 * back to the Windows-1252 table.
 */
#include "app/rtf/rtf_code_pages.h"

#include <string>

#include "app/rtf/rtf_symbol_font.h"
#include "platform/text_codec.h"

namespace {

constexpr int kWindowsLatin1 = 1252;
constexpr int kUtf8 = 65001;

// Names under which the text library knows the code pages that differ from "windows-N".
const char* CodePageName(int codePage) {
    // A page not listed here is tried by DecoderFor as "windows-N", so 1251 becomes
    // "windows-1251".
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

// Appends `bytes` read as UTF-8. Writers that declare UTF-8 as the document's code page still
// escape single Windows-1252 bytes (a no-break space as \'a0): a byte that starts no valid
// sequence is read as Windows-1252. A valid start cut at the end of the run is dropped.
void AppendUtf8(const QByteArray& bytes, QString& out) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = data[i];
        // The sequence's length and the least code point it may stand for (no overlong forms).
        const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xC2 && lead <= 0xDF ? 2
                                                             : 1;
        // C0 and C1 are never leads, and the least values catch the other overlong forms: E0 80 80
        // decodes to 0, below 0x800, so its lead is read as a Windows-1252 byte.
        const char32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
        if (length == 1) {
            out.append(QChar(Windows1252ToUnicode(lead)));
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        char32_t code = lead & (0x3F >> (length - 1));
        size_t read = 1;
        while (read < length && i + read < size && (data[i + read] & 0xC0) == 0x80) {
            code = code << 6 | (data[i + read] & 0x3F);
            ++read;
        }
        // Returning drops the rest of the run. A sequence broken earlier by a non-continuation
        // byte falls through to the next check instead and loses only its lead.
        if (read < length && i + read == size) return;  // cut at the end of the run
        // F4 leads can exceed U+10FFFF: F4 90 80 80 gives 0x110000, which is refused like a
        // surrogate.
        if (read < length || code < least || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            out.append(QChar(Windows1252ToUnicode(lead)));
            ++i;
            continue;
        }
        const char32_t units[] = {code};
        out.append(QString::fromUcs4(units, 1));
        i += length;
    }
}

}  // namespace

// Charset 2 yields kRtfSymbolCodePage rather than a Windows page, so Decode sends it to the symbol
// table.
int RtfCharsetToCodePage(int charset) {
    switch (charset) {
        case 0:  // ANSI
            return kWindowsLatin1;
        case 2:
            return kRtfSymbolCodePage;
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

QStringDecoder* RtfCodePageDecoder::DecoderFor(int codePage) {
    // An entry may hold null: a page whose two name spellings both failed is cached as null, so it
    // is not looked up again and Decode reads it as Windows-1252.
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
    if (codePage == kUtf8) {
        AppendUtf8(bytes, out);
        return;
    }
    if (codePage == kRtfSymbolCodePage) {
        out.reserve(out.size() + bytes.size());
        for (char byte : bytes) out.append(QChar(SymbolFontToUnicode(static_cast<uint8_t>(byte))));
        return;
    }
    QStringDecoder* decoder = codePage == kWindowsLatin1 ? nullptr : DecoderFor(codePage);
    if (decoder == nullptr) {
        out.reserve(out.size() + bytes.size());
        for (char byte : bytes) {
            out.append(QChar(Windows1252ToUnicode(static_cast<uint8_t>(byte))));
        }
        return;
    }
    // The decoder is cached and shared between calls. Resetting it before and after discards a
    // sequence cut at the end of this run instead of carrying it into the next run.
    decoder->resetState();
    out.append(decoder->decode(bytes));
    decoder->resetState();
}
