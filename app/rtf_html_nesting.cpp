#include "app/rtf_html_nesting.h"

#include <QHash>
#include <QStringView>
#include <vector>

namespace {

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

bool IsOneOf(QStringView name, std::initializer_list<const char16_t*> names) {
    for (const char16_t* candidate : names) {
        if (name.compare(QStringView(candidate), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

bool HtmlNestingWithinBounds(const QString& html, int maxDepth, int maxTableDepth,
                             int64_t maxEndTagWork) {
    const QStringView text(html);
    const qsizetype size = text.size();
    std::vector<QStringView> open;
    // How many elements of each name are open: an end tag of a name none has is known at once,
    // not by a look through up to `maxDepth` open elements (a body of such end tags would cost
    // their number times that).
    QHash<QStringView, int> openByName;
    int tables = 0;
    int64_t endTagWork = 0;
    qsizetype pos = 0;
    while (pos < size) {
        if (text[pos] != u'<') {
            ++pos;
            continue;
        }
        if (text.mid(pos, 4) == u"<!--") {
            const qsizetype end = text.indexOf(u"-->", pos + 4);
            if (end < 0) break;
            pos = end + 3;
            continue;
        }
        const bool closing = pos + 1 < size && text[pos + 1] == u'/';
        const qsizetype nameStart = pos + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && IsNameChar(text[nameEnd])) ++nameEnd;
        // The rest of the tag, with quoted attribute values that may hold '>'.
        qsizetype end = nameEnd;
        QChar quote;
        while (end < size && (text[end] != u'>' || !quote.isNull())) {
            if (!quote.isNull()) {
                if (text[end] == quote) quote = QChar();
            } else if (text[end] == u'"' || text[end] == u'\'') {
                quote = text[end];
            }
            ++end;
        }
        const QStringView name = text.mid(nameStart, nameEnd - nameStart);
        pos = end + 1;
        if (name.isEmpty() || !name[0].isLetter()) continue;  // declarations, stray '<'
        if (closing) {
            if (!openByName.contains(name)) {
                endTagWork += static_cast<int64_t>(open.size());
                if (endTagWork > maxEndTagWork) return false;
                continue;
            }
            // The innermost element of that name closes, and every element inside it.
            QStringView closed;
            do {
                closed = open.back();
                open.pop_back();
                const auto count = openByName.find(closed);
                if (--*count == 0) openByName.erase(count);
                if (IsOneOf(closed, {u"table"})) --tables;
                ++endTagWork;
            } while (closed != name);
            if (endTagWork > maxEndTagWork) return false;
            continue;
        }
        if (IsOneOf(name, {u"br", u"hr", u"meta"})) continue;
        if (!open.empty() && open.back() == name &&
            IsOneOf(name, {u"p", u"li", u"dt", u"dd", u"tr", u"td", u"th"})) {
            continue;  // a sibling of the element it closes: the depth stays
        }
        open.push_back(name);
        ++openByName[name];
        if (IsOneOf(name, {u"table"})) ++tables;
        if (static_cast<int>(open.size()) > maxDepth || tables > maxTableDepth) return false;
    }
    return true;
}
