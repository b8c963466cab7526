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
    explicit RtfTextFile(int fd) : fd_(fd) {}
    ~RtfTextFile() override = default;

    bool Put(const uint8_t* bytes, size_t length) override {
        if (sawZero_ || failed_) return false;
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
        return !sawZero_ && !failed_;
    }
    // Appends bytes that follow the text (they do not count as text).
    bool Append(const char* bytes) {
        if (sawZero_) return true;  // nothing follows a zero byte
        for (; *bytes != '\0'; ++bytes)
            if (!Add(static_cast<uint8_t>(*bytes))) return false;
        return true;
    }
    bool Close() { return Flush() && !failed_; }
    uint64_t TextLength() const { return textLength_; }

  private:
    bool Add(uint8_t byte) { return AddRun(&byte, 1); }
    bool AddRun(const uint8_t* bytes, size_t length) {
        while (length > 0) {
            if (used_ == sizeof buffer_ && !Flush()) return false;
            const size_t n = std::min(length, sizeof buffer_ - used_);
            std::memcpy(buffer_ + used_, bytes, n);
            used_ += n;
            bytes += n;
            length -= n;
        }
        return true;
    }
    bool Flush() {
        if (!failed_ && !WriteAllBytes(fd_, buffer_, used_)) failed_ = true;
        used_ = 0;
        return !failed_;
    }

    int fd_;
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

std::string CEdbReader::DecompressRtfToFile(const std::string& path) {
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
    RtfTextFile text(out.Get());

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
        CLzfuDecoder lzfu(&text, limit);
        uint8_t chunk[65536];
        for (int64_t position = start; position < size && !lzfu.Ended();) {
            const size_t got = ReadBytesAt(in.Get(), position, chunk, sizeof chunk);
            if (got == 0) break;
            position += static_cast<int64_t>(got);
            lzfu.Feed(chunk, got);
        }
        lzfu.Finish();
        if (lzfu.CutBeforeItsEnd()) decoder.PassOverDamaged(DamageKind::kValue);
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
    if (!written || text.TextLength() == 0) {
        ::unlink(target.c_str());
        return path;
    }
    return target;
}
