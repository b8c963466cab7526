#include "store/stm_extents.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/coding.h"
#include "platform/descriptor_io.h"
#include "platform/disk_folders.h"
#include "platform/guid_name.h"
#include "store/edb_reader.h"

namespace {

// Extents read from the list at a time.
constexpr int64_t kExtentsPerRead = 2048;

}  // namespace

CStmRangeCopier::CStmRangeCopier(const CRawFile& streamingFile, int out,
                                 CancelCheckProc cancelCheck, void* cancelContext)
    : streamingFile_(streamingFile),
      out_(out),
      cancelCheck_(cancelCheck),
      cancelContext_(cancelContext),
      streamingFileSize_(streamingFile.Size()),
      buffer_(new uint8_t[kStmCopyChunk]) {}

bool CStmRangeCopier::StopRequested() {
    if (!stopped_ && cancelCheck_ != nullptr && cancelCheck_(cancelContext_)) stopped_ = true;
    return stopped_;
}

bool CStmRangeCopier::WriteBuffer() {
    if (filled_ > 0 && !WriteAllBytes(out_, buffer_.get(), filled_)) failed_ = true;
    filled_ = 0;
    return !failed_;
}

int64_t CStmRangeCopier::CopyStmRange(int64_t offset, int64_t length) {
    if (failed_) return -1;
    if (stopped_ || length <= 0 || offset < 0) return 0;
    const int64_t size = streamingFileSize_;
    if (size < 0 || offset > size || length > size - offset) return 0;
    int64_t appended = 0;
    while (appended < length) {
        if (filled_ == static_cast<size_t>(kStmCopyChunk)) {
            if (!WriteBuffer()) return -1;
            if (StopRequested()) break;
        }
        const size_t want = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(kStmCopyChunk - filled_), length - appended));
        const size_t got = streamingFile_.ReadAt(offset + appended, buffer_.get() + filled_, want);
        if (got == 0) break;  // the file ended early: only what was read is appended
        filled_ += got;
        appended += static_cast<int64_t>(got);
    }
    return appended;
}

bool CStmRangeCopier::Finish() {
    return WriteBuffer();
}

std::string CEdbReader::BuildMhtFromStmExtents(const std::string& listPath, const CRawFile& stmFile,
                                               uint64_t most, bool* cut) {
    if (cut != nullptr) *cut = false;
    if (!stmFile.IsOpen() || most == 0) return {};
    const int64_t stmSize = stmFile.Size();
    FileDescriptor list(::open(listPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (list.Get() < 0) return {};
    const int64_t listSize = RegularFileSize(list.Get());
    if (listSize < 0) return {};
    if (listSize < kExtentEntrySize) {
        decoder.PassOverDamaged(DamageKind::kValue);
        return {};
    }
    uint8_t header[kExtentEntrySize];
    if (!ReadAllBytesAt(list.Get(), 0, header, sizeof header)) return {};
    const int64_t total = static_cast<int64_t>(ReadU64(header));
    const int64_t count = static_cast<int64_t>(ReadU64(header + 8));
    // Positive, the two together below the streaming file's size, and exactly the extents the
    // list holds after its header; each compared with what is left, so that nothing overflows.
    if (total <= 0 || count <= 0 || total >= stmSize || count >= stmSize - total ||
        listSize % kExtentEntrySize != 0 || count != listSize / kExtentEntrySize - 1) {
        decoder.PassOverDamaged(DamageKind::kValue);
        return {};
    }

    const std::string output = decoder.GetWorkFolder() + MakeGuidName() + ".mht";
    FileDescriptor out(CreateNewFile(output));
    if (out.Get() < 0) return {};
    auto fail = [&output]() {
        ::unlink(output.c_str());
        return std::string();
    };

    // `total` counts down by each extent's length, copied or skipped; the last extent it reaches
    // is copied only up to what is left of it. The user may stop the copy before each batch of
    // the list and each buffer written; a stopped copy leaves no file.
    CStmRangeCopier copier(stmFile, out.Get(), cancelCheck, cancelContext);
    // The copy ends at `most` bytes.
    int64_t left = total;
    if (static_cast<uint64_t>(total) > most) {
        left = static_cast<int64_t>(most);
        if (cut != nullptr) *cut = true;
    }
    auto entries = std::make_unique<uint8_t[]>(kExtentsPerRead * kExtentEntrySize);
    for (int64_t first = 0; first < count && left > 0; first += kExtentsPerRead) {
        if (copier.StopRequested()) return fail();
        const int64_t batch = std::min(kExtentsPerRead, count - first);
        if (!ReadAllBytesAt(list.Get(), (first + 1) * kExtentEntrySize, entries.get(),
                            static_cast<size_t>(batch * kExtentEntrySize)))
            return fail();
        for (int64_t i = 0; i < batch && left > 0; ++i) {
            const uint8_t* entry = entries.get() + i * kExtentEntrySize;
            const int64_t length = static_cast<int64_t>(ReadU64(entry));
            const int64_t offset = static_cast<int64_t>(ReadU64(entry + 8));
            if (length <= 0 || offset < 0) {
                // No range: nothing to copy or count. A negative number is damage.
                if (length < 0 || offset < 0) decoder.PassOverDamaged(DamageKind::kValue);
                continue;
            }
            const int64_t take = std::min(left, length);
            const int64_t copied = copier.CopyStmRange(offset, take);
            if (copied < 0 || copier.Stopped()) return fail();
            // A range the streaming file does not hold (whole) is passed over.
            if (copied < take) decoder.PassOverDamaged(DamageKind::kValue);
            left -= take;
        }
    }
    if (!copier.Finish() || !out.Close()) return fail();
    return output;
}
