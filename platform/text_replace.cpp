/*
 * Replaces text and tabs in UTF-16 strings; ReplaceAll resumes after each inserted copy, so `to`
 * is never searched again.
 */
#include "platform/text_replace.h"

#include <algorithm>

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
    for (size_t pos = text.find(from); pos != std::u16string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

void ReplaceTabs(std::u16string& text) {
    std::replace(text.begin(), text.end(), u'\t', u' ');
}
