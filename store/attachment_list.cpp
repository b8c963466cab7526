/*
 * Turns attachment rows and key lists into parallel per-attachment lists, and picks the file names
 * the attachments are written under. AddAttachmentRow appends one entry to every list at once, so
 * an index names the same attachment in each. AttachmentFileName reduces a stored name to one safe
 * component, and CNumberedFileMaker then creates or links it under the first free numbered form,
 * keeping a running count per form so repeated names do not retry from 1. MhtAttachmentsOf matches
 * the list back to the paths written, skipping nameless entries just as the writer does.
 */
#include "store/attachment_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/coding.h"
#include "platform/disk_folders.h"
#include "platform/text_codec.h"

namespace {

// Longest file name most file systems take, in bytes.
constexpr size_t kMaxFileNameBytes = 255;

// A column the table lacks gives the empty text and `resolve` is not called for it.
std::u16string TextOf(const CTableDef* table, const CRowValues* row, std::u16string_view column,
                      const ColumnTextResolver& resolve) {
    const int index = table->GetColumnIndex(column);
    if (index < 0) return {};
    if (resolve) resolve(index);
    return row->GetText(index);
}

size_t Utf8Length(const std::u16string& text) {
    return Utf16ToUtf8(text).size();
}

}  // namespace

// All seven lists are emptied together; Count reads fileNames only, so clearing some of them would
// break the parallel indexing.
void CAttachmentList::Clear() {
    mimeTypes.clear();
    contentIds.clear();
    fileNames.clear();
    data.clear();
    secondNames.clear();
    keys.clear();
    sourceTables.clear();
}

// Every list gets exactly one push per accepted row, even when a column is missing, so the lists
// stay the same length.
void AddAttachmentRow(const CTableDef* table, const CRowValues* row, CAttachmentList* list,
                      const ColumnTextResolver& resolve) {
    if (table == nullptr || row == nullptr || list == nullptr) return;
    if (list->Count() >= kMaxItemAttachments) return;
    list->mimeTypes.push_back(TextOf(table, row, u"S370e", resolve));
    list->contentIds.push_back(TextOf(table, row, u"S3712", resolve));
    std::u16string name;
    // The first non-empty column wins; when all five are empty the entry keeps an empty name,
    // which later means no file for it.
    for (const char16_t* column : {u"S3001", u"S3704", u"S3707", u"S10f3", u"Se1d"}) {
        name = TextOf(table, row, column, resolve);
        if (!name.empty()) break;
    }
    list->fileNames.push_back(std::move(name));
    CColumnValue data;
    data.Assign(row->GetValue(table->GetColumnIndex(u"N3701")));
    list->data.push_back(std::move(data));
    std::u16string second = TextOf(table, row, u"S678e", resolve);
    if (second.empty()) second = TextOf(table, row, u"S4031", resolve);
    list->secondNames.push_back(std::move(second));
    const CColumnValue* key = row->GetValue(table->GetColumnIndex(u"N67b0"));
    // A missing key column gives 0, which matches no row.
    list->keys.push_back(key != nullptr ? key->GetInt64() : 0);
    list->sourceTables.push_back(table->name);
}

std::vector<int64_t> ReadAttachmentKeys(const uint8_t* data, size_t length) {
    std::vector<int64_t> keys;
    if (data == nullptr) return keys;
    // Whole entries only: 30 bytes give 2 keys and the last 6 bytes are dropped.
    size_t count = length / kAttachmentKeyEntrySize;
    if (count > kMaxAttachmentKeys) count = kMaxAttachmentKeys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + i * kAttachmentKeyEntrySize;
        keys.push_back(static_cast<int64_t>(ReadBigEndian(entry, 8)));
    }
    return keys;
}

std::u16string AttachmentFileName(const std::u16string& storedName,
                                  const std::u16string& replacement) {
    if (storedName.empty()) return {};
    // "C:\docs\a.pdf" gives "a.pdf"; "dir/" leaves "" and so gets the replacement.
    const size_t cut = storedName.find_last_of(u"\\/:");
    std::u16string name = cut == std::u16string::npos ? storedName : storedName.substr(cut + 1);
    if (name.empty() || name == u"." || name == u"..") return replacement;
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F) return replacement;
    if (Utf8Length(name) > kMaxFileNameBytes) return replacement;
    return name;
}

