// The MIME archive shown for an HTML body.
#include "store/attachment_list.h"
#include "store/edb_reader.h"

// Gives back htmlPath as it was given, so the preview opens the HTML body file itself; the other
// arguments leave the result unchanged.
std::string CEdbReader::BuildHtmlArchive(const std::string& folder, const std::string& htmlPath,
                                         const CAttachmentList& attachments,
                                         const std::vector<std::string>& attachmentPaths,
                                         const std::u16string& dateText) {
    (void)folder;
    (void)attachments;
    (void)attachmentPaths;
    (void)dateText;
    return htmlPath;
}
