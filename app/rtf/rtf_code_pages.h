// Code pages of RTF text: the font character sets that name them, and the decoding of 8-bit text
// runs into UTF-16.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <memory>
#include <unordered_map>

// The code page of symbol fonts (\fcharset2): their bytes stand for the Symbol font's characters.
constexpr int kRtfSymbolCodePage = 42;

// The Windows code page that an RTF font character set (\fcharsetN) stands for, or 0 when the
// character set names no code page of its own (the document's code page applies).
int RtfCharsetToCodePage(int charset);

// Decodes byte runs through Windows code pages. Decoders are made on first use and kept; a code
// page that the text library does not know is read as Windows-1252.
class RtfCodePageDecoder {
  public:
    RtfCodePageDecoder();
    ~RtfCodePageDecoder();
    RtfCodePageDecoder(const RtfCodePageDecoder&) = delete;
    RtfCodePageDecoder& operator=(const RtfCodePageDecoder&) = delete;

    // Appends the text of `bytes` in `codePage` to `out`. A multi-byte sequence cut at the end of
    // the run is dropped.
    void Decode(const QByteArray& bytes, int codePage, QString& out);

  private:
    QStringDecoder* DecoderFor(int codePage);

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> decoders_;
};
