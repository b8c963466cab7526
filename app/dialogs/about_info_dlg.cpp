/*
 * Builds the about box at fixed dialog-unit positions scaled to the dialog's font, and fills its
 * version text and links from the values ReadLinkTargets returns once at construction. Each link's
 * click slot opens its address through OpenInShell, turning mail addresses into mailto: URLs.
 * After every child is placed, FitOneLineTexts widens the one-line ones that the font made too
 * narrow.
 */
#include "app/dialogs/about_info_dlg.h"

#include <QFrame>
#include <QPushButton>

#include "app/dialogs/dialog_background.h"
#include "app/dialogs/dialog_units.h"
#include "app/image_lists.h"
#include "app/shell_services.h"

// links_ is filled in the initializer list, so the constructor body can already use it for the
// texts and targets below.
CAboutInfoDlg::CAboutInfoDlg(QWidget* parent) : QDialog(parent), links_(ReadLinkTargets()) {
    setWindowTitle("About Vantorview - Version 11.05.01");
    const CDialogUnits du(font());
    setFixedSize(du.Size(296, 239));
    SetDialogBackground(this);

    auto* banner = new QLabel(this);
    banner->setGeometry(du.Rect(0, 0, 296, 44));
    banner->setPixmap(ArtworkPixmap("banner", banner->size(), devicePixelRatioF()));
    auto* logo = new QLabel(this);
    logo->setGeometry(du.Rect(132, 52, 32, 30));
    logo->setPixmap(ArtworkPixmap("logo", QSize(48, 48), devicePixelRatioF()));

    versionText_ = new QLabel(this);
    versionText_->setGeometry(du.Rect(8, 95, 280, 28));
    versionText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Because this text spans several lines, FitOneLineTexts leaves it at the size set here.
    versionText_->setText(QStringList{"Vantorview ", " Version 11.05.01", links_.noticeLine, "", "",
                                      "", links_.webSite, links_.salesMail, links_.supportMail}
                              .join("\n"));

    auto makeLink = [this](const QString& text, QRect where) {
        auto* link = new CHyperLinkEx(text, this);
        link->setGeometry(where);
        // The link shows and targets the same text; the product link replaces its target
        // afterwards.
        link->SetTarget(text);
        return link;
    };
    web_ = makeLink(links_.webSite, du.Rect(85, 129, 127, 8));
    web_->setAlignment(Qt::AlignHCenter);
    sales_ = makeLink(links_.salesMail, du.Rect(85, 139, 127, 8));
    sales_->setAlignment(Qt::AlignHCenter);
    support_ = makeLink(links_.supportMail, du.Rect(85, 149, 127, 8));
    support_->setAlignment(Qt::AlignHCenter);

    auto* frame = new QFrame(this);
    frame->setGeometry(du.Rect(7, 166, 282, 42));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    QPalette white = frame->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(white);
    auto* notice = new QLabel(
        "Vantorview will let you view Mailbox data in the absence of Exchange Server.  "
        "However, if you want to recover mailbox data, please use:  ",
        this);
    notice->setGeometry(du.Rect(13, 171, 269, 24));
    notice->setWordWrap(true);
    product_ = makeLink("Vantorfix", du.Rect(13, 194, 135, 8));
    // The link shows a fixed name, but its Clicked signal reaches OnProductLink, which opens
    // links_.productPage.
    product_->SetTarget(links_.productName);

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(du.Rect(121, 217, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    connect(web_, &CHyperLinkEx::Clicked, this, &CAboutInfoDlg::OnWebLink);
    connect(sales_, &CHyperLinkEx::Clicked, this, &CAboutInfoDlg::OnSalesMail);
    connect(support_, &CHyperLinkEx::Clicked, this, &CAboutInfoDlg::OnSupportMail);
    connect(product_, &CHyperLinkEx::Clicked, this, &CAboutInfoDlg::OnProductLink);
    // Runs last, after every child is placed, since it measures each one against the dialog width
    // fixed above.
    FitOneLineTexts(this);
}

void CAboutInfoDlg::OnWebLink() {
    OpenInShell(QUrl(links_.webSite));
}
void CAboutInfoDlg::OnSalesMail() {
    // The stored address has no mailto: prefix, so it is added here.
    OpenInShell(QUrl("mailto:" + links_.salesMail));
}
void CAboutInfoDlg::OnSupportMail() {
    OpenInShell(QUrl("mailto:" + links_.supportMail));
}
void CAboutInfoDlg::OnProductLink() {
    OpenInShell(QUrl(links_.productPage));
}
