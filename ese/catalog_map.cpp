#include "ese/catalog_map.h"

#include "platform/text_codec.h"

void CCatalogMap::AddEntry(uint32_t objid, uint32_t rootPage, const std::u16string& name,
                           const std::u16string& templateName, uint16_t type) {
    objids.push_back(objid);
    rootPages.push_back(rootPage);
    names.push_back(name);
    templateNames.push_back(templateName);
    upperNames.push_back(ToUpperAscii(name));
    types.push_back(type);
    firstByUpperName_.emplace(upperNames.back(), static_cast<int>(upperNames.size() - 1));
}

int CCatalogMap::FindEntry(std::u16string_view name) const {
    const auto found = firstByUpperName_.find(ToUpperAscii(name));
    return found == firstByUpperName_.end() ? -1 : found->second;
}

uint32_t CCatalogMap::GetTableObjid(std::u16string_view name) const {
    const int i = FindEntry(name);
    return i < 0 ? 0 : objids[static_cast<size_t>(i)];
}

uint32_t CCatalogMap::GetTableFdpPage(std::u16string_view name) const {
    const int i = FindEntry(name);
    return i < 0 ? 0 : rootPages[static_cast<size_t>(i)];
}

std::u16string CCatalogMap::GetTemplateTableName(std::u16string_view name) const {
    const int i = FindEntry(name);
    return i < 0 ? std::u16string() : templateNames[static_cast<size_t>(i)];
}

uint32_t CCatalogMap::GetTreeFdpPage(uint32_t ownerObjid, std::u16string_view name) const {
    const std::u16string wanted = ToUpperAscii(name);
    for (size_t i = 0; i < upperNames.size(); ++i)
        if (objids[i] == ownerObjid && upperNames[i] == wanted) return rootPages[i];
    return 0;
}
