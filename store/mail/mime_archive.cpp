#include "store/mail/mime_archive.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "platform/guid_name.h"
#include "platform/text_codec.h"
#include "store/mail/mime_objects.h"

void MimeMessageRelease::operator()(GMimeMessage* message) const {
    if (message != nullptr) g_object_unref(message);
}

namespace {

// A database text as a header or parameter value: UTF-8 without CR and LF, so that it stays one
// field of one part however it was stored.
std::string HeaderValueOf(const std::u16string& text) {
    std::string value = Utf16ToUtf8(text);
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    return value;
}

bool IsTokenCharacter(unsigned char c) {
    // RFC 2045 token: printable ASCII without blanks and without the tspecials.
    static constexpr std::string_view kSpecials = "()<>@,;:\\\"/[]?=";
    return c > 0x20 && c < 0x7f && kSpecials.find(static_cast<char>(c)) == std::string_view::npos;
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!IsTokenCharacter(c)) return false;
    return true;
}

// The content type of an attachment part from the database's MIME type: its type and subtype
// when both are tokens, else application/octet-stream. Parameters are dropped, and so are the
// composite types: a leaf part carrying base64 data is neither a multipart nor a message.
GMimeContentType* AttachmentContentType(const std::u16string& mimeType) {
    std::string value = HeaderValueOf(mimeType);
    value = value.substr(0, value.find(';'));
    const auto trim = [](std::string_view text) {
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) return std::string_view();
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    const std::string_view whole = trim(value);
    const size_t slash = whole.find('/');
    if (slash != std::string_view::npos) {
        const std::string type(trim(whole.substr(0, slash)));
        const std::string subtype(trim(whole.substr(slash + 1)));
        if (IsToken(type) && IsToken(subtype) && g_ascii_strcasecmp(type.c_str(), "multipart") &&
            g_ascii_strcasecmp(type.c_str(), "message"))
            return g_mime_content_type_new(type.c_str(), subtype.c_str());
    }
    return g_mime_content_type_new("application", "octet-stream");
}

// A part whose content is read from the file open as `fd` (taken over) when the part is written.
GMimePart* PartReadingFile(GMimeContentType* type, int fd, GMimeContentEncoding encoding) {
    MimeRef<GMimeStream> stream(g_mime_stream_fs_new(fd));
    MimeRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    GMimePart* part = g_mime_part_new();
    g_mime_object_set_content_type(GMIME_OBJECT(part), type);
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, encoding);
    return part;
}

void SetHeaderIfAny(GMimeObject* object, const char* name, const std::u16string& text) {
    const std::string value = HeaderValueOf(text);
    if (!value.empty()) g_mime_object_set_header(object, name, value.c_str(), "utf-8");
}

}  // namespace

std::string BuildMhtFile(const std::string& folder, const std::string& htmlPath,
                         const std::vector<MhtAttachment>& attachments,
                         const std::u16string& dateText, const std::u16string& to,
                         const std::u16string& from, const std::u16string& subject) {
    // The date text ("%a %m/%d/%Y %H:%M %p") is no RFC 5322 date; the archive carries none.
    (void)dateText;
    EnsureMimeLibrary();
    const std::string archivePath = folder + NewGuidText() + ".mht";

    MimeRef<GMimeMessage> message(g_mime_message_new(FALSE));
    GMimeObject* top = GMIME_OBJECT(message.get());
    SetHeaderIfAny(top, "From", from);
    SetHeaderIfAny(top, "Subject", subject);
    SetHeaderIfAny(top, "To", to);

    MimeRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    MimeRef<GMimeMultipart> container(g_mime_multipart_new_with_subtype("mixed"));
    g_mime_multipart_add(mixed.get(), GMIME_OBJECT(container.get()));
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));

    MimeRef<GMimeContentType> htmlType(g_mime_content_type_new("text", "html"));
    const int htmlFd = ::open(htmlPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (htmlFd < 0) return htmlPath;
    MimeRef<GMimePart> html(
        PartReadingFile(htmlType.get(), htmlFd, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE));
    g_mime_multipart_add(container.get(), GMIME_OBJECT(html.get()));

    // The files embedded, by device and inode: links to one file are embedded once.
    std::set<std::pair<dev_t, ino_t>> embedded;
    for (const MhtAttachment& attachment : attachments) {
        const std::string& path = attachment.path;
        // A missing file drops its own part only, and so does a file already embedded.
        if (path.empty()) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !embedded.emplace(info.st_dev, info.st_ino).second) {
            ::close(fd);
            continue;
        }
        MimeRef<GMimeContentType> type(AttachmentContentType(attachment.mimeType));
        MimeRef<GMimePart> part(PartReadingFile(type.get(), fd, GMIME_CONTENT_ENCODING_BASE64));
        GMimeObject* object = GMIME_OBJECT(part.get());

        const std::string id = BareContentId(HeaderValueOf(attachment.contentId));
        if (!id.empty()) g_mime_object_set_content_id(object, id.c_str());

        MimeRef<GMimeContentDisposition> disposition(g_mime_content_disposition_new());
        g_mime_content_disposition_set_disposition(disposition.get(), GMIME_DISPOSITION_ATTACHMENT);
        const std::string name = HeaderValueOf(Utf8ToUtf16(GetFileNamePart(path)));
        g_mime_content_disposition_set_parameter(disposition.get(), "filename", name.c_str());
        g_mime_object_set_content_disposition(object, disposition.get());

        g_mime_multipart_add(container.get(), object);
    }

    if (!WriteMimeObject(top, archivePath)) return htmlPath;
    return archivePath;
}

namespace {

// Room for the headers and boundaries of the message, its container and its HTML part, and of
// one attachment part beside its values.
constexpr uint64_t kMhtMessageFrameBytes = 4096;
constexpr uint64_t kMhtPartFrameBytes = 1024;

}  // namespace

uint64_t MhtHtmlBytesMost(uint64_t htmlBytes) {
    // 3 bytes for one, and 3 more for each 75 of them (a line of 76 with its soft break): at
    // most 4 bytes for one.
    return 4 * htmlBytes + kMhtMessageFrameBytes;
}

uint64_t MhtPartBytesMost(uint64_t fileBytes, const MhtAttachment& attachment) {
    const uint64_t encoded = 4 * ((fileBytes + 2) / 3);
    const uint64_t lineEnds = 2 * (encoded / 72 + 1);
    const uint64_t values = HeaderValueOf(attachment.mimeType).size() +
                            HeaderValueOf(attachment.contentId).size() +
                            GetFileNamePart(attachment.path).size();
    return encoded + lineEnds + 4 * values + kMhtPartFrameBytes;
}

void ListEmlAttachmentNames(const std::string& path, std::vector<std::u16string>* names) {
    MimeMessagePtr message = LoadEmlMessage(path);
    if (!message || names == nullptr) return;
    ForEachLeafPart(g_mime_message_get_mime_part(message.get()), [&](GMimeObject* leaf) {
        const char* name = LeafFileName(leaf);
        if (name != nullptr && *name != '\0') names->push_back(Utf8ToUtf16(name));
    });
}

MimeMessagePtr LoadEmlMessage(const std::string& path) {
    EnsureMimeLibrary();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    MimeRef<GMimeStream> stream(g_mime_stream_fs_new(fd));
    MimeRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return MimeMessagePtr(g_mime_parser_construct_message(parser.get(), nullptr));
}

std::string NewGuidText() {
    return MakeGuidName();
}

std::string GetFileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
