// A sample ESE database design used by the writer's own tests and available to other tests:
// several tables (a multi-level table with long values spanning pages, a template table and a
// table derived from it, a table with default values, a table whose catalog rows are all
// flag-deleted, an empty table) at any page size and revision.
#pragma once

#include <string>

#include "tools/writer/ese_database_design.h"

namespace esewriter {

struct SampleContact {
    int32_t id;
    bool ageNull;
    int16_t age;
    uint8_t level;
    int64_t balance;
    bool nameNull;
    std::string name;
    std::string note;  // tagged; empty = absent
    std::string body;  // long text; empty = absent
    bool deleted;
};

// The rows of table "Contacts" in the sample, in key order.
std::vector<SampleContact> SampleContacts();

EseDatabaseDesign SampleDesign(uint32_t pageSize, uint32_t formatRevision);

}  // namespace esewriter
