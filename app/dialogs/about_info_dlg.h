// The about box: product name and version, the maker's notice and addresses, and four links.
#pragma once

#include <QDialog>
#include <QLabel>

#include "app/app_settings.h"
#include "app/dialogs/hyperlink_ex.h"

// Creates all its children in the constructor and keeps pointers to five of them for callers; Qt's
// parent ownership deletes them along with the dialog.
class CAboutInfoDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutInfoDlg(QWidget* parent = nullptr);

    CHyperLinkEx* ProductLink() const { return product_; }  // 1094
    CHyperLinkEx* SupportLink() const { return support_; }  // 1090
    CHyperLinkEx* SalesLink() const { return sales_; }      // 1089
    CHyperLinkEx* WebLink() const { return web_; }          // 1067
    QLabel* VersionText() const { return versionText_; }    // 1053

    // Each slot opens an address from links_, which is read once when the dialog is built, so
    // later setting changes go unseen.
    void OnWebLink();
    void OnSalesMail();
    void OnSupportMail();
    void OnProductLink();

  private:
    CHyperLinkEx* product_;
    CHyperLinkEx* support_;
    CHyperLinkEx* sales_;
    CHyperLinkEx* web_;
    QLabel* versionText_;
    LinkTargets links_;
};
