// Attachment lists made by hand for the MIME tests and benchmarks: names, types and content ids,
// no data (the archive builders read the attachments' files).
#pragma once

#include <string>
#include <utility>

#include "store/attachment_list.h"

// Appends one attachment entry with these names and no data or key.
inline void AddListedAttachment(CAttachmentList* list, std::u16string mimeType,
                                std::u16string contentId, std::u16string fileName,
                                std::u16string secondName = u"") {
    list->mimeTypes.push_back(std::move(mimeType));
    list->contentIds.push_back(std::move(contentId));
    list->fileNames.push_back(std::move(fileName));
    list->secondNames.push_back(std::move(secondName));
    list->data.emplace_back();
    list->keys.push_back(0);
}
