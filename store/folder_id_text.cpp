/*
 * Turns a folder id text into the short forms used in table names; both functions first strip
 * blanks, then differ only in how they cut the zeros.
 */
#include "store/folder_id_text.h"

namespace {

std::u16string WithoutBlanks(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u' ') out.push_back(c);
    return out;
}

}  // namespace

std::u16string FormatFolderId(const std::u16string& idText) {
    const std::u16string digits = WithoutBlanks(idText);
    if (digits.size() < 3) return {};
    std::u16string head = digits.substr(0, 2) + u"-";
    if (head[0] == u'0') head.erase(0, 1);
    const size_t rest = digits.find_first_not_of(u'0', 2);
    // Only zeros after the two-digit head give the head alone: "0100" becomes "1-".
    if (rest == std::u16string::npos) return head;
    return head + digits.substr(rest);
}

std::u16string FormatFolderIdShort(const std::u16string& idText) {
    std::u16string digits = WithoutBlanks(idText);
    const size_t first = digits.find_first_not_of(u'0');
    digits.erase(0, first == std::u16string::npos ? digits.size() : first);
    size_t start = digits.find(u'0');
    size_t length = 0;
    // No zero left, or an empty id: start stays 0, so "-" comes before all the digits, "123"
    // giving "-123".
    if (start == std::u16string::npos) {
        start = 0;
    } else {
        while (start + length < digits.size() && digits[start + length] == u'0') ++length;
    }
    return digits.substr(0, start) + u"-" + digits.substr(start + length);
}
