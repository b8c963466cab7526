// Builds the MIME archive of an item with an HTML body and a 100 MiB attachment, lists the
// attachments of the archive and writes its display form (once with the attachment named by the
// body, once not); prints the time of each step and the growth of peak resident memory.
//   mime_bench [FOLDER] [MIB]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/mime/bench_memory.h"
#include "store/attachment_list.h"
#include "store/mime_archive.h"
#include "store/mime_display.h"
#include "tests/support/attachment_entries.h"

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

}  // namespace

int main(int argc, char** argv) {
    const std::string folder =
        (argc > 1 ? std::string(argv[1])
                  : std::filesystem::temp_directory_path().string() + "/vantor-mime-bench") +
        "/";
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
            archive = BuildMhtFile(folder, html, list, {picture, attachment}, u"", u"", u"", u"");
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
