#include "store/stm_extents.h"

#include "store/edb_reader.h"

int64_t CopyStmRange(const CRawFile& streamingFile, int out, int64_t offset, int64_t length) {
    (void)streamingFile, (void)out, (void)offset, (void)length;
    return 0;
}

std::string CEdbReader::BuildMhtFromStmExtents(const std::string& listPath,
                                               const CRawFile& stmFile) {
    (void)listPath, (void)stmFile;
    return {};
}
