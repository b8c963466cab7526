// The files and texts of one loaded item, as the preview is fed with them. An empty path means
// that the item has no such body.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// All files one item load writes together (the bodies, the decompressed RTF, the MIME content,
// the attachments and the archive of an HTML body, each byte counted as written), at most. Mail
// systems refuse messages far below this (their size limits lie between tens and a few hundred
// megabytes), so a sound item fits whole; an item whose values are huge, or name one value again
// and again (damage, or a crafted file), cannot fill the disk or hold the window for long.
constexpr uint64_t kItemFilesBytesMost = uint64_t{1} << 30;

// The left-out phrases a note names one by one; more are summed up as "N more".
constexpr size_t kLeftOutPhrasesShown = 6;
// Characters of a name (an attachment's) that a note shows; a longer name is cut.
constexpr size_t kLeftOutNameMost = 64;

// What one item load has written into its files: the bytes counted against its budget, the file
// made for each long value, and what was left out for the budget.
class CItemFileBudget {
  public:
    explicit CItemFileBudget(uint64_t most = kItemFilesBytesMost) : most_(most) {}

    // The file made for one long value (by its long-value tree's root page and id).
    struct ValueFile {
        std::string path;   // "" when none was made
        bool whole = true;  // false when the file holds only the start of the value
    };

    uint64_t Most() const { return most_; }
    uint64_t Written() const { return written_; }
    // The bytes that may still be written.
    uint64_t Left() const { return written_ < most_ ? most_ - written_ : 0; }
    // Counts bytes written (never more than Left(): the writers stop there).
    void Count(uint64_t bytes) { written_ += bytes; }

    // The file made for a long value; null when the value has not been met.
    const ValueFile* FileOf(uint32_t root, uint32_t id) const;
    void Remember(uint32_t root, uint32_t id, ValueFile file);

    // Records a phrase that names what was left out ("the attachment "x.bin" (2 MiB)"); a phrase
    // already recorded is not repeated.
    void AddLeftOut(const std::u16string& phrase);
    const std::vector<std::u16string>& LeftOut() const { return leftOut_; }
    // The note the preview shows, in plain words; empty when nothing was left out.
    std::u16string Note() const;

  private:
    uint64_t most_;
    uint64_t written_ = 0;
    std::map<std::pair<uint32_t, uint32_t>, ValueFile> valueFiles_;
    std::vector<std::u16string> leftOut_;
};

// A byte count in plain words: "12 bytes", "300 KiB", "1.5 GiB".
std::u16string ByteCountText(uint64_t bytes);
// An attachment's name as a note quotes it: at most kLeftOutNameMost characters, a cut one
// ending in "...", in double quotes.
std::u16string QuotedNameForNote(const std::u16string& name);

struct CItemContentFiles {
    std::array<std::string, 5> textPaths;  // value slots 1 to 5
    std::array<std::string, 2> htmlPaths;  // slots 6 and 7
    std::string rtfPath;                   // slot 8, decompressed
    std::string mimePath;                  // slot 9, copied out of the streaming file
    std::u16string recipientsText;         // slot 11
    std::u16string dateText;
    std::vector<std::u16string> attachmentNames;  // in attachment order, empty names included
    std::u16string detailsText;
    // The files written for the item so far, and what its budget left out.
    CItemFileBudget budget;
};
