/*
 * Keeps the item file budget's bookkeeping and builds its note. Written value files are remembered
 * by root and id, and left-out phrases are collected once each, in first-seen order. Note joins
 * those phrases with the budget's byte limit. ByteCountText and QuotedNameForNote shape the sizes
 * and names that go into the note.
 */
#include <cstdio>
#include <string>

#include "platform/text_codec.h"
#include "store/item_content_files.h"

const CItemFileBudget::ValueFile* CItemFileBudget::FileOf(uint32_t root, uint32_t id) const {
    const auto found = valueFiles_.find({root, id});
    return found == valueFiles_.end() ? nullptr : &found->second;
}

void CItemFileBudget::Remember(uint32_t root, uint32_t id, ValueFile file) {
    valueFiles_.insert_or_assign({root, id}, std::move(file));
}

void CItemFileBudget::AddLeftOut(const std::u16string& phrase) {
    for (const std::u16string& known : leftOut_)
        if (known == phrase) return;
    leftOut_.push_back(phrase);
}

std::u16string CItemFileBudget::Note() const {
    if (leftOut_.empty()) return {};
    const size_t shown = std::min(leftOut_.size(), kLeftOutPhrasesShown);
    std::u16string list;
    for (size_t i = 0; i < shown; ++i) {
        // " and " goes only before the last phrase, and only when all phrases are shown: three of
        // three give "a, b and c". When some are hidden, the shown phrases are all comma-separated
        // and " and N more" follows.
        if (i > 0) list += i + 1 == shown && shown == leftOut_.size() ? u" and " : u", ";
        list += leftOut_[i];
    }
    if (shown < leftOut_.size())
        list += u" and " + Utf8ToUtf16(std::to_string(leftOut_.size() - shown)) + u" more";
    return u"Not written: " + list + u". The files of one item are kept within " +
           ByteCountText(most_) + u", far above the message size limits of mail systems.";
}

std::u16string ByteCountText(uint64_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return Utf8ToUtf16(std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes"));
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // One decimal below 10 ("1.5 GiB"), none above ("300 MiB").
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    std::string shown = text;
    const size_t zero = shown.find(".0 ");
    // 1024 bytes gives "1.0 KiB", which the erase turns into "1 KiB"; 1536 bytes gives "1.5 KiB".
    if (zero != std::string::npos) shown.erase(zero, 2);
    return Utf8ToUtf16(shown);
}

std::u16string QuotedNameForNote(const std::u16string& name) {
    std::u16string shown = name;
    if (shown.size() > kLeftOutNameMost) {
        shown.resize(kLeftOutNameMost);
        // A cut between the two halves of a surrogate pair drops the lone high half.
        if ((shown.back() & 0xFC00) == 0xD800) shown.pop_back();  // half a pair
        shown += u"...";
    }
    return u"\"" + shown + u"\"";
}
