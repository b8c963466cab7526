/*
 * Caps runs of combining characters in text to be shown. IsCombiningCharacter classifies each code
 * point. CCombiningRunBound keeps its count of marks in a row across calls and drops each mark
 * past kMostCombiningInARow. Kept characters are copied to the output in slices between the
 * dropped ones.
 */
#include "app/rtf/combining_runs.h"

#include <QChar>

bool IsCombiningCharacter(char32_t ucs4) {
    // The two joiners are matched by code point before the category test.
    if (ucs4 == 0x200C || ucs4 == 0x200D) return true;
    switch (QChar::category(ucs4)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return QChar::combiningClass(ucs4) != 0;
    }
}

void CCombiningRunBound::Append(QStringView text, QString* out) {
    const qsizetype size = text.size();
    qsizetype keptFrom = 0;  // start of the characters not yet appended
    for (qsizetype at = 0; at < size;) {
        char32_t ucs4 = text[at].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(ucs4) && at + 1 < size && text[at + 1].isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(text[at].unicode(), text[at + 1].unicode());
            length = 2;
        }
        if (!IsCombiningCharacter(ucs4)) {
            inRow_ = 0;
        } else if (inRow_ < kMostCombiningInARow) {
            ++inRow_;
        } else {
            // Left out: what was kept before it goes to the output first.
            out->append(text.sliced(keptFrom, at - keptFrom));
            // The next slice starts after the dropped character. inRow_ stays at 30, so with 31
            // marks after a base the 31st is dropped, and so is every later mark of that run.
            keptFrom = at + length;
        }
        at += length;
    }
    out->append(text.sliced(keptFrom));
}

QString WithBoundedCombiningRuns(const QString& text) {
    CCombiningRunBound bound;
    QString out;
    out.reserve(text.size());
    bound.Append(text, &out);
    return out;
}
