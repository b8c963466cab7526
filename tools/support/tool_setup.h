// What the diagnostic tools do before they read a database: its header, and a work folder of
// their own for the run.
#pragma once

#include <string>

#include "ese/database_header.h"

// The header of the database `path` in `info`; false, after "<tool>: <path>: <refusal>" on
// standard error, when the file cannot be read as an ESE database.
bool ReadToolDatabaseHeader(const std::string& tool, const std::string& path,
                            const std::string& refusal, EseDatabaseInfo* info);

// The work folder of this run of `tool`: "<tool>-<process id>/" under the private temporary
// folder; empty when that folder was refused.
std::string ToolWorkFolder(const std::string& tool);
