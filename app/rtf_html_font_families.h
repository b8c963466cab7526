// A bound on the font families that the HTML of an encapsulated-HTML body hands the text engine.
#pragma once

#include <QString>
#include <cstddef>

// The text engine keeps a document's character formats in a collection that hashes a list of
// font families by its type alone, so that each run in a new family is compared with every
// format before it, and it resolves each new family through the system's font configuration:
// HTML in thousands of families would hold the window for minutes.
//
// Returns `html` with the family taken out of every place, after the first `maxFamilies`
// distinct ones, that could give the text engine's HTML reader a further family: a
// "font-family" or "font" declaration in a style attribute or a <style> element (and any
// declaration whose property name the engine might read as one of those), and the face
// attribute of <font>. The declaration or attribute goes, the rest of the tag or style sheet
// stays. Each place is read as the engine reads it (character references, CSS escapes, letter
// case, white space and comments), so that no spelling of a family escapes the count; a family
// counts by the exact text of its declaration's value or attribute. The text of a <style>
// element that the engine would read more than once (it reads all of it again at each end tag
// of another element inside it) is given as one style sheet, which it reads once. Returns `html`
// itself when it gives at most `maxFamilies` families and no style sheet is read twice.
QString HtmlWithBoundedFontFamilies(const QString& html, size_t maxFamilies);

// The part of `html` that the text engine's HTML reader reads: HTML that holds
// "<!--StartFragment-->" (anywhere, an attribute value included) is read from there up to
// "<!--EndFragment-->", behind the engine's own rich-text header when the HTML holds it.
QString EngineFragmentOf(const QString& html);
