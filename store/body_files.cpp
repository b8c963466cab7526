#include "store/body_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ese/column_compression.h"
#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "platform/guid_name.h"
#include "store/edb_reader.h"
#include "store/long_value_ref.h"
#include "store/lzfu.h"

bool ContainsLzfuMagic(const uint8_t* data, size_t length) {
    if (data == nullptr || length < 5) return false;
    // Positions 0 .. length - 5.
    for (size_t p = 0; p + 4 < length; ++p)
        if (std::memcmp(data + p, "LZFu", 4) == 0) return true;
    return false;
}

std::string CEdbReader::SaveColumnToTempFile(const CColumnValue* value, const std::string& text,
                                             bool attachment, std::u16string_view ownerTable) {
    const std::string path = attachment ? text : decoder.GetWorkFolder() + MakeGuidName() + text;
    return WriteColumnValueToFile(value, path, attachment, ownerTable) ? path : std::string();
}

std::string CEdbReader::WriteBodyFile(const CColumnValue* value, const std::string& extension,
                                      const std::u16string& what, CItemFileBudget* budget) {
    if (value == nullptr || budget == nullptr || value->Empty()) return {};
    const std::string path = decoder.GetWorkFolder() + MakeGuidName() + extension;
    // A body the budget cut or left out: named in the note (with what was left out when its size
    // is known), and passed over as a damaged value.
    const auto leftOut = [&](int64_t size, uint64_t written) {
        decoder.PassOverDamaged(DamageKind::kValue);
        if (written == 0) {
            budget->AddLeftOut(u"the " + what +
                               (size > 0 ? u" (" + ByteCountText(static_cast<uint64_t>(size)) + u")"
                                         : std::u16string()));
        } else if (size > 0 && static_cast<uint64_t>(size) > written) {
            budget->AddLeftOut(ByteCountText(static_cast<uint64_t>(size) - written) + u" of the " +
                               what);
        } else {
            budget->AddLeftOut(u"part of the " + what);
        }
    };

    uint32_t id = 0;
    if (!IsLongValueReference(*value, formatRevision)) {
        // A value kept in the row: its length is known.
        const uint64_t length = value->Length();
        const uint64_t take = std::min(length, budget->Left());
        if (take == 0) {
            leftOut(static_cast<int64_t>(length), 0);
            return {};
        }
        FileDescriptor out(CreateNewFile(path));
        if (out.Get() < 0) return {};
        if (!WriteAllBytes(out.Get(), value->Data(), static_cast<size_t>(take))) {
            ::unlink(path.c_str());
            return {};
        }
        budget->Count(take);
        if (take < length) leftOut(static_cast<int64_t>(length), take);
        return path;
    }
    if (!HoldsLongValueReference(*value, formatRevision, &id)) return {};
    // The body table's long values (the older layout's "Msg", the newer one's folder body table).
    const uint32_t root = LongValueRootOfRowSet(u"Msg");
    if (root == 0) return {};

    // A value written for an earlier slot: a link to its file, under this slot's extension.
    if (const CItemFileBudget::ValueFile* known = budget->FileOf(root, id)) {
        if (known->path.empty()) return {};
        if (::link(known->path.c_str(), path.c_str()) != 0) {
            decoder.PassOverDamaged(DamageKind::kValue);
            return {};
        }
        if (!known->whole) budget->AddLeftOut(u"part of the " + what);
        return path;
    }

    const int64_t declared = LongValueDeclaredSize(root, id);
    const uint64_t left = budget->Left();
    if (left == 0) {
        leftOut(declared, 0);
        budget->Remember(root, id, {});
        return {};
    }
    const int fd = CreateNewFile(path);
    std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (out == nullptr) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        return {};
    }
    // One byte past what is left tells a value the budget cuts.
    StreamLongValue(root, id, out,
                    static_cast<int64_t>(std::min<uint64_t>(left + 1, kLongValueMost)));
    const long end = std::ftell(out);
    uint64_t written = end > 0 ? static_cast<uint64_t>(end) : 0;
    bool ok = std::fflush(out) == 0 && std::ferror(out) == 0;
    const bool cut = written > left;
    if (cut) {
        written = left;
        ok = ::ftruncate(::fileno(out), static_cast<off_t>(left)) == 0 && ok;
    }
    ok = std::fclose(out) == 0 && ok;
    if (!ok || written == 0) {
        ::unlink(path.c_str());
        budget->Remember(root, id, {});
        return {};
    }
    budget->Count(written);
    budget->Remember(root, id, {path, !cut});
    if (cut) leftOut(declared, written);
    return path;
}

