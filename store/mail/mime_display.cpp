#include "store/mail/mime_display.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "store/mail/mime_archive.h"
#include "store/mail/mime_objects.h"

namespace {

// Up to this many decoded bytes of an HTML body are searched for "cid:" names; a longer body
// takes every part that has a content id.
constexpr size_t kMaxScannedHtml = 32u << 20;
// A named part larger than this (as stored) is left out: the web engine parses a whole archive
// before it shows any of it, about a minute for 100 MiB. The attachment stays in the list.
constexpr int64_t kMaxShownPartBytes = 16 << 20;

// The stored size of a leaf's content; -1 when unknown.
int64_t StoredSize(GMimeObject* leaf) {
    if (!GMIME_IS_PART(leaf)) return -1;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(leaf));
    return content ? g_mime_stream_length(g_mime_data_wrapper_get_stream(content)) : -1;
}

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
    return g_mime_content_type_is_type(g_mime_object_get_content_type(object), type, subtype);
}

bool IsAttachment(GMimeObject* object) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// The root of a multipart/related: the part its "start" parameter names, else the first.
GMimeObject* RelatedRoot(GMimeMultipart* related) {
    const int count = g_mime_multipart_get_count(related);
    if (count == 0) return nullptr;
    const char* start = g_mime_object_get_content_type_parameter(GMIME_OBJECT(related), "start");
    if (start != nullptr) {
        const std::string id = BareContentId(start);
        for (int i = 0; i < count; ++i) {
            const char* partId =
                g_mime_object_get_content_id(g_mime_multipart_get_part(related, i));
            if (partId != nullptr && id == partId) return g_mime_multipart_get_part(related, i);
        }
    }
    return g_mime_multipart_get_part(related, 0);
}

// The text leaves a reader may show as the body, in order: not attachments, not inside attached
// messages, of a multipart/related only its root.
void CollectBodyCandidates(GMimeObject* object, int depth, std::vector<GMimeObject*>* out) {
    if (object == nullptr || IsAttachment(object)) return;
    if (GMIME_IS_MULTIPART(object)) {
        if (depth >= kMaxMimePartDepth) return;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        if (IsType(object, "multipart", "related")) {
            CollectBodyCandidates(RelatedRoot(multipart), depth + 1, out);
            return;
        }
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            CollectBodyCandidates(g_mime_multipart_get_part(multipart, i), depth + 1, out);
        return;
    }
    if (GMIME_IS_TEXT_PART(object) &&
        (IsType(object, "text", "html") || IsType(object, "text", "plain")))
        out->push_back(object);
}

// The body a reader shows first: the first HTML candidate, else the first plain one.
GMimeObject* BodyToShow(GMimeObject* top) {
    std::vector<GMimeObject*> candidates;
    CollectBodyCandidates(top, 0, &candidates);
    for (GMimeObject* candidate : candidates)
        if (IsType(candidate, "text", "html")) return candidate;
    return candidates.empty() ? nullptr : candidates.front();
}

// The decoded bytes of a part, or false when they are longer than `limit`.
bool DecodedBytes(GMimeObject* part, size_t limit, std::string* out) {
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (content == nullptr) return true;
    const gint64 encodedLength = g_mime_stream_length(g_mime_data_wrapper_get_stream(content));
    if (encodedLength < 0 || static_cast<uint64_t>(encodedLength) > limit) return false;
    MimeRef<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    out->assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Bytes that end an address in HTML and CSS: quotes, white space, tag brackets and the
// parentheses of url(...).
bool EndsAddress(char c) {
    switch (c) {
        case '"':
        case '\'':
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\f':
        case '<':
        case '>':
        case '(':
        case ')':
            return true;
        default:
            return false;
    }
}

// The "cid:" references of an HTML body (in lower case), found in one pass and sorted: the text
// after each "cid:" up to the end of the address. The views point into `lowerHtml`.
class CidReferences {
  public:
    explicit CidReferences(std::string_view lowerHtml) {
        constexpr std::string_view kScheme = "cid:";
        size_t at = lowerHtml.find(kScheme);
        while (at != std::string_view::npos) {
            const size_t start = at + kScheme.size();
            size_t end = start;
            while (end < lowerHtml.size() && !EndsAddress(lowerHtml[end])) ++end;
            references_.push_back(lowerHtml.substr(start, end - start));
            at = lowerHtml.find(kScheme, end);
        }
        std::sort(references_.begin(), references_.end());
    }

    // Whether a reference begins with the content id `lowerId`: an address may go on past the
    // id (a fragment, or text that the HTML runs on with).
    bool Names(std::string_view lowerId) const {
        const auto first = std::lower_bound(references_.begin(), references_.end(), lowerId);
        return first != references_.end() && first->starts_with(lowerId);
    }

  private:
    std::vector<std::string_view> references_;
};

// The first `most` decoded bytes of a leaf part's content and the length of the whole decoded
// content, read in pieces from the part's stream (which is left where it was).
bool DecodedPrefix(GMimeObject* part, uint64_t most, std::string* prefix, uint64_t* whole) {
    prefix->clear();
    *whole = 0;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (content == nullptr) return true;
    GMimeStream* stored = g_mime_data_wrapper_get_stream(content);
    if (stored == nullptr) return true;
    MimeRef<GMimeStream> source(
        g_mime_stream_substream(stored, stored->bound_start, stored->bound_end));
    if (!source || g_mime_stream_reset(source.get()) != 0) return false;
    MimeRef<GMimeStream> decoded(g_mime_stream_filter_new(source.get()));
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding != GMIME_CONTENT_ENCODING_DEFAULT) {
        MimeRef<GMimeFilter> decoder(g_mime_filter_basic_new(encoding, FALSE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(decoded.get()), decoder.get());
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = g_mime_stream_read(decoded.get(), buffer, sizeof buffer);
        if (read < 0) return false;
        if (read == 0) break;
        const auto length = static_cast<uint64_t>(read);
        if (prefix->size() < most)
            prefix->append(buffer, static_cast<size_t>(std::min<uint64_t>(
                                       length, most - static_cast<uint64_t>(prefix->size()))));
        *whole += length;
    }
    return true;
}

// A text part of the same type and character set as `text` holding `bytes` (decoded).
GMimeObject* TextPartWith(GMimeObject* text, const std::string& bytes) {
    GMimeContentType* type = g_mime_object_get_content_type(text);
    GMimeTextPart* part =
        g_mime_text_part_new_with_subtype(g_mime_content_type_get_media_subtype(type));
    const char* charset = g_mime_object_get_content_type_parameter(text, "charset");
    if (charset != nullptr)
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset);
    const char* location = g_mime_part_get_content_location(GMIME_PART(text));
    if (location != nullptr) g_mime_part_set_content_location(GMIME_PART(part), location);
    MimeRef<GMimeStream> memory(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    MimeRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(memory.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), wrapper.get());
    return GMIME_OBJECT(part);
}

