/*
 * Builds a fixed-size notice from dialog units: an information icon, a bold wrapped text, a second
 * line, a link and a default OK button. The link only reports clicks, so the dialog itself opens
 * the product page through the shell when Clicked arrives.
 */
#include "app/dialogs/information_dlg.h"

#include <QPushButton>
#include <QStyle>

#include "app/app_settings.h"
#include "app/dialogs/dialog_background.h"
#include "app/dialogs/dialog_units.h"
#include "app/shell_services.h"

CInformationDlg::CInformationDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Information");
    const CDialogUnits du(font());
    // Sizes and positions are in dialog units, so the whole layout scales with the font measured
    // here.
    setFixedSize(du.Size(276, 95));
    SetDialogBackground(this);

    const LinkTargets links = ReadLinkTargets();
    productPage_ = links.productPage;

    auto* icon = new QLabel(this);
    icon->setGeometry(du.Rect(7, 7, 20, 20));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    text_ = new QLabel(
        "Vantorview will let you view Mailbox data in the absence of Exchange Server.  ", this);
    text_->setGeometry(du.Rect(44, 7, 225, 22));
    text_->setWordWrap(true);
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    auto* second = new QLabel("However, if you want to recover mailbox data, please use:", this);
    second->setGeometry(du.Rect(7, 35, 183, 8));
    link_ = new CHyperLinkEx(links.productName, this);
    link_->setGeometry(du.Rect(7, 52, 132, 14));
    link_->SetTarget(links.productName);
    connect(link_, &CHyperLinkEx::Clicked, this, &CInformationDlg::OnProductLink);
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(du.Rect(114, 73, 50, 14));
    // As the default button, OK takes Enter and accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    FitOneLineTexts(this);
}

void CInformationDlg::OnProductLink() {
    // productPage_ was read with the other link targets in the constructor.
    OpenInShell(QUrl(productPage_));
}
