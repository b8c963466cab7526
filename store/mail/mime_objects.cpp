/*
 * Helpers for GMime objects: a once-per-process library set-up, a depth-bounded recursive walk
 * that hands each non-multipart object to a visitor, file-name and content-id helpers, and writing
 * an object to a new file with CR LF line ends. The walk goes in part order, so callers see leaves
 * in the order the message holds them.
 */
#include "store/mail/mime_objects.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "platform/disk_folders.h"

void EnsureMimeLibrary() {
    static std::once_flag once;
    // std::call_once runs g_mime_init a single time, even when threads call this at once.
    std::call_once(once, [] { g_mime_init(); });
}

namespace {

void VisitLeaves(GMimeObject* object, int depth, const std::function<void(GMimeObject*)>& visit) {
    if (object == nullptr) return;
    if (GMIME_IS_MULTIPART(object)) {
        // The top part is depth 0, so multiparts at depths 0 to 63 are entered; a deeper multipart
        // is dropped whole, children included.
        if (depth >= kMaxMimePartDepth) return;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            VisitLeaves(g_mime_multipart_get_part(multipart, i), depth + 1, visit);
        return;
    }
    // Any object that is not a multipart is a leaf, an attached message too, so its inner parts
    // are never visited.
    visit(object);
}

}  // namespace

void ForEachLeafPart(GMimeObject* top, const std::function<void(GMimeObject*)>& visit) {
    VisitLeaves(top, 0, visit);
}

const char* LeafFileName(GMimeObject* leaf) {
    if (GMIME_IS_PART(leaf)) return g_mime_part_get_filename(GMIME_PART(leaf));
    // Objects that are not GMimePart, such as an attached message, read the disposition and
    // content-type parameters directly.
    const char* name = g_mime_object_get_content_disposition_parameter(leaf, "filename");
    if (name == nullptr) name = g_mime_object_get_content_type_parameter(leaf, "name");
    return name;
}

std::string BareContentId(std::string id) {
    // "<a@b>" becomes "a@b"; a lone "<" is kept, and "<>" becomes empty.
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
    return id;
}

bool WriteMimeObject(GMimeObject* object, const std::string& path) {
    const int fd = CreateNewFile(path);
    if (fd < 0) return false;
    MimeRef<GMimeStream> stream(g_mime_stream_fs_new(fd));  // closes the descriptor
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    // Success needs both the write and the flush to succeed.
    const bool written = g_mime_object_write_to_stream(object, options, stream.get()) >= 0 &&
                         g_mime_stream_flush(stream.get()) == 0;
    g_mime_format_options_free(options);
    return written;
}
