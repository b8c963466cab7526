/*
 * Opens a database file for a walk outside the scan. The reader and its page decoder both get the
 * file, its size, and the header's page size and format revision.
 */
#include "store/database_attach.h"

bool AttachDatabaseForWalk(CEdbReader& reader, const std::string& path,
                           const EseDatabaseInfo& info) {
    if (!reader.databaseFile.Open(path, false)) return false;
    reader.fileSize = reader.databaseFile.Size();
    reader.pageSize = info.pageSize;
    reader.formatRevision = info.formatRevision;
    reader.decoder.pageSize = info.pageSize;
    reader.decoder.fileSize = reader.fileSize;
    reader.decoder.databaseFile = &reader.databaseFile;
    reader.decoder.formatRevision = info.formatRevision;
    return true;
}
