/*
 * Finds header names by a linear scan, so each name is stored once and keeps its first spelling
 * and position.
 */
#include "NetworkRequest.h"

#include "wire/Record.h"

namespace Bus {

void HeaderMap::Set(const std::string& name, const std::string& value) {
    for (auto& entry : entries_) {
        if (EqualsIgnoreCase(entry.first, name)) {
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

const std::string* HeaderMap::Find(const std::string& name) const {
    for (const auto& entry : entries_)
        if (EqualsIgnoreCase(entry.first, name)) return &entry.second;
    // Null means the name was never set.
    return nullptr;
}

} // namespace Bus
