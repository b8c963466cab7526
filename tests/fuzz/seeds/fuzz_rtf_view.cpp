// Seeds of fuzz_rtf_view: RTF bodies as the preview shows them.
//   fuzz_rtf_view_seeds FOLDER
// FOLDER is emptied, then receives the seeds, each an input of the target (an RTF body).
// - Made here: the bodies of encapsulated HTML whose HTML would hold a text engine that lays it
//   out (tools/support/hostile_html_rtf.h: nested tables whose tags have a blank after "<",
//   thousands of distinct font sizes, of style rules with the elements they apply to, of font
//   faces whose attributes splice into further families...), the bodies whose layout costs the
//   text engine most (tools/support/heavy_layout_bodies.h: many fonts over many scripts, the
//   largest size, long runs of combining marks), and small bodies of the content the reader shows,
//   of UTF-8 text with stray bytes, of nested table rows with their shading, of paragraph shading
//   and of old lists (\pn) with text in a symbol font.
// - From the real test data, when VANTOR_TESTDATA names it: each compressed RTF body of mail/rtf,
//   decoded. It is read when the seeds are written and is never kept in the project.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "store/lzfu.h"
#include "tests/fuzz/seeds/seed_folder.h"
#include "tests/support/file_bytes.h"
#include "tests/support/real_rtf_bodies.h"
#include "tools/support/heavy_layout_bodies.h"
#include "tools/support/hostile_html_rtf.h"

namespace {

namespace fs = std::filesystem;

bool WriteSeed(const fs::path& folder, const std::string& name, const std::string& body) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    return static_cast<bool>(out);
}

class Collect : public ILzfuSink {
  public:
    bool Put(const uint8_t* bytes, size_t length) override {
        text.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    std::string text;
};

// The RTF of each real compressed body; -1 when a seed cannot be written.
int WriteRealSeeds(const fs::path& folder) {
    int written = 0;
    for (const RealRtfBody& body : RealRtfBodies()) {
        const Bytes& value = body.value;
        RtfHeader header;
        if (!ReadRtfHeader(value.data(), value.size(), &header)) continue;
        Collect rtf;
        if (header.compressionType == kRtfTypeLzfu) {
            CLzfuDecoder decoder(&rtf, kLzfuExpansionMost * value.size());
            decoder.Feed(value.data() + kRtfHeaderSize, value.size() - kRtfHeaderSize);
            decoder.Finish();
        } else {
            rtf.Put(value.data() + kRtfHeaderSize, value.size() - kRtfHeaderSize);
        }
        if (!WriteSeed(folder, "real-" + body.name, rtf.text)) return -1;
        ++written;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder;
    if (!MakeSeedFolder(argc, argv, "fuzz_rtf_view_seeds", &folder)) return argc == 2 ? 1 : 2;
    std::vector<std::pair<std::string, std::string>> made = {
        {"formats",
         "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset128 M;}}"
         "{\\colortbl;\\red255\\green0\\blue0;}\\pard\\qc{\\b\\i\\ul\\strike\\cf1\\cb1\\fs40 a}"
         "\\par\\qr\\'cf\\f1\\'82\\'a0\\uc2\\u12354\\'82\\'a0\\line\\tab\\super b\\nosupersub"
         "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt c}}{\\object{\\result d}}\\bin2 {}"
         "{\\pict 00}{\\*\\x y}\\v e\\v0\\plain f\\cell\\row}"},
        {"utf8",
         "{\\rtf1\\ansi\\ansicpg65001 \\'a0x\\'c3\\'a9\\'e2\\'82\\'ac\\'f0\\'9f\\'98\\'80\\'c0}"},
        {"nested-tables",
         "{\\rtf1{\\colortbl;\\red255\\green255\\blue255;\\red26\\green38\\blue58;}"
         "\\trowd\\trcbpat2\\clcbpat2\\cellx1000\\pard\\intbl\\itap2\\cbpat2\\cf1 a\\nestcell"
         "{\\nonesttables\\tab}{\\*\\nesttableprops\\trowd\\trcbpat2\\clcbpat2\\cellx1"
         "\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap3 b\\nestcell\\nestrow"
         "\\pard\\intbl c\\cell\\row}"},
        {"shading",
         "{\\rtf1{\\colortbl;\\red255\\green255\\blue255;\\red236\\green82\\blue82;}"
         "\\pard\\cbpat2\\cf1 a{\\cb1 b}\\par\\trowd\\clcbpat2\\cellx1\\clcbpat9\\cellx2"
         "\\pard\\intbl\\cf1 c\\cell d\\cell\\row\\pard\\cf1 e}"},
        {"pn-lists",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f2\\fcharset2 Symbol;}}{{\\*\\pn\\pnlvlblt\\pnf2"
         "\\pnindent360{\\pntxtb\\'b7}}\\li360\\fi-360{\\pntext *\\tab}a\\par}\\pard"
         "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360"
         "{\\pntxta .}}\\li720 b\\par{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pnucrm"
         "{\\pntxtb (}{\\pntxta )}}c\\par\\pard\\f2 abg\\'b7\\u-3913?}"},
    };
    for (const HostileHtmlShape& shape : HostileHtmlShapes())
        made.emplace_back(std::string("hostile-") + shape.name, HostileHtmlRtf(shape));
    // The bodies whose fonts, sizes and combining marks cost the text engine most, at the most
    // the preview shows (256 KiB).
    for (const HeavyLayoutShape& shape : HeavyLayoutShapes())
        made.emplace_back(std::string("layout-") + shape.name, shape.make(size_t{1} << 18));
    bool ok = true;
    for (const auto& [name, body] : made) ok = WriteSeed(folder, name, body) && ok;
    const int real = WriteRealSeeds(folder);
    if (!ok || real < 0) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu made seeds and %d from the real test data in %s\n", made.size(), real,
                argv[1]);
    return 0;
}
