/*
 * Entries are appended to the public parallel vectors, and two open-addressed tables of entry
 * positions index them. The name table holds the first entry of each name. The object-id table
 * holds the first and last entry of each object id, and nextOfObjid_ links every later entry of
 * that id in the order added. Both tables start at 64 slots and double before they are more than
 * half full, so their sizes stay powers of two and a probe always reaches an empty slot. Lookups
 * that find nothing answer 0 or an empty string.
 */
#include "ese/catalog_map.h"

#include <algorithm>

#include "ese/catalog.h"

namespace {

// Only a to z change, so u'q' becomes u'Q' while any code unit outside ASCII is left as it is.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// FNV-1a over the code units with ASCII letters upper-cased, mixed at the end.
uint64_t NameHash(std::u16string_view name) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (const char16_t c : name) h = (h ^ UpperAscii(c)) * 0x100000001B3ULL;
    // The final shift folds high bits into the low bits, which alone choose the first slot (hash &
    // mask).
    return h ^ (h >> 29);
}

// "msysobjects" matches "MSysObjects"; names of different lengths never match.
bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return UpperAscii(x) == UpperAscii(y); });
}

uint64_t ObjidHash(uint32_t objid) {
    return (uint64_t{objid} * 0x9E3779B97F4A7C15ULL) >> 17;
}

}  // namespace

void CCatalogMap::AddEntry(uint32_t objid, uint32_t rootPage, std::u16string name,
                           std::u16string templateName, uint16_t type) {
    // The entry's index in every parallel vector; it is signed because a slot uses kNone (-1) for
    // empty.
    const auto entry = static_cast<int32_t>(names.size());
    objids.push_back(objid);
    rootPages.push_back(rootPage);
    nameHashes_.push_back(NameHash(name));
    names.push_back(std::move(name));
    templateNames.push_back(std::move(templateName));
    types.push_back(type);

    // Slots are kept at most half full.
    if (2 * (distinctNames_ + 1) > nameSlots_.size()) GrowNameSlots();
    // The table grows before this reference is taken, since growing replaces the vector the
    // reference would point into.
    int32_t& nameSlot = nameSlots_[NameSlotOf(names.back(), nameHashes_.back())];
    // An occupied slot keeps the earlier entry of the name, so a later duplicate is never found by
    // name.
    if (nameSlot == kNone) {
        nameSlot = entry;
        ++distinctNames_;
    }

    if (2 * (distinctObjids_ + 1) > objidSlots_.size()) GrowObjidSlots();
    // One link per entry keeps nextOfObjid_ indexed like the other vectors.
    nextOfObjid_.push_back(kNone);
    ObjidSlot& objidSlot = objidSlots_[ObjidSlotOf(objid)];
    if (objidSlot.first == kNone) {
        objidSlot = {objid, entry, entry};
        ++distinctObjids_;
    } else {
        // Links at the tail, so a walk from first visits the entries of the id in the order added.
        nextOfObjid_[static_cast<size_t>(objidSlot.last)] = entry;
        objidSlot.last = entry;
    }
}

size_t CCatalogMap::NameSlotOf(std::u16string_view name, uint64_t hash) const {
    // The slot holding the name's first entry, else the empty slot where it belongs.
    const size_t mask = nameSlots_.size() - 1;
    // Linear probing ends because at least half the slots are empty.
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int32_t entry = nameSlots_[at];
        if (entry == kNone) return at;
        const auto e = static_cast<size_t>(entry);
        // The stored hashes are compared first, so most collisions cost no string comparison.
        if (nameHashes_[e] == hash && SameName(names[e], name)) return at;
    }
}

size_t CCatalogMap::ObjidSlotOf(uint32_t objid) const {
    const size_t mask = objidSlots_.size() - 1;
    for (size_t at = ObjidHash(objid) & mask;; at = (at + 1) & mask) {
        const ObjidSlot& slot = objidSlots_[at];
        // An empty slot is known by first == kNone and not by its objid, so object id 0 is a
        // usable key.
        if (slot.first == kNone || slot.objid == objid) return at;
    }
}

void CCatalogMap::GrowNameSlots() {
    const std::vector<int32_t> old = std::move(nameSlots_);
    nameSlots_.assign(std::max<size_t>(64, 2 * old.size()), kNone);
    for (const int32_t entry : old) {
        if (entry == kNone) continue;
        const auto e = static_cast<size_t>(entry);
        // Each name in the old table is distinct, so NameSlotOf lands on an empty slot, and the
        // stored hash saves rehashing the name.
        nameSlots_[NameSlotOf(names[e], nameHashes_[e])] = entry;
    }
}

void CCatalogMap::GrowObjidSlots() {
    const std::vector<ObjidSlot> old = std::move(objidSlots_);
    objidSlots_.assign(std::max<size_t>(64, 2 * old.size()), ObjidSlot{});
    for (const ObjidSlot& slot : old)
        if (slot.first != kNone) objidSlots_[ObjidSlotOf(slot.objid)] = slot;
}

// Answers -1 both for an empty map and for an unknown name, because kNone is -1.
int CCatalogMap::FindEntry(std::u16string_view name) const {
    if (nameSlots_.empty()) return -1;
    return nameSlots_[NameSlotOf(name, NameHash(name))];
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

// Walks only the entries of ownerObjid, tables and long-value trees alike, and answers the root
// page of the first one whose name matches.
uint32_t CCatalogMap::GetTreeFdpPage(uint32_t ownerObjid, std::u16string_view name) const {
    if (objidSlots_.empty()) return 0;
    for (int32_t entry = objidSlots_[ObjidSlotOf(ownerObjid)].first; entry != kNone;
         entry = nextOfObjid_[static_cast<size_t>(entry)]) {
        const auto e = static_cast<size_t>(entry);
        if (SameName(names[e], name)) return rootPages[e];
    }
    return 0;
}

std::vector<CatalogTable> ListCatalogTables(const CCatalogMap& catalog) {
    std::vector<CatalogTable> tables;
    for (size_t i = 0; i < catalog.types.size(); ++i) {
        // Long-value tree entries are skipped.
        if (catalog.types[i] != kCatalogTypeTable) continue;
        tables.push_back(
            {catalog.names[i], catalog.templateNames[i], catalog.objids[i], catalog.rootPages[i]});
    }
    return tables;
}
