// A large written database for the walk benchmark: a mailbox-like set of tables (messages,
// recipients, attachments, a small event log) with fixed, variable, tagged and long columns, made
// with the test writer at 32 KiB pages.
#pragma once

#include <cstdint>
#include <string>

#include "tools/writer/ese_database_design.h"

// The description of a database with `messages` rows in its largest table (the other tables
// scale with it).
esewriter::EseDatabaseDesign LargeDatabaseDesign(uint32_t messages);

// Writes a database of at least `minimumBytes` to `path` (through a temporary file renamed into
// place), sizing it from a small probe database first. False on failure, with a message on stderr.
bool WriteLargeDatabase(const std::string& path, uint64_t minimumBytes);
