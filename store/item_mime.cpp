// The MIME side of an item: the archive shown for an HTML body, the attachments of MIME content.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

#include "platform/text_codec.h"
#include "store/attachment_list.h"
#include "store/edb_reader.h"
#include "store/mail/mime_archive.h"

namespace {

// The size of a regular file (not followed through a link); -1 when there is none.
int64_t RegularFileBytes(const std::string& path, struct stat* info) {
    if (path.empty() || ::lstat(path.c_str(), info) != 0 || !S_ISREG(info->st_mode)) return -1;
    return static_cast<int64_t>(info->st_size);
}

}  // namespace

std::string CEdbReader::BuildHtmlArchive(const std::string& folder, const std::string& htmlPath,
                                         const CAttachmentList& attachments,
                                         const std::vector<std::string>& attachmentPaths,
                                         const std::u16string& dateText, CItemFileBudget* budget) {
    CItemFileBudget ownBudget(itemFilesBytesMost);
    if (budget == nullptr) budget = &ownBudget;
    std::vector<MhtAttachment> parts = MhtAttachmentsOf(attachments, attachmentPaths);
    const auto leftOutOfView = [&](const MhtAttachment& part) {
        budget->AddLeftOut(u"the copy of " +
                           QuotedNameForNote(Utf8ToUtf16(GetFileNamePart(part.path))) +
                           u" in the HTML view");
    };

    // What the archive may take: its most for the HTML and each part, a file already embedded
    // (a link) costing nothing; a part that would pass what is left stays out of it.
    const uint64_t left = budget->Left();
    struct stat info {};
    const int64_t htmlBytes = RegularFileBytes(htmlPath, &info);
    uint64_t most = MhtHtmlBytesMost(htmlBytes > 0 ? static_cast<uint64_t>(htmlBytes) : 0);
    if (htmlBytes < 0 || most > left) {
        for (const MhtAttachment& part : parts) leftOutOfView(part);
        return htmlPath;
    }
    std::set<std::pair<dev_t, ino_t>> embedded;
    std::vector<MhtAttachment> fitting;
    for (MhtAttachment& part : parts) {
        const int64_t bytes = RegularFileBytes(part.path, &info);
        if (bytes < 0) continue;
        if (!embedded.emplace(info.st_dev, info.st_ino).second) {
            fitting.push_back(std::move(part));
            continue;
        }
        const uint64_t cost = MhtPartBytesMost(static_cast<uint64_t>(bytes), part);
        if (cost > left - most) {
            embedded.erase({info.st_dev, info.st_ino});
            leftOutOfView(part);
            continue;
        }
        most += cost;
        fitting.push_back(std::move(part));
    }

    // The archive carries no To, From or Subject of its own: the preview header shows them.
    const std::string archive = BuildMhtFile(folder, htmlPath, fitting, dateText, std::u16string(),
                                             std::u16string(), std::u16string());
    if (archive == htmlPath) return archive;
    const int64_t written = RegularFileBytes(archive, &info);
    if (written < 0 || static_cast<uint64_t>(written) > left) {
        // Never met (the most above bounds what is written), and never kept.
        ::unlink(archive.c_str());
        return htmlPath;
    }
    budget->Count(static_cast<uint64_t>(written));
    return archive;
}

void CEdbReader::ListMimeAttachmentNames(const std::string& mimePath,
                                         std::vector<std::u16string>* names) {
    ListEmlAttachmentNames(mimePath, names);
}
