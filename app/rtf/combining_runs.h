// A bound on runs of combining characters, for text given to the text engine. The engine shapes a
// base character with all the combining characters after it as one cluster, in time that grows
// faster than the cluster's length: a single letter followed by some 128,000 combining accents (a
// text body of 256 KiB) holds the window for seconds. Unicode's stream-safe text format caps such
// a run at 30 characters; real text holds a few.
#pragma once

#include <QString>
#include <QStringView>

// The most combining characters shown in a row after one base character; further ones in the run
// are left out.
inline constexpr int kMostCombiningInARow = 30;

// Whether the character `ucs4` extends the cluster of the character before it: a mark (general
// category Mn, Mc or Me, or a non-zero canonical combining class) or a joiner (U+200C, U+200D).
bool IsCombiningCharacter(char32_t ucs4);

// Appends text to an output, leaving out every combining character past kMostCombiningInARow in
// a row. The count goes on from one piece of text to the next, so that text appended in pieces is
// bounded as a whole.
class CCombiningRunBound {
  public:
    // Appends the characters of `text` to `out`, in order, but those left out. A surrogate pair
    // is one character; a lone surrogate is kept and counts as a base character.
    void Append(QStringView text, QString* out);
    // Starts a new run: what follows is counted from zero (as after a paragraph's end).
    void Reset() { inRow_ = 0; }

  private:
    int inRow_ = 0;  // combining characters in a row at the end of what was appended
};

// `text` with every combining character past kMostCombiningInARow in a row left out.
QString WithBoundedCombiningRuns(const QString& text);
