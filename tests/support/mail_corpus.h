// The real MIME messages of the mail corpus (found through VANTOR_TESTDATA) with the expected
// values that an independent parser gave for them, read from their JSON files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/test_data.h"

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
            {entry.path().stem().string(), entry.path().string(), ReadFileText(json.string())});
    }
    std::sort(messages.begin(), messages.end(),
              [](const RealMessage& a, const RealMessage& b) { return a.name < b.name; });
    return messages;
}
