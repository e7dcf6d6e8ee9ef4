// Names of console operators: 1 to 64 letters, digits and - _ . @, so a name shows the same in
// the console, the audit trail and a terminal.
#pragma once

#include <algorithm>
#include <string>

namespace tangle::server {

inline std::string OperatorNameProblem(const std::string& name) {
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '@';
    };
    if (name.empty() || name.size() > 64) return "must have 1 to 64 characters";
    if (!std::all_of(name.begin(), name.end(), allowed)) {
        return "may hold only letters, digits and - _ . @";
    }
    return "";
}

} // namespace tangle::server
