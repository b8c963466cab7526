// The application's settings: one QSettings store under the organization "Vantorview last14rw"
// and the application "Vantorview" (on Linux ~/.config/Vantorview last14rw/Vantorview.conf).
#pragma once

#include <QString>
#include <array>
#include <memory>

class QSettings;

inline constexpr char kSettingsOrganization[] = "Vantorview last14rw";
inline constexpr char kSettingsApplication[] = "Vantorview";
inline constexpr int kDefaultApplicationLook = 32838;

// Opens the settings store.
std::unique_ptr<QSettings> OpenAppSettings();

// The six advanced settings: setting n is "Check<n>" in group "CTesselAdvanceSettingDlg<n>",
// default 0, non-zero means on. Only read, never written.
std::array<bool, 6> ReadAdvancedSettings();

// "Settings"/"ApplicationLook", default 32838.
int ReadApplicationLook();
void WriteApplicationLook(int look);

// Addresses and names the about box, the notice dialog and the banner use. Each is a value of
// the group "Links" with a harmless default.
struct LinkTargets {
    QString productName;  // the second product the dialogs point to
    QString productPage;  // its web page
    QString webSite;      // the maker's web site
    QString salesMail;    // sales mail address (without "mailto:")
    QString supportMail;  // support mail address (without "mailto:")
    QString bannerPage;   // the page the banner opens
    QString noticeLine;   // the maker's notice line of the about box
};
LinkTargets ReadLinkTargets();

// The class library's recent-file list: "Recent File List"/"File1".."File4", newest first.
void AddToRecentFileList(const QString& path);
