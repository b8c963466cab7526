/*
 * Builds one hash table from control-word letters to an RtfWord and a UTF-16 character, then
 * answers look-ups from it. Words that stand for a fixed character carry that character. List
 * number styles carry a letter code. \nestrow carries 1 to mark a nested row end, and every other
 * entry carries 0. A name not in the table comes back as RtfWord::Unknown with character 0.
 */
#include "app/rtf/rtf_control_words.h"

#include <unordered_map>

namespace {

using Table = std::unordered_map<std::string_view, RtfWordEntry>;

// emplace ignores a name that is already present, so the first entry for a name wins.
Table MakeTable() {
    Table table;
    // The keys are string_views of string literals, which have static storage, so the table's keys
    // stay valid.
    auto add = [&table](std::string_view name, RtfWord word, char16_t character = 0) {
        table.emplace(name, RtfWordEntry{word, character});
    };
    // Section and page breaks end a paragraph just as \par does.
    for (std::string_view name : {"par", "sect", "page"}) add(name, RtfWord::Paragraph);
    add("line", RtfWord::Line);
    add("tab", RtfWord::Tab);
    // \nestcell ends a cell like \cell. The reader takes the cell's level from the paragraph's
    // \itap.
    add("cell", RtfWord::CellEnd);
    add("nestcell", RtfWord::CellEnd);
    add("row", RtfWord::RowEnd);
    // The reader passes a non-zero character to EndRow as a nested row, while \row keeps 0 and
    // ends the outermost level.
    add("nestrow", RtfWord::RowEnd, 1);
    // Each of these emits its one character, for example U+2014 for \emdash and U+201C for
    // \ldblquote.
    add("emdash", RtfWord::Character, 0x2014);
    add("endash", RtfWord::Character, 0x2013);
    add("emspace", RtfWord::Character, 0x2003);
    add("enspace", RtfWord::Character, 0x2002);
    add("qmspace", RtfWord::Character, 0x2005);
    add("bullet", RtfWord::Character, 0x2022);
    add("lquote", RtfWord::Character, 0x2018);
    add("rquote", RtfWord::Character, 0x2019);
    add("ldblquote", RtfWord::Character, 0x201C);
    add("rdblquote", RtfWord::Character, 0x201D);
    // These are kept as characters. The two joiners also count as combining characters for the
    // reader's run bound.
    add("zwbo", RtfWord::Character, 0x200B);
    add("zwnj", RtfWord::Character, 0x200C);
    add("zwj", RtfWord::Character, 0x200D);
    add("ltrmark", RtfWord::Character, 0x200E);
    add("rtlmark", RtfWord::Character, 0x200F);
    // \bin is matched by name in the reader before any look-up, so its data is skipped in every
    // destination.
    add("u", RtfWord::Unicode);
    add("uc", RtfWord::UnicodeSkip);
    add("bin", RtfWord::Binary);

    // \plain resets every character property. The toggles below read a parameter of 0 as off.
    add("plain", RtfWord::Plain);
    add("b", RtfWord::Bold);
    add("i", RtfWord::Italic);
    // Every underline style is shown as a plain underline; \ulc (underline colour) is not one.
    for (std::string_view name : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave",
                                  "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                                  "ulthldash", "ululdbwave", "ulw", "ulwave"}) {
        add(name, RtfWord::Underline);
    }
    add("ulnone", RtfWord::UnderlineNone);
    add("strike", RtfWord::Strike);
    add("striked", RtfWord::Strike);
    add("v", RtfWord::Hidden);
    add("fs", RtfWord::FontSize);
    add("cf", RtfWord::Foreground);
    add("cb", RtfWord::Background);
    add("chcbpat", RtfWord::Background);
    // The reader handles \highlight exactly like \cb: index 0 or less means no background.
    add("highlight", RtfWord::Highlight);
    add("f", RtfWord::Font);
    add("super", RtfWord::Superscript);
    add("sub", RtfWord::Subscript);
    add("nosupersub", RtfWord::NoSuperSub);

    // \pard resets the alignment, shading, table level, indents and list.
    add("pard", RtfWord::ParagraphDefault);
    add("ql", RtfWord::AlignLeft);
    add("qc", RtfWord::AlignCenter);
    add("qr", RtfWord::AlignRight);
    add("qj", RtfWord::AlignJustify);
    add("intbl", RtfWord::InTable);
    // \intbl raises the level to at least 1, while \itapN sets it, clamped to 0..64.
    add("itap", RtfWord::TableLevel);
    add("cbpat", RtfWord::ParagraphShading);
    add("li", RtfWord::LeftIndent);
    add("fi", RtfWord::FirstIndent);

    // \trowd clears the row definition before its \trcbpat, \clcbpat and \cellx words.
    add("trowd", RtfWord::RowDefaults);
    add("trcbpat", RtfWord::RowShading);
    add("clcbpat", RtfWord::CellShading);
    add("cellx", RtfWord::CellBoundary);

    // The reader acts on these only inside \pn and its \pntxtb and \pntxta parts.
    add("pnlvlblt", RtfWord::ListBullet);
    add("pnlvlbody", RtfWord::ListNumbered);
    // \pnlvlN counts as numbered, like \pnlvlbody.
    add("pnlvl", RtfWord::ListNumbered);
    // The letter's case gives the case of the numbering: \pnucrm gives 'R' and \pnlcrm gives 'r'.
    add("pndec", RtfWord::ListNumberStyle, u'd');
    add("pnucrm", RtfWord::ListNumberStyle, u'R');
    add("pnlcrm", RtfWord::ListNumberStyle, u'r');
    add("pnucltr", RtfWord::ListNumberStyle, u'A');
    add("pnlcltr", RtfWord::ListNumberStyle, u'a');
    add("pnstart", RtfWord::ListStart);
    add("pnindent", RtfWord::ListIndent);

    // These set the document's code page to 1252, 10000, 437 and 850. \ansicpg takes its parameter
    // when it is between 1 and 0xFFFF.
    add("ansi", RtfWord::Ansi);
    add("mac", RtfWord::Mac);
    add("pc", RtfWord::Pc);
    add("pca", RtfWord::Pca);
    add("ansicpg", RtfWord::AnsiCodePage);
    add("deff", RtfWord::DefaultFont);

    // When a font gives both, \cpg wins over the code page derived from \fcharset.
    add("fcharset", RtfWord::FontCharset);
    add("cpg", RtfWord::FontCodePage);
    add("red", RtfWord::Red);
    add("green", RtfWord::Green);
    add("blue", RtfWord::Blue);

    // These switch the destination of the current group. Inside \object, \result switches back to
    // shown text.
    add("fonttbl", RtfWord::FontTable);
    add("colortbl", RtfWord::ColorTable);
    add("object", RtfWord::Object);
    add("result", RtfWord::Result);
    // \nesttableprops and \pn are still read after "\*".
    add("nesttableprops", RtfWord::NestedTableProperties);
    add("pn", RtfWord::ListNumbering);
    add("pntxtb", RtfWord::ListTextBefore);
    add("pntxta", RtfWord::ListTextAfter);
    add("pntext", RtfWord::ListFallback);
    // Destinations without text to show, also when they come without "\*": tables and document
    // properties, pictures and their alternatives, page furniture, field instructions,
    // bookmarks, annotations, index entries, the text shown in place of nested tables by readers
    // that do not read them (this reader ends nested rows at \nestrow), and the HTML markup of a
    // body that encapsulates HTML (its RTF rendering is what is shown).
    for (std::string_view name : {"stylesheet",
                                  "info",
                                  "pict",
                                  "nonshppict",
                                  "shppict",
                                  "header",
                                  "headerl",
                                  "headerr",
                                  "headerf",
                                  "footer",
                                  "footerl",
                                  "footerr",
                                  "footerf",
                                  "footnote",
                                  "fldinst",
                                  "listtable",
                                  "listoverridetable",
                                  "rsidtbl",
                                  "revtbl",
                                  "filetbl",
                                  "pgdsctbl",
                                  "xmlnstbl",
                                  "themedata",
                                  "colorschememapping",
                                  "latentstyles",
                                  "datastore",
                                  "generator",
                                  "userprops",
                                  "docvar",
                                  "bkmkstart",
                                  "bkmkend",
                                  "objdata",
                                  "objclass",
                                  "objname",
                                  "annotation",
                                  "atnid",
                                  "atnauthor",
                                  "atndate",
                                  "atnref",
                                  "atrfstart",
                                  "atrfend",
                                  "comment",
                                  "author",
                                  "title",
                                  "subject",
                                  "operator",
                                  "keywords",
                                  "doccomm",
                                  "company",
                                  "category",
                                  "manager",
                                  "hlinkbase",
                                  "buptim",
                                  "creatim",
                                  "printim",
                                  "revtim",
                                  "template",
                                  "ftnsep",
                                  "ftnsepc",
                                  "ftncn",
                                  "aftnsep",
                                  "aftnsepc",
                                  "aftncn",
                                  "pnseclvl",
                                  "do",
                                  "xe",
                                  "tc",
                                  "tcn",
                                  "txe",
                                  "fchars",
                                  "lchars",
                                  "protusertbl",
                                  "wgrffmtfilter",
                                  "private",
                                  "background",
                                  "falt",
                                  "panose",
                                  "fname",
                                  "nonesttables",
                                  "ud",
                                  "htmltag",
                                  "mhtmltag"}) {
        // The reader sets the group to Skip for these wherever it reads words, except inside the
        // colour table.
        add(name, RtfWord::SkippedDestination);
    }
    return table;
}

}  // namespace

// The table is built on the first call and shared by every later call.
RtfWordEntry LookUpRtfWord(std::string_view name) {
    static const Table table = MakeTable();
    auto found = table.find(name);
    return found == table.end() ? RtfWordEntry{} : found->second;
}
