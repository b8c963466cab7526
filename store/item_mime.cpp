// The MIME side of an item: the archive shown for an HTML body, the attachments of MIME content.
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/mail/mime_archive.h"

std::string CEdbReader::BuildHtmlArchive(const std::string& folder, const std::string& htmlPath,
                                         const CAttachmentList& attachments,
                                         const std::vector<std::string>& attachmentPaths,
                                         const std::u16string& dateText) {
    // The archive carries no To, From or Subject of its own: the preview header shows them.
    return BuildMhtFile(folder, htmlPath, MhtAttachmentsOf(attachments, attachmentPaths), dateText,
                        std::u16string(), std::u16string(), std::u16string());
}

void CEdbReader::ListMimeAttachmentNames(const std::string& mimePath,
                                         std::vector<std::u16string>* names) {
    ListEmlAttachmentNames(mimePath, names);
}
