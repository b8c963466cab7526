// A small JSON reader for test-data descriptions: objects, arrays, strings (with \u escapes,
// UTF-8 out), numbers (kept as 64-bit integers when they have no fraction), true, false, null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace esewriter {

class JsonValue {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Parses a whole document; throws std::runtime_error with the byte offset on bad input.
    static JsonValue Parse(const std::string& text);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsArray() const { return kind_ == Kind::Array; }

    // Typed reads; throw std::runtime_error naming `what` on a kind mismatch.
    bool AsBool(const std::string& what = "value") const;
    int64_t AsInt(const std::string& what = "value") const;
    const std::string& AsString(const std::string& what = "value") const;
    const std::vector<JsonValue>& AsArray(const std::string& what = "value") const;
    const std::vector<std::pair<std::string, JsonValue>>& AsObject(
        const std::string& what = "value") const;

    // Object member, or null when absent (or when this is not an object).
    const JsonValue& operator[](const std::string& key) const;
    bool Has(const std::string& key) const { return !(*this)[key].IsNull(); }

    // Convenience reads of optional members.
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int64_t GetInt(const std::string& key, int64_t fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;

  private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    int64_t int_ = 0;
    double double_ = 0;
    bool integral_ = true;
    std::string string_;
    std::vector<JsonValue> array_;
    std::vector<std::pair<std::string, JsonValue>> object_;
};

}  // namespace esewriter
