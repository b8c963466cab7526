// The path histories: what is loaded from and saved to the settings (sorted load, newest first on
// save, de-duplication in any letter case, at most ten entries, stale entries deleted) and the
// completion of typed keys in the stored entry's letter case.
#include "app/dialogs/history_combo.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "tests/app/app_test_support.h"

namespace {

const char kSection[] = "Tessel Info 4";
const char kPrefix[] = "Temp Path";

// Stores values "Temp Path0".. in order (an empty string is stored as an empty value).
void Store(const QStringList& entries, const QMap<QString, QString>& extra = {}) {
    ClearAllSettings();
    auto settings = OpenAppSettings();
    settings->beginGroup(kSection);
    for (int i = 0; i < entries.size(); ++i)
        settings->setValue(kPrefix + QString::number(i), entries[i]);
    for (auto it = extra.begin(); it != extra.end(); ++it) settings->setValue(it.key(), it.value());
    settings->endGroup();
    settings->sync();
}

// The stored entries "Temp Path0".. up to the first missing one, and the stored current text.
QStringList Stored(QString* current = nullptr) {
    auto settings = OpenAppSettings();
    settings->beginGroup(kSection);
    QStringList out;
    for (int i = 0; settings->contains(kPrefix + QString::number(i)); ++i)
        out << settings->value(kPrefix + QString::number(i)).toString();
    if (current) *current = settings->value(kPrefix, "<none>").toString();
    return out;
}

QStringList Items(const QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
    return out;
}

QStringList Numbered(const QString& stem, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << stem + QString::number(i);
    return out;
}

TEST(HistoryComboTest, LoadAndSaveTable) {
    struct Case {
        const char* what;
        QStringList stored;
        QString typed;         // the edit text when saving
        QStringList loaded;    // the drop-down list after loading
        QStringList saved;     // the entries stored after saving
        QString savedCurrent;  // the stored current text
    };
    const QStringList ten = {"j", "b", "c", "d", "e", "f", "g", "h", "i", "a"};
    const Case cases[] = {
        {"nothing stored", {}, "/x.edb", {}, {"/x.edb"}, "/x.edb"},
        {"loaded sorted, saved newest first",
         {"B", "a", "C"},
         "N",
         {"a", "B", "C"},
         {"N", "a", "B", "C"},
         "N"},
        {"empty edit text adds nothing", {"B", "a", "C"}, "", {"a", "B", "C"}, {"a", "B", "C"}, ""},
        {"blanks are trimmed", {}, "  /p q.edb  ", {}, {"/p q.edb"}, "/p q.edb"},
        {"another letter case replaces the entry",
         {"/Data/A.edb", "/b.edb"},
         "/data/a.EDB",
         {"/b.edb", "/Data/A.edb"},
         {"/data/a.EDB", "/b.edb"},
         "/data/a.EDB"},
        {"the same entry moves to the top",
         {"/a", "/b", "/c"},
         "/b",
         {"/a", "/b", "/c"},
         {"/b", "/a", "/c"},
         "/b"},
        // The list is full: the alphabetically last entry goes, not the oldest.
        {"ten entries and a new one",
         ten,
         "new",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         {"new", "a", "b", "c", "d", "e", "f", "g", "h", "i"},
         "new"},
        // Nothing is loaded, and the stale values after the empty one stay.
        {"an empty first value ends the list", {"", "x", "y"}, "", {}, {"", "x", "y"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.stored);
        CHistoryCombo combo;
        combo.LoadHistory(kSection, kPrefix);
        EXPECT_EQ(Items(combo), c.loaded);
        combo.setEditText(c.typed);
        combo.SaveHistory(true);
        QString current;
        EXPECT_EQ(Stored(&current), c.saved);
        EXPECT_EQ(current, c.savedCurrent);
    }
}

TEST(HistoryComboTest, StaleValuesAreDeletedUpToTheFirstMissingOne) {
    // Values 0..12 stored: ten are loaded, then 10..12 are stale; 14 lies beyond a gap at 13.
    Store(Numbered("/p", 13), {{"Temp Path14", "/beyond"}});
    CHistoryCombo combo;
    combo.LoadHistory(kSection, kPrefix);
    EXPECT_EQ(combo.count(), 10);
    combo.SaveHistory(true);
    auto settings = OpenAppSettings();
    settings->beginGroup(kSection);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(settings->contains(kPrefix + QString::number(i))) << i;
    for (int i = 10; i <= 13; ++i)
        EXPECT_FALSE(settings->contains(kPrefix + QString::number(i))) << i;
    EXPECT_EQ(settings->value("Temp Path14").toString(), "/beyond");
}

TEST(HistoryComboTest, CurrentTextIsRestoredInTheStoredLetterCase) {
    Store({"/Data/Priv1.edb", "/other.edb"}, {{"Temp Path", "/data/PRIV1.edb"}});
    CHistoryCombo combo;
    EXPECT_EQ(combo.LoadHistory(kSection, kPrefix), "/data/PRIV1.edb");
    EXPECT_EQ(combo.currentText(), "/Data/Priv1.edb");

    Store({"/a.edb"}, {{"Temp Path", "/typed.edb"}, {"Own Name", "/own.edb"}});
    combo.LoadHistory(kSection, kPrefix);
    EXPECT_EQ(combo.currentText(), "/typed.edb");
    combo.LoadHistory(kSection, kPrefix, true, "Own Name");
    EXPECT_EQ(combo.currentText(), "/own.edb");
}

TEST(HistoryComboTest, TypedKeysCompleteInTheEntrysLetterCase) {
    Store({"/srv/Mail/Priv1.edb", "/srv/Mail/Pub1.edb", "/home/x.edb"});
    CHistoryCombo combo;
    combo.LoadHistory(kSection, kPrefix);
    combo.setEditText("");
    combo.show();
    QLineEdit* edit = combo.lineEdit();
    edit->setFocus();

    QTest::keyClicks(edit, "/SRV/mail/pr");
    // The entry's own letter case, the completed remainder selected.
    EXPECT_EQ(edit->text(), "/srv/Mail/Priv1.edb");
    EXPECT_EQ(edit->selectedText(), "iv1.edb");
    // The next key replaces the selection and completes again.
    QTest::keyClicks(edit, "I");
    EXPECT_EQ(edit->text(), "/srv/Mail/Priv1.edb");
    EXPECT_EQ(edit->selectedText(), "v1.edb");

    // Backspace removes the selection and does not complete.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "/srv/Mail/Pri");
    EXPECT_FALSE(combo.IsAutoCompleteActive());

    // Text that no entry begins with stays as typed, the cursor after it.
    edit->clear();
    QTest::keyClicks(edit, "/tmp");
    EXPECT_EQ(edit->text(), "/tmp");
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_TRUE(edit->selectedText().isEmpty());

    // Typing inside the text keeps the user's cursor where it was.
    edit->setText("/hme");
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "o");
    EXPECT_EQ(edit->text(), "/home/x.edb");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

}  // namespace
