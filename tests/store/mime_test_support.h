// Reading MIME files back in tests: parts, headers, decoded contents, line ends, and the real
// messages of the mail corpus with the expected values an independent parser gave for them.
#pragma once

#include <gmime/gmime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/mime_objects.h"
#include "tests/support/test_data.h"

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool EveryLineEndsInCrLf(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

inline std::string TypeOf(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return std::string(g_mime_content_type_get_media_type(type)) + "/" +
           g_mime_content_type_get_media_subtype(type);
}

inline int ChildCount(GMimeObject* object) {
    return GMIME_IS_MULTIPART(object) ? g_mime_multipart_get_count(GMIME_MULTIPART(object)) : -1;
}

inline GMimeObject* Child(GMimeObject* object, int index) {
    return g_mime_multipart_get_part(GMIME_MULTIPART(object), index);
}

inline std::string Header(GMimeObject* object, const char* name) {
    const char* value = g_mime_object_get_header(object, name);
    return value ? value : "";
}

inline int HeaderCount(GMimeObject* object) {
    return g_mime_header_list_get_count(g_mime_object_get_header_list(object));
}

inline std::string DecodedContent(GMimeObject* object) {
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (content == nullptr) return "";
    MimeRef<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// The strings of the JSON array `"key": [ ... ]` (the corpus's expected files hold no nested
// arrays there); only the escapes those files use are undone.
inline std::vector<std::string> JsonStrings(const std::string& json, const std::string& key) {
    std::vector<std::string> out;
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return out;
    at = json.find('[', at);
    const size_t end = json.find(']', at);
    for (size_t i = at; i < end; ++i) {
        if (json[i] != '"') continue;
        std::string text;
        for (++i; i < end && json[i] != '"'; ++i) {
            if (json[i] == '\\' && i + 1 < end) ++i;
            text += json[i];
        }
        out.push_back(text);
    }
    return out;
}

// The string value of `"key": "..."` at or after `from`; "" when absent or null.
inline std::string JsonString(const std::string& json, const std::string& key, size_t from = 0) {
    size_t at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos) return "";
    at = json.find_first_not_of(' ', at + key.size() + 3);
    if (at == std::string::npos || json[at] != '"') return "";
    std::string text;
    for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) {
            const char escaped = json[++i];
            text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
            continue;
        }
        text += json[i];
    }
    return text;
}

struct RealMessage {
    std::string name;
    std::string emlPath;
    std::string json;
};

// The MIME messages of the corpus in name order; empty without the corpus.
inline std::vector<RealMessage> RealMessages() {
    std::vector<RealMessage> messages;
    const std::string folder = TestDataFile("mail/eml");
    if (folder.empty()) return messages;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".eml") continue;
        std::filesystem::path json = entry.path();
        json.replace_extension(".json");
        messages.push_back(
            {entry.path().stem().string(), entry.path().string(), ReadAll(json.string())});
    }
    std::sort(messages.begin(), messages.end(),
              [](const RealMessage& a, const RealMessage& b) { return a.name < b.name; });
    return messages;
}
