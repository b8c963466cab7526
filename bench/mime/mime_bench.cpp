// Builds the MIME archive of an item with an HTML body and a 100 MiB attachment, lists the
// attachments of the archive and writes its display form (once with the attachment named by the
// body, once not); prints the time of each step and the growth of peak resident memory.
//   mime_bench [FOLDER] [MIB]
// With "cid-parts", writes a message whose HTML body names each of N small parts by "cid:" and
// times its display form:
//   mime_bench cid-parts [N] [FOLDER]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/mime/bench_memory.h"
#include "store/attachment_list.h"
#include "store/mail/mime_archive.h"
#include "store/mail/mime_display.h"
#include "tools/support/attachment_entries.h"

namespace {

template <typename F>
void Measure(const char* what, F step) {
    ResetPeak();
    const long before = StatusKib("self", "VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    step();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long growth = StatusKib("self", "VmHWM:") - before;
    std::printf("%-44s %8.3f s   peak growth %7.1f MiB\n", what, seconds, growth / 1024.0);
}

// A multipart/related message of an HTML body that names `parts` small pictures by "cid:", and
// the pictures.
bool WriteManyPartMessage(const std::string& path, long long parts) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fputs(
        "MIME-Version: 1.0\r\nSubject: many parts\r\n"
        "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<html><body>\r\n",
        out);
    for (long long i = 0; i < parts; ++i)
        std::fprintf(out, "<img src=\"cid:part%lld@bench\">\r\n", i);
    std::fputs("</body></html>\r\n", out);
    for (long long i = 0; i < parts; ++i)
        std::fprintf(out,
                     "--b\r\nContent-Type: image/png\r\nContent-ID: <part%lld@bench>\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n",
                     i);
    std::fputs("--b--\r\n", out);
    return std::fclose(out) == 0;
}

int CidParts(long long parts, const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string message = folder + "many-parts.eml";
    if (!WriteManyPartMessage(message, parts)) return 2;
    std::printf("message of %lld parts named by cid: (%.1f MiB)\n", parts,
                std::filesystem::file_size(message) / 1048576.0);
    const std::string display = folder + "many-parts-view.mht";
    bool written = false;
    Measure("WriteMimeDisplayForm", [&] { written = WriteMimeDisplayForm(message, display); });
    if (!written) return 3;
    std::printf("  display form: %.1f MiB\n", std::filesystem::file_size(display) / 1048576.0);
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string temp = std::filesystem::temp_directory_path().string();
    if (argc > 1 && std::string(argv[1]) == "cid-parts")
        return CidParts(argc > 2 ? std::atoll(argv[2]) : 100000,
                        (argc > 3 ? std::string(argv[3]) : temp + "/vantor-mime-bench") + "/");
    const std::string folder =
        (argc > 1 ? std::string(argv[1]) : temp + "/vantor-mime-bench") + "/";
    const long long mib = argc > 2 ? std::atoll(argv[2]) : 100;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    const std::string attachment = folder + "large.bin";
    const std::string picture = folder + "chart.png";
    if (!WriteLargeFile(attachment, mib << 20) || !WriteLargeFile(picture, 4096)) return 2;
    for (const bool named : {false, true}) {
        const std::string html = folder + (named ? "named.html" : "body.html");
        std::ofstream(html) << "<html><body><p>Body of the item</p><img src=\"cid:chart@bench\">"
                            << (named ? "<img src=\"cid:large@bench\">" : "") << "</body></html>";
        CAttachmentList list;
        AddListedAttachment(&list, u"image/png", u"chart@bench", u"chart.png");
        AddListedAttachment(&list, u"application/octet-stream", u"large@bench", u"large.bin");
        std::printf("attachment of %lld MiB, %s by the body\n", mib, named ? "named" : "not named");
        std::string archive;
        Measure("BuildMhtFile", [&] {
            archive = BuildMhtFile(folder, html, MhtAttachmentsOf(list, {picture, attachment}), u"",
                                   u"", u"", u"");
        });
        std::printf("  archive: %.1f MiB\n", std::filesystem::file_size(archive) / 1048576.0);
        std::vector<std::u16string> names;
        Measure("ListEmlAttachmentNames", [&] { ListEmlAttachmentNames(archive, &names); });
        const std::string display = archive + "-view.mht";
        Measure("WriteMimeDisplayForm", [&] { WriteMimeDisplayForm(archive, display); });
        std::printf("  names listed: %zu, display form: %.1f MiB\n", names.size(),
                    std::filesystem::file_size(display) / 1048576.0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
