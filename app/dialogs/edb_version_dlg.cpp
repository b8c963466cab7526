/*
 * Lays out three radio buttons in dialog units. When OK is pressed, it records which one is
 * checked as 1, 2 or 3, which Choice then returns.
 */
#include "app/dialogs/edb_version_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialogs/dialog_units.h"

CEdbVersionDlg::CEdbVersionDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select EDB File Version");
    const CDialogUnits du(font());
    setFixedSize(du.Size(314, 105));
    auto* text = new QLabel(
        "Please select the Exchange Server version with which EDB file is created", this);
    text->move(du.X(7), du.Y(15));
    // adjustSize fits the label to its text; FitOneLineTexts later only widens it within the
    // dialog.
    text->adjustSize();
    first_ = new QRadioButton("Exchange Server 2003 or lower version", this);
    first_->setGeometry(du.Rect(57, 30, 218, 11));
    second_ = new QRadioButton("Exchange Server 2007 ", this);
    second_->setGeometry(du.Rect(58, 46, 202, 10));
    third_ = new QRadioButton("Exchange Server 2010 or upper version", this);
    third_->setGeometry(du.Rect(58, 61, 147, 10));
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(du.Rect(99, 81, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(du.Rect(166, 81, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CEdbVersionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CEdbVersionDlg::reject);
    // The first option starts checked, so some option is always selected; choice_ stays 0 only
    // when the dialog is cancelled.
    first_->setChecked(true);
    FitOneLineTexts(this);
}

QRadioButton* CEdbVersionDlg::Option(int choice) const {
    switch (choice) {
        case 1:
            return first_;
        case 2:
            return second_;
        case 3:
            return third_;
        default:
            return nullptr;
    }
}

void CEdbVersionDlg::accept() {
    // Falls through to 3 when neither of the first two is checked, so accepting never leaves
    // choice_ at 0.
    choice_ = first_->isChecked() ? 1 : second_->isChecked() ? 2 : 3;
    QDialog::accept();
}
