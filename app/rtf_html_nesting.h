// A bound on how deeply the HTML of an encapsulated-HTML body nests its elements.
#pragma once

#include <QString>
#include <cstdint>

// The text engine's HTML layout takes time that grows with the square of the element nesting and
// exponentially with the nesting of tables, so a hostile or damaged body could stall the
// preview. Returns true when `html` nests at most `maxDepth` elements and at most
// `maxTableDepth` tables. The count never falls below the engine's own: comments are skipped,
// only the elements the engine never nests (br, hr, meta) are left out, an end tag closes only
// an element of exactly that name, and p, li, dt, dd, tr, td and th close a directly enclosing
// element of their own name, as the engine does.
//
// The engine also looks for the element each end tag closes among the elements open, up to the
// outermost when none has that name: an end tag costs the elements it closes, or, when it closes
// nothing, all elements open. False too when the end tags cost more than `maxEndTagWork` in all
// (a body of a million stray end tags inside a deep nesting would hold the window for minutes).
bool HtmlNestingWithinBounds(const QString& html, int maxDepth, int maxTableDepth,
                             int64_t maxEndTagWork);
