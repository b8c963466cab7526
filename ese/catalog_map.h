// Object id, root (FDP) page, name, template-table name and catalog type (1 table, 4 long-value
// tree) of every table and long-value tree of the catalog, in the order added. Names are compared
// upper-cased; the first match answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CCatalogMap {
  public:
    void AddEntry(uint32_t objid, uint32_t rootPage, const std::u16string& name,
                  const std::u16string& templateName, uint16_t type);

    uint32_t GetTableObjid(std::u16string_view name) const;
    uint32_t GetTableFdpPage(std::u16string_view name) const;
    std::u16string GetTemplateTableName(std::u16string_view name) const;
    uint32_t GetTreeFdpPage(uint32_t ownerObjid, std::u16string_view name) const;

    int Count() const { return static_cast<int>(names.size()); }

    std::vector<uint32_t> objids;
    std::vector<uint32_t> rootPages;
    std::vector<std::u16string> names;
    std::vector<std::u16string> templateNames;
    std::vector<std::u16string> upperNames;  // names upper-cased once, for the lookups
    std::vector<uint16_t> types;

  private:
    // The first entry of each upper-cased name, so that a lookup by name does not read the
    // whole list.
    std::unordered_map<std::u16string, int> firstByUpperName_;

    int FindEntry(std::u16string_view name) const;
};
