/*
 * Keeps a table's column definitions in six parallel lists that Add, Reserve and Clear always
 * change together, so index i names one column in every list. SortById rebuilds the lists into a
 * fresh copy in ascending id order, dropping later columns that repeat an id and origin, then
 * moves the copy over this one.
 */
#include "ese/column_def_list.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

void CColumnDefList::Add(const std::u16string& name, uint32_t type, uint32_t id, int16_t size,
                         CColumnValue defaultValue, uint8_t fetchFlag) {
    names.push_back(name);
    types.push_back(type);
    ids.push_back(id);
    sizes.push_back(size);
    defaults.push_back(std::move(defaultValue));
    fetch.push_back(fetchFlag);
}

void CColumnDefList::Reserve(size_t count) {
    names.reserve(count);
    types.reserve(count);
    ids.reserve(count);
    sizes.reserve(count);
    defaults.reserve(count);
    fetch.reserve(count);
}

void CColumnDefList::Clear() {
    names.clear();
    types.clear();
    ids.clear();
    sizes.clear();
    defaults.clear();
    fetch.clear();
}

void CColumnDefList::SortById(const CColumnDefList* ownColumns) {
    // The name of the first own column of each id.
    std::unordered_map<uint32_t, const std::u16string*> ownNames;
    if (ownColumns != nullptr)
        for (size_t i = 0; i < ownColumns->ids.size() && i < ownColumns->names.size(); ++i)
            ownNames.emplace(ownColumns->ids[i], &ownColumns->names[i]);
    auto isOwn = [&](size_t i) {
        const auto found = ownNames.find(ids[i]);
        return found != ownNames.end() && *found->second == names[i];
    };
    // For each distinct id and origin in ascending id order, the first column (in list order)
    // that carries it.
    std::vector<size_t> order;
    std::unordered_set<uint64_t> seen;
    for (size_t i = 0; i < ids.size(); ++i)
        if (seen.insert(uint64_t{ids[i]} << 1 | (isOwn(i) ? 1U : 0U)).second) order.push_back(i);
    // A stable sort keeps list order among equal ids, so a template column stays ahead of an own
    // column of its id when it came first.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ids[a] < ids[b]; });
    CColumnDefList sorted;
    sorted.Reserve(order.size());
    for (size_t i : order) sorted.Add(names[i], types[i], ids[i], sizes[i], defaults[i], fetch[i]);
    *this = std::move(sorted);
}