namespace {

// Whether the file holds at least one byte.
bool FileHasData(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

bool CEdbReader::WriteColumnValueToFile(const CColumnValue* value, const std::string& path,
                                        bool attachment, std::u16string_view ownerTable) {
    if (value == nullptr || path.empty()) return false;
    if (!IsLongValueReference(*value, formatRevision)) {
        if (value->Empty()) return false;
        FileDescriptor out(CreateNewFile(path));
        if (out.Get() < 0) return false;
        if (WriteAllBytes(out.Get(), value->Data(), static_cast<size_t>(value->Length())))
            return true;
        ::unlink(path.c_str());
        return false;
    }

    // The value is the id of a long value (4 little-endian bytes; fewer are widened).
    const uint32_t id = ColumnFirstDword(value);
    if (id == 0) return false;
    std::vector<std::u16string> owners;
    if (!ownerTable.empty()) {
        owners.emplace_back(ownerTable);
    } else if (HasNewerLayout(formatRevision)) {
        owners.push_back(SelectedBodyTable());
    } else if (attachment) {
        owners = {u"1-23", u"1-24", u"1-A", u"1-25", u"1-26"};
    } else {
        owners = {u"Msg"};
    }
    // The file is made here, new; the long-value walk then fills it.
    {
        FileDescriptor out(CreateNewFile(path));
        if (out.Get() < 0) return false;
    }
    const int64_t searchKey = static_cast<int64_t>(uint64_t{id} << 32);
    for (const std::u16string& owner : owners) {
        const uint32_t objid = catalog.GetTableObjid(owner);
        const uint32_t root = objid ? catalog.GetTreeFdpPage(objid, u"LV") : 0;
        if (root == 0) continue;
        VisitedPages visited;
        // No rows are decoded in a long-value tree: no table descriptor is needed.
        WalkPageTree(root, visited, nullptr, searchKey, path, nullptr);
        if (FileHasData(path)) return true;
    }
    ::unlink(path.c_str());
    return false;
}

namespace {

// The RTF text file: the decoded bytes up to the first zero byte, each line feed not already
// preceded by a carriage return stored as CR LF.
class RtfTextFile : public ILzfuSink {
  public:
    // At most `most` bytes go into the file; the text stops where the next would pass it.
    RtfTextFile(int fd, uint64_t most) : fd_(fd), most_(most) {}
    ~RtfTextFile() override = default;

    bool Put(const uint8_t* bytes, size_t length) override {
        if (sawZero_ || failed_ || full_) return false;
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
        if (zero != nullptr) {
            length = static_cast<size_t>(zero - bytes);
            sawZero_ = true;
        }
        // Runs up to each line feed are copied whole.
        size_t done = 0;
        while (done < length) {
            const uint8_t* feed =
                static_cast<const uint8_t*>(std::memchr(bytes + done, '\n', length - done));
            const size_t run = feed ? static_cast<size_t>(feed - bytes) - done : length - done;
            if (run > 0) {
                if (!AddRun(bytes + done, run)) return false;
                previous_ = bytes[done + run - 1];
                done += run;
            }
            if (feed != nullptr) {
                if (previous_ != '\r' && !AddRun(reinterpret_cast<const uint8_t*>("\r"), 1))
                    return false;
                if (!AddRun(feed, 1)) return false;
                previous_ = '\n';
                ++done;
            }
        }
        textLength_ += length;
        return !sawZero_ && !failed_ && !full_;
    }
    // Appends bytes that follow the text (they do not count as text).
    bool Append(const char* bytes) {
        if (sawZero_) return true;  // nothing follows a zero byte
        appending_ = true;
        for (; *bytes != '\0'; ++bytes)
            if (!Add(static_cast<uint8_t>(*bytes))) return false;
        return true;
    }
    bool Close() { return Flush() && !failed_; }
    uint64_t TextLength() const { return textLength_; }
    // Whether the bound on the file's bytes stopped the text.
    bool Full() const { return full_; }
    // Keeps `bytes` of the bound for bytes appended after the text.
    void Reserve(uint64_t bytes) { reserved_ = bytes; }

  private:
    bool Add(uint8_t byte) { return AddRun(&byte, 1); }
    bool AddRun(const uint8_t* bytes, size_t length) {
        const uint64_t bound = appending_ ? most_ : most_ - std::min(most_, reserved_);
        const uint64_t room = bound - std::min(bound, added_);
        bool fits = true;
        if (length > room) {
            length = static_cast<size_t>(room);
            full_ = true;
            fits = false;
        }
        added_ += length;
        while (length > 0) {
            if (used_ == sizeof buffer_ && !Flush()) return false;
            const size_t n = std::min(length, sizeof buffer_ - used_);
            std::memcpy(buffer_ + used_, bytes, n);
            used_ += n;
            bytes += n;
            length -= n;
        }
        return fits;
    }
    bool Flush() {
        if (!failed_ && !WriteAllBytes(fd_, buffer_, used_)) failed_ = true;
        used_ = 0;
        return !failed_;
    }

    int fd_;
    uint64_t most_;
    uint64_t added_ = 0;     // bytes given to the file so far
    uint64_t reserved_ = 0;  // of `most_`, for the bytes appended after the text
    bool appending_ = false;
    bool full_ = false;
    uint8_t buffer_[65536];
    size_t used_ = 0;
    uint8_t previous_ = 0;
    uint64_t textLength_ = 0;
    bool sawZero_ = false;
    bool failed_ = false;
};

// Whether "LZFu" occurs in the file at a position p with p + 4 < its size, read piece by piece.
bool FileContainsLzfuMagic(int fd, int64_t size) {
    constexpr size_t kPiece = 65536;
    uint8_t buffer[kPiece + 3];
    size_t kept = 0;       // bytes carried over from the previous piece
    int64_t windowAt = 0;  // file position of buffer[0]
    while (static_cast<int64_t>(kept) < size - windowAt) {
        const size_t got =
            ReadBytesAt(fd, windowAt + static_cast<int64_t>(kept), buffer + kept, kPiece);
        if (got == 0) return false;
        const size_t available = kept + got;
        const void* hit = ::memmem(buffer, available, "LZFu", 4);
        while (hit != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buffer);
            if (4 < size - windowAt - static_cast<int64_t>(at)) return true;
            hit = ::memmem(buffer + at + 1, available - at - 1, "LZFu", 4);
        }
        kept = std::min<size_t>(available, 3);
        std::memmove(buffer, buffer + available - kept, kept);
        windowAt += static_cast<int64_t>(available - kept);
    }
    return false;
}

}  // namespace

std::string CEdbReader::DecompressRtfToFile(const std::string& path, uint64_t most, bool* cut) {
    if (cut != nullptr) *cut = false;
    if (path.empty()) return path;
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return path;
    const int64_t size = RegularFileSize(in.Get());
    if (size <= 0) return path;

    uint8_t header[kRtfHeaderSize] = {};
    RtfHeader fields;
    const bool hasHeader = size >= static_cast<int64_t>(kRtfHeaderSize) &&
                           ReadAllBytesAt(in.Get(), 0, header, kRtfHeaderSize) &&
                           ReadRtfHeader(header, kRtfHeaderSize, &fields);
    // The compression type decides; a value without one that holds "LZFu" anywhere is decoded
    // all the same, without trusting its header; any other value is taken as it stands.
    enum class Form { kLzfu, kMela, kPlain } form = Form::kPlain;
    const bool typed = hasHeader && (fields.compressionType == kRtfTypeLzfu ||
                                     fields.compressionType == kRtfTypeMela);
    if (typed) {
        form = fields.compressionType == kRtfTypeLzfu ? Form::kLzfu : Form::kMela;
    } else if (FileContainsLzfuMagic(in.Get(), size)) {
        form = Form::kLzfu;
    }

    const std::string target = decoder.GetWorkFolder() + "rrrtf.rtf";
    ::unlink(target.c_str());
    FileDescriptor out(CreateNewFile(target));
    if (out.Get() < 0) return path;
    RtfTextFile text(out.Get(), most);

    // What is read of the value, and how much text it may give. The header's raw size bounds
    // nothing: in a damaged header it may be 0 or far too small, and the stream's own end
    // reference (or its end) ends the text.
    int64_t start = 0;
    uint64_t limit = static_cast<uint64_t>(size);
    if (form != Form::kPlain) {
        start = static_cast<int64_t>(kRtfHeaderSize);
        const uint64_t stream = static_cast<uint64_t>(size - start);
        limit = form == Form::kLzfu ? stream * kLzfuExpansionMost : stream;
    }
    limit = std::min<uint64_t>(limit, kRtfTextMost);

    bool written = true;
    if (form == Form::kLzfu) {
        text.Reserve(2);  // the closing "}}"
        CLzfuDecoder lzfu(&text, limit);
        uint8_t chunk[65536];
        for (int64_t position = start; position < size && !lzfu.Ended();) {
            const size_t got = ReadBytesAt(in.Get(), position, chunk, sizeof chunk);
            if (got == 0) break;
            position += static_cast<int64_t>(got);
            lzfu.Feed(chunk, got);
        }
        lzfu.Finish();
        if (lzfu.CutBeforeItsEnd() && !text.Full()) decoder.PassOverDamaged(DamageKind::kValue);
        written = text.Append("}}");
    } else {
        uint8_t chunk[65536];
        uint64_t left = limit;
        for (int64_t position = start; left > 0;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, sizeof chunk));
            const size_t got = ReadBytesAt(in.Get(), position, chunk, want);
            if (got == 0) break;
            position += static_cast<int64_t>(got);
            left -= got;
            if (!text.Put(chunk, got)) break;
        }
    }
    written = text.Close() && written;
    if (!written || (text.TextLength() == 0 && !text.Full())) {
        ::unlink(target.c_str());
        return path;
    }
    if (cut != nullptr) *cut = text.Full();
    return target;
}
