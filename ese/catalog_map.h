// Object id, root (FDP) page, name, template-table name and catalog type (a table's or a
// long-value tree's, ese/catalog.h) of every table and long-value tree of the catalog, in the
// order added. Names are compared without the case of ASCII letters; the first match answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCatalogMap {
  public:
    void AddEntry(uint32_t objid, uint32_t rootPage, std::u16string name,
                  std::u16string templateName, uint16_t type);

    uint32_t GetTableObjid(std::u16string_view name) const;
    uint32_t GetTableFdpPage(std::u16string_view name) const;
    std::u16string GetTemplateTableName(std::u16string_view name) const;
    uint32_t GetTreeFdpPage(uint32_t ownerObjid, std::u16string_view name) const;

    int Count() const { return static_cast<int>(names.size()); }

    std::vector<uint32_t> objids;
    std::vector<uint32_t> rootPages;
    std::vector<std::u16string> names;
    std::vector<std::u16string> templateNames;
    std::vector<uint16_t> types;

  private:
    // Two open-addressed indexes of entry positions, so that a lookup does not read the whole
    // list and an entry costs no allocation of its own: the first entry of each name, and the
    // first entry of each object id (with, per entry, the next entry of its object id).
    static constexpr int32_t kNone = -1;
    std::vector<int32_t> nameSlots_;
    std::vector<uint64_t> nameHashes_;  // per entry
    size_t distinctNames_ = 0;
    struct ObjidSlot {
        uint32_t objid = 0;
        int32_t first = kNone;
        int32_t last = kNone;
    };
    std::vector<ObjidSlot> objidSlots_;
    std::vector<int32_t> nextOfObjid_;  // per entry
    size_t distinctObjids_ = 0;

    int FindEntry(std::u16string_view name) const;
    size_t NameSlotOf(std::u16string_view name, uint64_t hash) const;
    size_t ObjidSlotOf(uint32_t objid) const;
    void GrowNameSlots();
    void GrowObjidSlots();
};

// A table entry of the catalog map.
struct CatalogTable {
    std::u16string name;
    std::u16string templateName;
    uint32_t objid = 0;
    uint32_t rootPage = 0;
};

// Every table entry of the catalog map, in catalog order.
std::vector<CatalogTable> ListCatalogTables(const CCatalogMap& catalog);
