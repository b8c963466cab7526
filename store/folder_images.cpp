/*
 * Picks a folder's image in the folder view. The special mail folders are matched by exact URL
 * name, and every other folder by the first listed container-class word found anywhere in its
 * class, comparing ASCII letters without case.
 */
#include "store/folder_images.h"

#include <algorithm>
#include <string_view>

int GetFolderImage(const std::u16string& containerClass) {
    static constexpr struct {
        std::u16string_view word;  // upper-case
        int image;
    } kClasses[] = {{u"IPF.NOTE", kImageMailFolder},  {u"IPF.TASK", kImageTasks},
                    {u"IPF.CONTACT", kImageContacts}, {u"IPF.APPOINT", kImageCalendar},
                    {u"IPF.STICKY", kImageNotes},     {u"IPF.JOURNA", kImageJournal}};
    // Each word is looked for in the class with ASCII letters upper-cased, without a copy.
    const auto sameUpper = [](char16_t classLetter, char16_t wordLetter) {
        // Only ASCII a to z shift by 32 and other letters compare unchanged, so the table's words
        // must stay upper-case.
        const char16_t upper = classLetter >= u'a' && classLetter <= u'z'
                                   ? static_cast<char16_t>(classLetter - 32)
                                   : classLetter;
        return upper == wordLetter;
    };
    // Table order settles ties: a class holding two words gets the earlier entry's image, and no
    // match gives the mail folder image.
    for (const auto& entry : kClasses)
        if (std::search(containerClass.begin(), containerClass.end(), entry.word.begin(),
                        entry.word.end(), sameUpper) != containerClass.end())
            return entry.image;
    return kImageMailFolder;
}

int FolderImageWithUrl(const std::u16string& containerClass, const std::u16string& url) {
    if (url == u"/Inbox") return kImageInbox;
    if (url == u"/Outbox") return kImageOutbox;
    if (url == u"/Drafts") return kImageDrafts;
    if (url == u"/Sent Items") return kImageSentItems;
    if (url == u"/Deleted Items") return kImageMailFolder;
    return GetFolderImage(containerClass);
}
