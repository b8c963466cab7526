// Asks which Exchange version made the database: 1 (2003 or lower), 2 (2007), 3 (2010 or upper).
#pragma once

#include <QDialog>
#include <QRadioButton>

class CEdbVersionDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CEdbVersionDlg(QWidget* parent = nullptr);

    // Valid after the dialog ended with Accepted.
    int Choice() const { return choice_; }
    QRadioButton* Option(int choice) const;

    void accept() override;

  private:
    QRadioButton* first_;
    QRadioButton* second_;
    QRadioButton* third_;
    int choice_ = 0;
};