std::u16string NumberedFileName(const std::u16string& name, int n) {
    if (n <= 1) return name;
    const std::u16string number = u" (" + Utf8ToUtf16(std::to_string(n)) + u")";
    const size_t dot = name.find_last_of(u'.');
    // A dot at position 0 is not an extension: ".bashrc" with n = 2 gives ".bashrc (2)".
    size_t split = dot != std::u16string::npos && dot > 0 ? dot : name.size();
    // An extension too long to leave room for the number is taken as part of the stem.
    if (Utf8Length(number + name.substr(split)) > kMaxFileNameBytes) split = name.size();
    std::u16string stem = name.substr(0, split);
    const std::u16string extension = name.substr(split);
    // The number never pushes the name over the length limit: the stem gives way.
    while (!stem.empty() && Utf8Length(stem + number + extension) > kMaxFileNameBytes) {
        stem.pop_back();
        // Popping a low surrogate leaves its high half last; that half is dropped too so no
        // unpaired surrogate is produced.
        if (!stem.empty() && (stem.back() & 0xFC00) == 0xD800) stem.pop_back();  // half a pair
    }
    return stem + number + extension;
}

template <typename Make>
int CNumberedFileMaker::MakeUnderFreeForm(const std::u16string& name, std::string* createdName,
                                          Make make) {
    // The first number of each width, and the end of the last.
    static constexpr int kWidthStarts[] = {1, 2, 10, 100, 1000, 10000};
    static_assert(kMaxNameNumbers < kWidthStarts[std::size(kWidthStarts) - 1]);
    // The widths run 1, then 2 to 9, 10 to 99, 100 to 999, then 1000 alone, since end is capped at
    // kMaxNameNumbers + 1.
    for (size_t width = 0; width + 1 < std::size(kWidthStarts); ++width) {
        const int first = kWidthStarts[width];
        if (first > kMaxNameNumbers) break;
        const int end = std::min(kWidthStarts[width + 1], kMaxNameNumbers + 1);
        // The width leads the key: a plain name never shares the count of a numbered form
        // spelled alike.
        std::u16string key = NumberedFileName(name, first);
        key.insert(key.begin(), static_cast<char16_t>(width));
        // The count lives in the map and `next` refers to it in place, so the advance survives the
        // call; element references stay valid when an unordered_map grows.
        int& next = nextNumbers_.try_emplace(std::move(key), first).first->second;
        for (; next < end; ++next) {
            const std::string candidate = Utf16ToUtf8(NumberedFileName(name, next));
            const int made = make(candidate);
            if (made >= 0) {
                // The number just taken is used, so the next call for this name starts after it.
                ++next;
                *createdName = candidate;
                return made;
            }
            // Any other failure stops the search with errno as `make` left it and the count
            // unmoved, so the same form is tried again next time.
            if (errno != EEXIST) return -1;
        }
    }
    // Every form up to kMaxNameNumbers is taken.
    errno = EEXIST;
    return -1;
}

int CNumberedFileMaker::Create(const std::u16string& name, std::string* createdName) {
    return MakeUnderFreeForm(name, createdName, [this](const std::string& candidate) {
        return CreateNewFileAt(folderFd_, candidate);
    });
}

bool CNumberedFileMaker::Link(const std::string& existing, const std::u16string& name,
                              std::string* createdName) {
    // Without AT_SYMLINK_FOLLOW neither name is followed, and a name taken is never replaced.
    return MakeUnderFreeForm(name, createdName, [&](const std::string& candidate) {
               // linkat gives 0 on success and -1 on failure, so the >= 0 test sees success.
               return ::linkat(folderFd_, existing.c_str(), folderFd_, candidate.c_str(), 0);
           }) >= 0;
}

std::vector<MhtAttachment> MhtAttachmentsOf(const CAttachmentList& list,
                                            const std::vector<std::string>& paths) {
    std::vector<MhtAttachment> parts;
    // `paths` holds one entry per attachment with a stored name, in list order, so `next` moves
    // only on those entries.
    size_t next = 0;
    for (size_t i = 0; i < list.Count(); ++i) {
        if (list.fileNames[i].empty()) continue;
        if (next >= paths.size()) break;
        // An attachment without a file is embedded nowhere.
        if (paths[next].empty()) {
            ++next;
            continue;
        }
        // Lists shorter than fileNames read as empty rather than out of range.
        const auto field = [&](const std::vector<std::u16string>& values) {
            return i < values.size() ? values[i] : std::u16string();
        };
        std::u16string contentId = field(list.contentIds);
        if (contentId.empty()) contentId = field(list.secondNames);
        parts.push_back({field(list.mimeTypes), std::move(contentId), paths[next++]});
    }
    return parts;
}
