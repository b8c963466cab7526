/*
 * Parses JSON text into a JsonValue tree and offers typed reads of the result. A recursive-descent
 * JsonParser walks a byte cursor over the borrowed input. ParseDocument parses one value and then
 * requires that only whitespace remains. Every syntax error throws std::runtime_error with the
 * cursor's byte offset. ParseValue fills the JsonValue's private fields directly, as a friend, and
 * leaves the default Null kind for null. The As* accessors throw on a kind mismatch, while
 * operator[] and the Get* helpers treat an absent member, or a non-object, as null so callers can
 * supply fallbacks.
 */
#include "tools/writer/json_value.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace esewriter {

// The parser keeps only a reference to the text, so the string must outlive it; JsonValue::Parse
// meets this by using a temporary parser within one expression.
class JsonParser {
  public:
    explicit JsonParser(const std::string& text) : s_(text) {}

    // Parses a single value from offset 0, then skips trailing whitespace; any other byte left
    // over fails, e.g. "1 2" fails with "trailing characters" at byte 2.
    JsonValue ParseDocument() {
        JsonValue v = ParseValue(0);
        SkipSpace();
        if (p_ != s_.size()) Fail("trailing characters");
        return v;
    }

  private:
    // The reported offset is p_ at the moment of failure, so it points at the offending byte, or
    // just past it where ParseString or ParseHex4 have already advanced.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(p_));
    }

    // Only the four JSON whitespace bytes are skipped; any other byte stops the scan and is judged
    // by the caller.
    void SkipSpace() {
        while (p_ < s_.size() &&
               (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r'))
            ++p_;
    }

    // Advances past the word only on a full match; compare clamps at the string end, so a
    // truncated "tru" simply does not match and the cursor stays put.
    bool Consume(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(p_, n, word) == 0) {
            p_ += n;
            return true;
        }
        return false;
    }

    // depth counts nesting, and a value more than 64 levels below the root fails instead of
    // recursing further. Each branch is chosen by the first non-space byte, and containers recurse
    // with depth + 1.
    JsonValue ParseValue(int depth) {
        if (depth > 64) Fail("nesting too deep");
        SkipSpace();
        if (p_ >= s_.size()) Fail("unexpected end");
        // v starts as the default Null kind, which the null literal returns unchanged.
        JsonValue v;
        char c = s_[p_];
        if (c == '{') {
            v.kind_ = JsonValue::Kind::Object;
            ++p_;
            SkipSpace();
            // The empty object is handled before the loop, since the loop demands a member name
            // and would reject "{}".
            if (p_ < s_.size() && s_[p_] == '}') {
                ++p_;
                return v;
            }
            while (true) {
                SkipSpace();
                if (p_ >= s_.size() || s_[p_] != '"') Fail("member name expected");
                std::string key = ParseString();
                SkipSpace();
                if (p_ >= s_.size() || s_[p_] != ':') Fail("':' expected");
                ++p_;
                // Members are appended in document order and duplicate keys are all kept;
                // operator[] later returns the first one.
                v.object_.emplace_back(std::move(key), ParseValue(depth + 1));
                SkipSpace();
                if (p_ < s_.size() && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < s_.size() && s_[p_] == '}') {
                    ++p_;
                    return v;
                }
                Fail("',' or '}' expected");
            }
        }
        if (c == '[') {
            v.kind_ = JsonValue::Kind::Array;
            ++p_;
            SkipSpace();
            // The empty array is handled before the loop, since the loop demands a value and would
            // reject "[]".
            if (p_ < s_.size() && s_[p_] == ']') {
                ++p_;
                return v;
            }
            while (true) {
                v.array_.push_back(ParseValue(depth + 1));
                SkipSpace();
                if (p_ < s_.size() && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < s_.size() && s_[p_] == ']') {
                    ++p_;
                    return v;
                }
                Fail("',' or ']' expected");
            }
        }
        if (c == '"') {
            v.kind_ = JsonValue::Kind::String;
            v.string_ = ParseString();
            return v;
        }
        // Keywords are tried after the structural cases; a byte that starts no keyword falls
        // through to the number test and otherwise to "value expected".
        if (Consume("true")) {
            v.kind_ = JsonValue::Kind::Bool;
            v.bool_ = true;
            return v;
        }
        if (Consume("false")) {
            v.kind_ = JsonValue::Kind::Bool;
            return v;
        }
        if (Consume("null")) return v;
        // The token is the longest run of digits, signs, points and exponent letters; a point or
        // exponent letter anywhere in it marks it non-integral.
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = p_;
            if (s_[p_] == '-') ++p_;
            bool integral = true;
            while (p_ < s_.size() &&
                   ((s_[p_] >= '0' && s_[p_] <= '9') || s_[p_] == '.' || s_[p_] == 'e' ||
                    s_[p_] == 'E' || s_[p_] == '+' || s_[p_] == '-')) {
                if (s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E') integral = false;
                ++p_;
            }
            std::string number = s_.substr(start, p_ - start);
            v.kind_ = JsonValue::Kind::Number;
            v.integral_ = integral;
            // Both forms are filled: an integer also keeps a double copy, and a fractional number
            // keeps a rounded integer via llround, so AsInt on 2.5 gives 3 and on -2.5 gives -3.
            if (integral) {
                v.int_ = std::strtoll(number.c_str(), nullptr, 10);
                v.double_ = static_cast<double>(v.int_);
            } else {
                v.double_ = std::strtod(number.c_str(), nullptr);
                v.int_ = static_cast<int64_t>(std::llround(v.double_));
            }
            return v;
        }
        Fail("value expected");
    }

    // Writes the code point as 1 to 4 UTF-8 bytes chosen by its range; e.g. 0xE9 is below 0x800
    // and gives 0xC3 0xA9.
    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Reads exactly four hex digits of either case, most significant first, so "00e9" yields 0xE9;
    // fewer than four bytes left fails before reading.
    uint32_t ParseHex4() {
        if (p_ + 4 > s_.size()) Fail("short \\u escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char h = s_[p_++];
            v <<= 4;
            if (h >= '0' && h <= '9') {
                v |= static_cast<uint32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                v |= static_cast<uint32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                v |= static_cast<uint32_t>(h - 'A' + 10);
            } else {
                Fail("bad \\u escape");
            }
        }
        return v;
    }

    // Expects the cursor on the opening quote. Bytes other than backslash and quote are copied as
    // they are, so raw UTF-8 in the input passes through.
    std::string ParseString() {
        ++p_;  // opening quote
        std::string out;
        while (true) {
            if (p_ >= s_.size()) Fail("unterminated string");
            char c = s_[p_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (p_ >= s_.size()) Fail("unterminated escape");
            char e = s_[p_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    uint32_t cp = ParseHex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(p_, 2, "\\u") == 0) {
                        p_ += 2;
                        uint32_t low = ParseHex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    Fail("bad escape");
            }
        }
    }

    const std::string& s_;
    size_t p_ = 0;
};

JsonValue JsonValue::Parse(const std::string& text) {
    return JsonParser(text).ParseDocument();
}

namespace {
[[noreturn]] void KindError(const std::string& what, const char* kind) {
    throw std::runtime_error("JSON: " + what + " must be " + kind);
}
// A function-local static lets absent-member lookups return a const reference that lives for the
// whole program.
const JsonValue& NullValue() {
    static const JsonValue null;
    return null;
}
}  // namespace

// what names the value in the error text, e.g. "JSON: count must be a number".
bool JsonValue::AsBool(const std::string& what) const {
    if (kind_ != Kind::Bool) KindError(what, "true or false");
    return bool_;
}

// Any Number is accepted, so a fractional value returns its rounded integer instead of throwing.
int64_t JsonValue::AsInt(const std::string& what) const {
    if (kind_ != Kind::Number) KindError(what, "a number");
    return int_;
}

const std::string& JsonValue::AsString(const std::string& what) const {
    if (kind_ != Kind::String) KindError(what, "a string");
    return string_;
}

const std::vector<JsonValue>& JsonValue::AsArray(const std::string& what) const {
    if (kind_ != Kind::Array) KindError(what, "an array");
    return array_;
}

const std::vector<std::pair<std::string, JsonValue>>& JsonValue::AsObject(
    const std::string& what) const {
    if (kind_ != Kind::Object) KindError(what, "an object");
    return object_;
}

// Linear search in document order, where the first member with the key wins; a member whose value
// is JSON null cannot be told apart from an absent one.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    if (kind_ != Kind::Object) return NullValue();
    for (const auto& [k, v] : object_)
        if (k == key) return v;
    return NullValue();
}

// Only an absent or null member gives the fallback; a present member of another kind still throws,
// named by its key.
std::string JsonValue::GetString(const std::string& key, const std::string& fallback) const {
    const JsonValue& v = (*this)[key];
    return v.IsNull() ? fallback : v.AsString(key);
}

int64_t JsonValue::GetInt(const std::string& key, int64_t fallback) const {
    const JsonValue& v = (*this)[key];
    return v.IsNull() ? fallback : v.AsInt(key);
}

bool JsonValue::GetBool(const std::string& key, bool fallback) const {
    const JsonValue& v = (*this)[key];
    return v.IsNull() ? fallback : v.AsBool(key);
}

}  // namespace esewriter
