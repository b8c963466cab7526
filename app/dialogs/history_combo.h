// A combo box that remembers the texts entered in it across runs: up to ten earlier texts in its
// drop-down list, kept in the settings as "<prefix>0" (newest) to "<prefix>9" of a group, the
// text last shown as "<prefix>", and completion of typed text from the list.
#pragma once

#include <QComboBox>
#include <QString>

class CHistoryCombo : public QComboBox {
    Q_OBJECT
  public:
    static constexpr int kMaxEntries = 10;

    explicit CHistoryCombo(QWidget* parent = nullptr);

    // Fills the list from the settings group `section` (entries placed in the list's sorted
    // order) and, with `restoreCurrentText`, shows the stored current text (the value named
    // `currentTextName`, or the prefix when that is empty). Returns the stored current text.
    QString LoadHistory(const QString& section, const QString& prefix,
                        bool restoreCurrentText = true, const QString& currentTextName = {});
    // Writes the list in list order and the current text; with `addCurrentText` the shown text
    // first goes to the top of the list. Entries beyond the list are deleted.
    void SaveHistory(bool addCurrentText = true);
    // Puts the text, trimmed of blanks, at the top of the list (unsorted), drops an older entry
    // equal to it in any letter case and keeps at most ten entries. Returns 0.
    int AddString(const QString& text);
    // Adds the shown text to the list, unless `ignoreIfEmpty` is set and it is empty.
    void StoreValue(bool ignoreIfEmpty);

    // Completion acts on typed text except right after Delete or Backspace.
    bool IsAutoCompleteActive() const { return autoCompleteActive_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The text was changed by the user: completes it from the first entry that begins with it.
    void OnEditUpdate();
    // Inserts at the list's sorted position (case-insensitive, after equal entries).
    void InsertSorted(const QString& text);
    QString CurrentTextValueName() const;

    QString section_;
    QString prefix_;
    QString currentTextName_;
    bool restoreCurrentText_ = true;
    bool autoCompleteAllowed_ = true;
    bool autoCompleteActive_ = true;
};
