/*
 * Keeps an editable combo box's history in one settings group as numbered values under a shared
 * prefix, with the current text optionally stored under its own name. LoadHistory must run first,
 * since it records the group, prefix and names that SaveHistory writes back with. New text goes to
 * the top, replacing a case-insensitive duplicate. Typing completes from the first entry whose
 * start matches, ignoring case.
 */
#include "app/dialogs/history_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>

#include "app/app_settings.h"

namespace {

// Stale entries beyond the list are looked for up to this index.
constexpr int kLastStaleIndex = 999;

// Strips only space characters from both ends; tabs and other whitespace stay.
QString TrimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ') ++start;
    while (end > start && text[end - 1] == u' ') --end;
    return text.mid(start, end - start);
}

}  // namespace

CHistoryCombo::CHistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The widget accepts duplicates; AddString removes them itself, ignoring case.
    setDuplicatesEnabled(true);
    // Qt's completer keeps the letter case typed; on Linux that names another file. Completion is
    // done here and puts in the entry's own letter case.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { OnEditUpdate(); });
}

QString CHistoryCombo::CurrentTextValueName() const {
    // Without its own name, the current text is stored under the bare prefix, which differs from
    // every entry name because those end in a number.
    return currentTextName_.isEmpty() ? prefix_ : currentTextName_;
}

void CHistoryCombo::InsertSorted(const QString& text) {
    // Inserts after every item that compares lower or equal ignoring case, so loaded entries come
    // out sorted and equal ones keep their load order.
    int at = 0;
    while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    insertItem(at, text);
}

QString CHistoryCombo::LoadHistory(const QString& section, const QString& prefix,
                                   bool restoreCurrentText, const QString& currentTextName) {
    clear();
    section_ = section;
    prefix_ = prefix;
    currentTextName_ = currentTextName;
    restoreCurrentText_ = restoreCurrentText;

    auto settings = OpenAppSettings();
    settings->beginGroup(section_);
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString entry = settings->value(prefix_ + QString::number(i)).toString();
        // Reading stops at the first empty or missing value, so entries after a gap are not
        // loaded.
        if (entry.isEmpty()) break;
        InsertSorted(entry);
    }
    QString current;
    if (restoreCurrentText_) {
        current = settings->value(CurrentTextValueName()).toString();
        if (!current.isEmpty()) {
            const int found = findText(current, Qt::MatchFixedString);  // case-insensitive
            if (found >= 0) {
                setCurrentIndex(found);
            } else {
                setEditText(current);
            }
        }
    }
    settings->endGroup();
    return current;
}

void CHistoryCombo::SaveHistory(bool addCurrentText) {
    if (addCurrentText) StoreValue(true);
    auto settings = OpenAppSettings();
    settings->beginGroup(section_);
    // At most kMaxEntries + 1 values are written, numbered from 0.
    const int written = std::min(count(), kMaxEntries + 1);
    for (int j = 0; j < written; ++j) settings->setValue(prefix_ + QString::number(j), itemText(j));
    // Removes leftovers of a longer earlier list, stopping at the first empty value; 3 written
    // over an old list of 5 removes prefix3 and prefix4.
    for (int i = written; i <= kLastStaleIndex; ++i) {
        const QString name = prefix_ + QString::number(i);
        if (settings->value(name).toString().isEmpty()) break;
        settings->remove(name);
    }
    if (restoreCurrentText_) settings->setValue(CurrentTextValueName(), currentText());
    settings->endGroup();
}

int CHistoryCombo::AddString(const QString& text) {
    const QString entry = TrimBlanks(text);
    insertItem(0, entry);
    // Starts at 1 to skip the copy just inserted, and removes only the first other match.
    for (int i = 1; i < count(); ++i) {
        if (QString::compare(itemText(i), entry, Qt::CaseInsensitive) == 0) {
            removeItem(i);
            break;
        }
    }
    while (count() > kMaxEntries) removeItem(kMaxEntries);
    setCurrentIndex(0);
    setEditText(entry);
    return 0;
}

void CHistoryCombo::StoreValue(bool ignoreIfEmpty) {
    const QString text = currentText();
    if (ignoreIfEmpty && text.isEmpty()) return;
    AddString(text);
}

bool CHistoryCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && autoCompleteAllowed_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Delete and Backspace turn completion off for the edit they cause, so erased text is not
        // refilled; any other key turns it back on.
        autoCompleteActive_ = key != Qt::Key_Delete && key != Qt::Key_Backspace;
    }
    return QComboBox::eventFilter(watched, event);
}

void CHistoryCombo::OnEditUpdate() {
    if (!autoCompleteAllowed_ || !autoCompleteActive_) return;
    QLineEdit* edit = lineEdit();
    const QString typed = edit->text();
    const qsizetype typedLength = typed.size();
    // An emptied field completes to nothing.
    if (typedLength == 0) return;
    const bool hadSelection = edit->hasSelectedText();
    const int selectionStart = hadSelection ? edit->selectionStart() : edit->cursorPosition();
    const int selectionEnd = hadSelection ? edit->selectionEnd() : edit->cursorPosition();

    int match = -1;
    for (int i = 0; i < count() && match < 0; ++i)
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) match = i;
    if (match < 0) return;  // the typed text and its cursor stay as they are

    // The combo's signals are blocked while the index and text change, so listeners do not take
    // the completion as a new choice.
    const QSignalBlocker quiet(this);
    setCurrentIndex(match);
    edit->setText(itemText(match));
    // Typing ab at the end over the entry Abcd: selectionEnd 2 is not below length 2, so the field
    // shows Abcd with cd selected.
    if (selectionEnd < typedLength) {
        // Typed inside the text: the user's cursor stays where it was.
        edit->setSelection(selectionStart, selectionEnd - selectionStart);
    } else {
        // The completed remainder is selected, so that the next key replaces it.
        edit->setSelection(static_cast<int>(typedLength),
                           static_cast<int>(edit->text().size() - typedLength));
    }
}
