// The named character references that the text engine's HTML reader knows.
#pragma once

#include <QStringView>

// The character that the text engine's HTML reader puts for "&name;", or 0 for a name it leaves
// as text. The names are HTML 4's (case-sensitive) and AMP, GT, LT, QUOT, apos and percnt;
// "and" and "or" stand for U+22A5 and U+22A6 there, not for the logical operators.
char16_t HtmlEntityCharacter(QStringView name);
