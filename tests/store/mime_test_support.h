// Reading MIME files back in tests: parts, headers, decoded contents, line ends, and the real
// messages of the mail corpus with the expected values an independent parser gave for them.
#pragma once

#include <gmime/gmime.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "store/mail/mime_objects.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mail_corpus.h"

// Returns false for an LF at the very start or after any byte other than CR; a lone CR is not
// checked, and empty text gives true.
inline bool EveryLineEndsInCrLf(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

// Gives "type/subtype" alone, without parameters such as charset.
inline std::string TypeOf(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return std::string(g_mime_content_type_get_media_type(type)) + "/" +
           g_mime_content_type_get_media_subtype(type);
}

// A non-multipart gives -1, so a count assertion fails and the `i < ChildCount` loops run zero
// times.
inline int ChildCount(GMimeObject* object) {
    return GMIME_IS_MULTIPART(object) ? g_mime_multipart_get_count(GMIME_MULTIPART(object)) : -1;
}

// Does not check its input; the object must be a multipart and the index in range.
inline GMimeObject* Child(GMimeObject* object, int index) {
    return g_mime_multipart_get_part(GMIME_MULTIPART(object), index);
}

// A missing header gives an empty string, so comparisons never see a null pointer.
inline std::string Header(GMimeObject* object, const char* name) {
    const char* value = g_mime_object_get_header(object, name);
    return value ? value : "";
}

// Counts every header in the object's list, whatever its name.
inline int HeaderCount(GMimeObject* object) {
    return g_mime_header_list_get_count(g_mime_object_get_header_list(object));
}

// Writing the part's data wrapper to a memory stream gives the content with its transfer encoding
// removed; the explicit length keeps NUL bytes, and a part with no content gives an empty string.
inline std::string DecodedContent(GMimeObject* object) {
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (content == nullptr) return "";
    MimeRef<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}
