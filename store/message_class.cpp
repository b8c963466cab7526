/*
 * Sorts items by their message class by matching substrings of the ASCII upper-cased class. The
 * item kind is the first match in a fixed order of "IPM." prefixes. A class counts as system when
 * it holds certain words: some anywhere, some only after its first character. The listing rule
 * lets mail-like classes through before those system words are checked.
 */
#include "store/message_class.h"

#include "platform/text_codec.h"

namespace {

bool Contains(const std::u16string& text, std::u16string_view word) {
    return text.find(word) != std::u16string::npos;
}

// The word occurs at a position greater than 0.
bool ContainsAfterStart(const std::u16string& text, std::u16string_view word) {
    // Searching from index 1 skips a match at the very start. "OUTLOOK.X" does not match, but
    // "IPM.OUTLOOK" does.
    return text.size() > 1 && text.find(word, 1) != std::u16string::npos;
}

bool HasSystemWordAfterStart(const std::u16string& upper) {
    return ContainsAfterStart(upper, u"DESIG") || ContainsAfterStart(upper, u"OUTLOOK") ||
           ContainsAfterStart(upper, u"SCHEDULE") || ContainsAfterStart(upper, u"MICROSOFT");
}

bool HasSystemWordAnywhere(const std::u16string& upper) {
    return Contains(upper, u"IPC.") || Contains(upper, u"RULE") || Contains(upper, u"MANAGER") ||
           Contains(upper, u"IPM.RULE") || Contains(upper, u"IPM.EXT") ||
           Contains(upper, u"CONFIG");
}

}  // namespace

ItemType GetItemTypeFromClass(const std::u16string& messageClass) {
    const std::u16string upper = ToUpperAscii(messageClass);
    // The first match wins, and matches may sit anywhere in the class. "IPM.TASKREQUEST" gives a
    // task, and "REPORT.IPM.NOTE.NDR" gives mail.
    if (Contains(upper, u"IPM.CONTACT")) return kItemContact;
    if (Contains(upper, u"IPM.TASK")) return kItemTask;
    if (Contains(upper, u"IPM.NOTE")) return kItemMail;
    if (Contains(upper, u"IPM.POST")) return kItemMail;
    if (Contains(upper, u"IPM.APPO")) return kItemAppointment;
    if (Contains(upper, u"IPM.ACTIVITY")) return kItemJournal;
    if (Contains(upper, u"IPM.STICK")) return kItemStickyNote;
    if (Contains(upper, u"IPM.DIST")) return kItemDistributionList;
    // A class that matches none of the prefixes, the empty class included, is shown as mail.
    return kItemMail;
}

bool IsSystemMessageClass(const std::u16string& messageClass) {
    const std::u16string upper = ToUpperAscii(messageClass);
    return HasSystemWordAfterStart(upper) || HasSystemWordAnywhere(upper);
}

bool IsListedMessageClass(const std::u16string& messageClass, bool showAll) {
    if (showAll) return true;
    const std::u16string upper = ToUpperAscii(messageClass);
    // "IPM.NOT" or "@" lists a class before the system words are checked. "IPM.NOTE.RULES.X" is
    // listed although it holds "RULE".
    if (Contains(upper, u"IPM.NOT") || Contains(upper, u"@")) return true;
    if (HasSystemWordAfterStart(upper) || HasSystemWordAnywhere(upper)) return false;
    // A class left over here is listed unless it holds "REPORT": "REPORT.X" is hidden.
    return !Contains(upper, u"REPORT");
}
