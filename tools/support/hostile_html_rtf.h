// RTF bodies of encapsulated HTML ("\fromhtml1") whose HTML is made to hold a text engine that
// lays out HTML for minutes: the preview shows their RTF rendering, in time that grows with the
// body. Shared by the RTF reader's tests, its fuzz seeds and its benchmark; each body is under
// 1 MiB.
#pragma once

#include <string>
#include <vector>

struct HostileHtmlShape {
    const char* name;
    std::string head;   // HTML before the units
    std::string open;   // HTML before each unit's text "x"; "#" stands for the unit's number
    std::string close;  // HTML after it
    int count;          // units
    std::string tail;   // HTML after the units
};

inline std::string RepeatedText(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// The body: the HTML in \*\htmltag groups with each unit's "x" between them, then " rtf only" in
// an RTF-only region. Its RTF rendering is "x" once a unit, then " rtf only".
inline std::string HostileHtmlRtf(const HostileHtmlShape& shape) {
    std::string rtf = "{\\rtf1\\ansi\\fromhtml1 {\\*\\htmltag <html><body>" + shape.head + "}";
    for (int i = 0; i < shape.count; ++i) {
        std::string open = shape.open;
        if (const size_t at = open.find('#'); at != std::string::npos)
            open.replace(at, 1, std::to_string(i));
        rtf += "{\\*\\htmltag " + open + "}x";
        if (!shape.close.empty()) rtf += "{\\*\\htmltag " + shape.close + "}";
    }
    return rtf + "{\\*\\htmltag " + shape.tail + "</body></html>}\\htmlrtf  rtf only\\htmlrtf0}";
}

// Each way that HTML passed the bounds on nesting, end tags and font families that once guarded
// the text engine's HTML importer.
inline std::vector<HostileHtmlShape> HostileHtmlShapes() {
    const std::string divs = RepeatedText("<div>", 5000);
    return {
        // Nested tables whose tags have a blank after "<" (an HTML reader may still take them
        // for tags), and without.
        {"TablesWithABlankInTheirTags", "", "< table>< tr>< td>", "", 24, ""},
        {"NestedTables", "", "<table><tr><td>", "", 30, ""},
        {"NestedElements", divs, "<span>", "</span>", 1, RepeatedText("</div>", 5000)},
        // A start-of-fragment comment inside an attribute value.
        {"FragmentCommentInAnAttribute", "<a title=\"<!--StartFragment-->" + divs + "\">", "<i>",
         "</i>", 1, "</a>"},
        // End tags of elements that are not open, among many open ones or in a style sheet.
        {"UnmatchedEndTags", RepeatedText("<div>", 1997), "<i>", "</i>", 1,
         RepeatedText("</p>", 200000)},
        {"EndTagsInAStyleElement",
         "<head><style>" + RepeatedText("p{}</x>", 20000) + "</style></head>", "<i>", "</i>", 1,
         ""},
        {"ManyFontSizes", "", "<span style='font-size:#px'>", "</span>", 6000, ""},
        {"ManyStyleRulesAndElements", "<style>" + RepeatedText("p{}", 20000) + "</style>", "<p>",
         "</p>", 20000, ""},
        {"ManyFamilies", "", "<span style=\"font-family:'Face #'\">", "</span>", 600, ""},
        {"ManyFamiliesSpelledAsEntities", "", "<span style=\"font&#45;family:'Face #'\">",
         "</span>", 600, ""},
        {"ManyFamiliesOfFontFaces", "", "<font face=\"Face #\">", "</font>", 600, ""},
        // Face attributes that, with a first family taken out, read as another family.
        {"FamiliesInSplicedFaceAttributes", "", "<font face=y=''face=F#>", "</font>", 14000, ""},
    };
}
