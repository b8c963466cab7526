#include "app/database_page_size.h"

#include <QFile>

#include "app/dialogs/edb_version_dlg.h"
#include "ese/database_header.h"

namespace {

struct VersionChoice {
    int32_t pageSize;
    int32_t revision;
};

// The revisions of the versions the dialog offers: the older layout's tagged-column form starts at
// revision 3, so a revision below it would misread every folder name of these databases.
constexpr VersionChoice kVersionChoices[] = {
    {4096, 9},                      // Exchange Server 2003 or lower version
    {8192, 12},                     // Exchange Server 2007
    {32768, kNewerLayoutRevision},  // Exchange Server 2010 or upper version
};

int32_t AskVersion(int32_t* revision, QWidget* parent) {
    CEdbVersionDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return 0;
    const int choice = dialog.Choice();
    if (choice < 1 || choice > static_cast<int>(std::size(kVersionChoices))) return 0;
    const VersionChoice& chosen = kVersionChoices[choice - 1];
    *revision = chosen.revision;
    return chosen.pageSize;
}

}  // namespace

int32_t DetectDatabasePageSize(const QString& path, bool ask, int32_t* revision, QWidget* parent) {
    *revision = 0;
    if (ask) return AskVersion(revision, parent);
    EseDatabaseInfo info;
    if (GetDatabaseFileInfo(QFile::encodeName(path).toStdString(), info) && info.pageSize > 0 &&
        info.pageSize <= kLargestPageSize) {
        *revision = info.formatRevision;
        return static_cast<int32_t>(info.pageSize);
    }
    return AskVersion(revision, parent);
}
