#include "ese/database_header.h"

#include <algorithm>
#include <memory>

#include "platform/coding.h"

namespace {

// The fields of the file header the reader takes, all numbers little-endian:
//   offset  size  field
//   0       4     checksum
//   4       4     signature 0x89ABCDEF
//   8       4     format version
//   52      4     database state
//   216     12    version of the system that wrote it: major, minor, build
//   232     4     format revision
//   236     4     page size (0: 4096)
//   644     4     format update (minor)
// A copy of the header of which the file holds fewer than kHeaderBytesNeeded bytes is refused.
constexpr int64_t kChecksumOffset = 0;
constexpr int64_t kSignatureOffset = 4;
constexpr int64_t kFormatVersionOffset = 8;
constexpr int64_t kStateOffset = 52;
constexpr int64_t kSystemVersionOffset = 216;
constexpr int64_t kFormatRevisionOffset = 232;
constexpr int64_t kPageSizeOffset = 236;
constexpr int64_t kUpdateMinorOffset = 644;
constexpr size_t kHeaderBytesNeeded = 672;

constexpr uint32_t kHeaderMagic = 0x89ABCDEF;
constexpr int64_t kSmallestPage = 2048;

bool IsValidPageSize(int64_t size) {
    for (int64_t s = kSmallestPage; s <= kLargestPageSize; s *= 2)
        if (s == size) return true;
    return false;
}

int64_t StatedPageSize(const uint8_t* header) {
    const uint32_t stated = ReadU32(header + kPageSizeOffset);
    return stated == 0 ? 4096 : stated;
}

// The header at `bytes` (at least `pageSize` long) carries the signature and its checksum holds
// over `pageSize` bytes.
bool ChecksumHolds(const uint8_t* bytes, int64_t pageSize) {
    if (ReadU32(bytes + kSignatureOffset) != kHeaderMagic) return false;
    uint32_t sum = kHeaderMagic;
    for (int64_t o = kSignatureOffset; 4 <= pageSize - o; o += 4) sum ^= ReadU32(bytes + o);
    return sum == ReadU32(bytes + kChecksumOffset);
}

void FillInfo(const uint8_t* header, int64_t pageSize, EseDatabaseInfo& info) {
    info.formatVersion = ReadU32(header + kFormatVersionOffset);
    info.state = ReadU32(header + kStateOffset);
    info.osMajor = ReadU32(header + kSystemVersionOffset);
    info.osMinor = ReadU32(header + kSystemVersionOffset + 4);
    info.osBuild = ReadU32(header + kSystemVersionOffset + 8);
    info.formatRevision = static_cast<int32_t>(ReadU32(header + kFormatRevisionOffset));
    info.updateMinor = ReadU32(header + kUpdateMinorOffset);
    info.pageSize = pageSize;
}

// Tries the header copy at file offset `at` with page sizes from the stated one down the list.
bool TryHeaderAt(const CRawFile& file, int64_t fileSize, int64_t at, uint8_t* buffer,
                 EseDatabaseInfo& info) {
    if (at >= fileSize) return false;
    const size_t available =
        static_cast<size_t>(std::min<int64_t>(kLargestPageSize, fileSize - at));
    if (available < kHeaderBytesNeeded) return false;
    const size_t got = file.ReadAt(at, buffer, available);
    if (got < kHeaderBytesNeeded) return false;
    if (ReadU32(buffer + kSignatureOffset) != kHeaderMagic) return false;
    const int64_t stated = StatedPageSize(buffer);
    // The shadow copy starts one page into the file: only the size that puts it there counts.
    if (at != 0 && stated != at) return false;
    if (IsValidPageSize(stated) && static_cast<size_t>(stated) <= got &&
        ChecksumHolds(buffer, stated)) {
        FillInfo(buffer, stated, info);
        return true;
    }
    for (int64_t candidate = kSmallestPage; candidate <= kLargestPageSize; candidate *= 2) {
        if (static_cast<size_t>(candidate) > got) break;
        if (candidate == stated || (at != 0 && candidate != at)) continue;
        // A stated size of 0 is ambiguous in old files: the size whose checksum holds wins.
        if (ReadU32(buffer + kPageSizeOffset) == 0 && ChecksumHolds(buffer, candidate)) {
            FillInfo(buffer, candidate, info);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadDatabaseHeader(const CRawFile& file, EseDatabaseInfo& info) {
    info = EseDatabaseInfo{};
    const int64_t fileSize = file.Size();
    if (fileSize <= 0) return false;
    auto buffer = std::make_unique<uint8_t[]>(kLargestPageSize);
    if (TryHeaderAt(file, fileSize, 0, buffer.get(), info)) return true;
    // A damaged primary header: the shadow copy one page into the file.
    for (int64_t candidate = kSmallestPage; candidate <= kLargestPageSize; candidate *= 2) {
        if (TryHeaderAt(file, fileSize, candidate, buffer.get(), info)) {
            info.fromShadow = true;
            return true;
        }
    }
    info = EseDatabaseInfo{};
    return false;
}

bool GetDatabaseFileInfo(const std::string& path, EseDatabaseInfo& info) {
    CRawFile file;
    if (!file.Open(path, false)) {
        info = EseDatabaseInfo{};
        return false;
    }
    return ReadDatabaseHeader(file, info);
}
