// Opening a database for walks outside the scan (diagnostics, tests, benchmarks).
#pragma once

#include <string>

#include "ese/database_header.h"
#include "store/edb_reader.h"

// Opens `path` read-only without the exclusive lock and gives the reader and its page decoder the
// file, its size, and the page size and format revision of `info`. False when the file cannot be
// opened.
bool AttachDatabaseForWalk(CEdbReader& reader, const std::string& path,
                           const EseDatabaseInfo& info);
