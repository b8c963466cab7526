// The database file header (file page 0, with an identical shadow copy in file page 1): the
// facts the reader needs before it reads any page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/raw_file.h"

// The largest page size of the format (page sizes run from 2 KiB to it in powers of two): every
// page is read into a buffer of this size; a header that states a larger one is refused.
inline constexpr int64_t kLargestPageSize = 65536;

struct EseDatabaseInfo {
    uint32_t formatVersion = 0;  // 0x620 for every database of this format
    int32_t formatRevision = 0;  // the format's update number
    int64_t pageSize = 0;        // bytes per page
    uint32_t state = 0;          // 1 just created, 2 dirty shutdown, 3 clean shutdown, ...
    uint32_t updateMinor = 0;
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    bool fromShadow = false;  // the primary header was damaged; the shadow copy was read
};

// The first format revision whose tagged values carry a flag byte.
inline constexpr int32_t kFirstRevisionWithTagFlags = 3;

// The format revision at which the record and table layouts change: from it on, a record's
// tagged values may be compressed and a mailbox keeps its folders, items and attachments in
// tables of its own per folder (the newer layout); below it, the older layout.
inline constexpr int32_t kNewerLayoutRevision = 17;
inline constexpr bool HasNewerLayout(int32_t formatRevision) {
    return formatRevision >= kNewerLayoutRevision;
}

// Reads and checks the header of an open file: the signature 0x89ABCDEF at offset 4 and the
// checksum (0x89ABCDEF XOR every 32-bit word from offset 4 to the end of the header page). A
// page size of 0 in the header means 4096. When the checksum does not hold over the stated size,
// page sizes from 2 KiB to 64 KiB are tried, and then the shadow copy. False for anything that is
// not an ESE database or whose header is damaged beyond that.
bool ReadDatabaseHeader(const CRawFile& file, EseDatabaseInfo& info);

// Opens `path` (shared, read-only) and reads its header.
bool GetDatabaseFileInfo(const std::string& path, EseDatabaseInfo& info);
