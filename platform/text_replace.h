// In-place style edits of UTF-16 text: every occurrence of one text replaced by another, tabs
// turned into blanks.
#pragma once

#include <string>
#include <string_view>

// `text` with every occurrence of `from` (left to right, not overlapping) replaced by `to`.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to);
// Turns every tab of `text` into a blank.
void ReplaceTabs(std::u16string& text);
