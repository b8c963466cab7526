// Feeding the preview with a loaded item: header date and recipients, the bodies in their order,
// the attachment list, the details text and, for appointments, the calendar date.
#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/date_text.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/item_content_files.h"
#include "store/item_dates.h"
#include "store/item_grid.h"
#include "store/message_class.h"

namespace {

// The date text of a decimal FILETIME text; empty unless it converts to a year above 1900.
std::u16string AppointmentDateText(const std::u16string& fileTimeText) {
    bool valid = false;
    const CivilTime time = ParseFileTimeText(fileTimeText, &valid);
    if (!valid || time.year <= 1900) return {};
    return FormatDateText(time);
}

bool HasDetailsText(int itemType) {
    return itemType == kItemJournal || itemType == kItemTask || itemType == kItemAppointment ||
           itemType == kItemContact || itemType == kItemDistributionList;
}

}  // namespace

void CEdbReader::ShowItemInPanes(CItemContentFiles& files, int itemType,
                                 const CAttachmentList& attachments) {
    IMailPreviewView* view = previewView;
    IPreviewHost* host = previewHost;
    if (view != nullptr) view->SetDateText(files.dateText);

    // The bodies: each navigation replaces the one before, so the last one stays in view. Text
    // slots that name one value share one file (links): it is shown once.
    std::set<std::pair<dev_t, ino_t>> shownTexts;
    for (const std::string& path : files.textPaths) {
        if (path.empty() || host == nullptr) continue;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 &&
            !shownTexts.emplace(info.st_dev, info.st_ino).second)
            continue;
        host->NavigateContentBrowser(path);
    }
    if (!files.rtfPath.empty() && host != nullptr) {
        // An RTF file that cannot be shown leaves the other bodies, the attachments and the
        // header to come.
        try {
            host->ShowRtfFile(files.rtfPath);
        } catch (...) {
        }
    }
    const std::string html = files.htmlPaths[0].empty() ? files.htmlPaths[1] : files.htmlPaths[0];

    const std::string workFolder = decoder.GetWorkFolder();
    std::vector<std::string> attachmentPaths;
    SaveAttachmentFiles(workFolder, &attachmentPaths, attachments, &files.budget);

    if (!html.empty() && host != nullptr) {
        if (files.mimePath.empty()) {
            host->NavigateContentBrowser(BuildHtmlArchive(
                workFolder, html, attachments, attachmentPaths, files.dateText, &files.budget));
        } else {
            host->NavigateContentBrowser(html);
        }
    }
    if (!files.mimePath.empty() && host != nullptr) host->NavigateContentBrowser(files.mimePath);

    bool anyBody = !files.rtfPath.empty() || !files.mimePath.empty() ||
                   !files.htmlPaths[0].empty() || !files.htmlPaths[1].empty();
    for (const std::string& path : files.textPaths) anyBody = anyBody || !path.empty();
    if (!anyBody && host != nullptr) host->ShowPlainText(std::u16string());

    if (view != nullptr) {
        view->FillAttachmentList(files.attachmentNames);
        // What the item's budget left out, said beside the attachments.
        if (!files.budget.LeftOut().empty()) view->SetLeftOutNote(files.budget.Note());
        view->SetToText(files.recipientsText);
    }

    // Date lines from the selected grid row's hidden start and end columns.
    std::u16string startText;
    std::u16string endText;
    GridRow selected;
    if (itemGrid != nullptr && itemGrid->GetSelectedRow(&selected)) {
        if (selected.cells.size() > kGridStart) startText = selected.cells[kGridStart].text;
        if (selected.cells.size() > kGridEnd) endText = selected.cells[kGridEnd].text;
    }
    if (itemType == kItemAppointment) {
        files.detailsText += u"\r\nStart Date : " + AppointmentDateText(startText) +
                             u"\r\nEnd Date : " + AppointmentDateText(endText);
        // The calendar moves only to a start that is a real date: an empty column reads as
        // FILETIME 0, the year 1601.
        bool valid = false;
        const CivilTime start = ParseFileTimeText(startText, &valid);
        if (valid && start.year > 1900 && planner != nullptr) planner->SetDate(start, true);
    } else if (itemType == kItemTask) {
        if (files.detailsText.find(u"Due Date Time") == std::u16string::npos)
            files.detailsText += u"\r\nDue Date : " + endText;
        if (files.detailsText.find(u"Start Date time") == std::u16string::npos)
            files.detailsText += u"\r\nStart Date : " + startText;
    }
    if (HasDetailsText(itemType) && view != nullptr) view->SetItemDetailsText(files.detailsText);
}
