// The builder's descriptions of the sample databases (tools/edbbuild/samples/<name>.json), read
// as edbbuild reads them.
#pragma once

#include <string>

#include "tests/support/file_bytes.h"
#include "tools/writer/exchange_database.h"
#include "tools/writer/json_value.h"

// The path of sample `name` ("exchange2013", ...).
inline std::string SampleJsonPath(const std::string& name) {
    return std::string(VANTOR_SOURCE_DIR) + "/tools/edbbuild/samples/" + name + ".json";
}

// The description of sample `name` in `*description`; false, with `*description` untouched, when
// its file cannot be read. A file that reads but is no description throws, as in edbbuild.
inline bool ReadSampleDescription(const std::string& name,
                                  esewriter::ExchangeDescription* description) {
    const std::string json = ReadFileText(SampleJsonPath(name));
    if (json.empty()) return false;
    *description = esewriter::ExchangeDescriptionFromJson(esewriter::JsonValue::Parse(json));
    return true;
}
