// The MIME side of an item: the archive shown for an HTML body, the attachments of MIME content.
#include "store/attachment_list.h"
#include "store/edb_reader.h"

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

void CEdbReader::ListMimeAttachmentNames(const std::string& mimePath,
                                         std::vector<std::u16string>* names) {
    (void)mimePath;
    (void)names;
}
