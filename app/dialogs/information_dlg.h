// The notice shown after a scan: what the viewer does, and a link to the second product.
#pragma once

#include <QDialog>
#include <QLabel>

#include "app/dialogs/hyperlink_ex.h"

class CInformationDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CInformationDlg(QWidget* parent = nullptr);

    CHyperLinkEx* ProductLink() const { return link_; }
    QLabel* MainText() const { return text_; }
    void OnProductLink();

  private:
    QLabel* text_;
    CHyperLinkEx* link_;
    QString productPage_;
};
