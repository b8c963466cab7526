// The database the written-database cases describe: a deep table with every storage form, a
// template table and a table derived from it.
#pragma once

#include <string>

#include "tools/writer/ese_database_design.h"

namespace writtendb {

constexpr int kRows = 300;

esewriter::Bytes B(const std::string& s);
esewriter::Bytes Le(uint64_t v, int n);
std::string Str(const esewriter::Bytes& b);
std::string LongText(int i);
std::string CompressibleText(int i);
esewriter::EseDatabaseDesign Design(uint32_t pageSize, uint32_t revision);

}  // namespace writtendb