// A plain-text body as an HTML page of its text (UTF-8).
GMimeObject* PlainTextAsHtml(GMimeObject* plain) {
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(plain));
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre "
        "style=\"white-space:pre-wrap;font-family:monospace\">";
    for (const char* c = text ? text : ""; *c != '\0'; ++c) {
        switch (*c) {
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '&':
                html += "&amp;";
                break;
            default:
                html += *c;
        }
    }
    g_free(text);
    html += "</pre></body></html>";
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("html");
    g_mime_text_part_set_text(part, html.c_str());
    return GMIME_OBJECT(part);
}

}  // namespace

bool WriteMimeDisplayForm(const std::string& mimePath, const std::string& displayPath) {
    return WriteMimeDisplayForm(mimePath, displayPath, UINT64_MAX, nullptr);
}

bool WriteMimeDisplayForm(const std::string& mimePath, const std::string& displayPath,
                          uint64_t bodyMost, MimeDisplayBody* shown) {
    MimeMessagePtr message = LoadEmlMessage(mimePath);
    if (!message) return false;
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    GMimeObject* body = BodyToShow(top);
    if (body == nullptr) return false;
    GMimeObject* const storedBody = body;
    // No decoding makes a part longer than it is stored: a body stored in at most `bodyMost`
    // bytes is shown whole; a longer one is read through and cut when it decodes to more.
    MimeRef<GMimeObject> cutBody;
    const int64_t stored = StoredSize(body);
    if (stored < 0 || static_cast<uint64_t>(stored) > bodyMost) {
        std::string prefix;
        uint64_t whole = 0;
        if (!DecodedPrefix(body, bodyMost, &prefix, &whole)) return false;
        if (shown != nullptr) *shown = {prefix.size(), whole};
        if (whole > prefix.size()) {
            cutBody.reset(TextPartWith(body, prefix));
            body = cutBody.get();
        }
    } else if (shown != nullptr) {
        *shown = {};
    }

    MimeRef<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    g_mime_object_set_header(GMIME_OBJECT(related.get()), "MIME-Version", "1.0", nullptr);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.get()), "type", "text/html");
    if (IsType(body, "text", "plain")) {
        MimeRef<GMimeObject> page(PlainTextAsHtml(body));
        g_mime_multipart_add(related.get(), page.get());
    } else {
        g_mime_multipart_add(related.get(), body);
        std::string html;
        const bool scanned = DecodedBytes(body, kMaxScannedHtml, &html);
        html = LowerAscii(html);
        const CidReferences references(html);
        ForEachLeafPart(top, [&](GMimeObject* leaf) {
            const char* id = g_mime_object_get_content_id(leaf);
            if (leaf == body || leaf == storedBody || id == nullptr || *id == '\0') return;
            if (scanned && !references.Names(LowerAscii(id))) return;
            if (StoredSize(leaf) > kMaxShownPartBytes) return;
            g_mime_multipart_add(related.get(), leaf);
        });
    }
    // Base64 throughout: the web engine reads the lines of 7-bit and 8-bit parts as Latin-1
    // text joined without their line ends, which breaks text of any other character set.
    const int count = g_mime_multipart_get_count(related.get());
    for (int i = 0; i < count; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(related.get(), i);
        if (GMIME_IS_PART(part))
            g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_BASE64);
    }
    return WriteMimeObject(GMIME_OBJECT(related.get()), displayPath);
}
