/*
 * Reads and writes the program's settings. Each function opens its own store through
 * OpenAppSettings and drops it on return, so no store is shared between calls. Reads fall back to
 * built-in defaults when a value is absent.
 */
#include "app/app_settings.h"

#include <QSettings>
#include <QStringList>

std::unique_ptr<QSettings> OpenAppSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       kSettingsOrganization, kSettingsApplication);
}

std::array<bool, 6> ReadAdvancedSettings() {
    std::array<bool, 6> flags{};
    auto settings = OpenAppSettings();
    for (int n = 1; n <= 6; ++n) {
        // The group and the key carry the same number n, so setting 3 is read from
        // CTesselAdvanceSettingDlg3/Check3.
        const QString key = QStringLiteral("CTesselAdvanceSettingDlg%1/Check%1").arg(n);
        flags[n - 1] = settings->value(key, 0).toInt() != 0;
    }
    return flags;
}

int ReadApplicationLook() {
    bool ok = false;
    const int look =
        OpenAppSettings()->value("Settings/ApplicationLook", kDefaultApplicationLook).toInt(&ok);
    // A stored value that does not convert to an integer yields the default rather than the 0 that
    // toInt gives on failure.
    return ok ? look : kDefaultApplicationLook;
}

void WriteApplicationLook(int look) {
    auto settings = OpenAppSettings();
    settings->setValue("Settings/ApplicationLook", look);
    settings->sync();
}

LinkTargets ReadLinkTargets() {
    auto settings = OpenAppSettings();
    settings->beginGroup("Links");
    LinkTargets links;
    links.productName = settings->value("ProductName", "Vantorfix").toString();
    links.productPage =
        settings->value("ProductPage", "https://www.example.com/vantorfix").toString();
    links.webSite = settings->value("WebSite", "https://www.example.com/").toString();
    links.salesMail = settings->value("SalesMail", "sales@example.com").toString();
    links.supportMail = settings->value("SupportMail", "support@example.com").toString();
    links.bannerPage = settings->value("BannerPage", "https://www.example.com/").toString();
    links.noticeLine =
        settings->value("NoticeLine", "Copyright (C) 2011 Vantorview developers").toString();
    settings->endGroup();
    return links;
}

void AddToRecentFileList(const QString& path) {
    auto settings = OpenAppSettings();
    settings->beginGroup("Recent File List");
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        const QString file = settings->value(QStringLiteral("File%1").arg(i)).toString();
        // Empty slots are skipped and an earlier copy of path is dropped (exact, case-sensitive
        // match), so re-adding a listed file moves it to the front.
        if (!file.isEmpty() && file != path) files << file;
    }
    files.prepend(path);
    // With four old files plus the new one, the fifth is not written; slots past the list's size
    // are removed so stale names do not remain.
    for (int i = 1; i <= 4; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= files.size())
            settings->setValue(key, files[i - 1]);
        else
            settings->remove(key);
    }
    settings->endGroup();
}
