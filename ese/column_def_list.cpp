#include "ese/column_def_list.h"

#include <algorithm>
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

void CColumnDefList::SortById() {
    // For each distinct id in ascending order, the first column (in list order) that carries it.
    std::vector<size_t> order;
    std::unordered_set<uint32_t> seen;
    for (size_t i = 0; i < ids.size(); ++i)
        if (seen.insert(ids[i]).second) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ids[a] < ids[b]; });
    CColumnDefList sorted;
    for (size_t i : order) sorted.Add(names[i], types[i], ids[i], sizes[i], defaults[i], fetch[i]);
    *this = std::move(sorted);
}
