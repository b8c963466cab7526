// Fuzz target: the input as a MIME file (the raw content of the streaming file), listed for its
// attachment names and written in the form the preview shows, as an item load and the preview
// do with it.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/mail/mime_archive.h"
#include "store/mail/mime_display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input lives in memory, reached by a path as the store reaches its files.
    const int input = ::memfd_create("mime-input", MFD_CLOEXEC);
    if (input < 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::write(input, data + done, size - done);
        if (written <= 0) std::abort();
        done += static_cast<size_t>(written);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(input);

    std::vector<std::u16string> names;
    ListEmlAttachmentNames(path, &names);

    static const std::string display = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-mime-display-" +
               std::to_string(::getpid()) + ".mht";
    }();
    ::unlink(display.c_str());
    WriteMimeDisplayForm(path, display);
    ::unlink(display.c_str());
    // The body cut at a small bound, inside a base64 quantum, a quoted-printable escape or a
    // multi-byte character.
    MimeDisplayBody shown;
    WriteMimeDisplayForm(path, display, 7, &shown);
    if (shown.shownBytes > 7 || shown.shownBytes > shown.bodyBytes) std::abort();
    ::unlink(display.c_str());
    ::close(input);
    return 0;
}
