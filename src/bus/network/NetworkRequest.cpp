#include "NetworkRequest.h"

#include <strings.h>

namespace Bus {

void HeaderMap::Set(const std::string& name, const std::string& value) {
    for (auto& entry : entries_) {
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) {
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

const std::string* HeaderMap::Find(const std::string& name) const {
    for (const auto& entry : entries_)
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return &entry.second;
    return nullptr;
}

} // namespace Bus
