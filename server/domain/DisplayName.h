// The rule for a player's display name: what other players and the operator see, so it is
// short, valid UTF-8 and free of controls and of marks that reorder the text around it.
#pragma once

#include <optional>
#include <string>

namespace tangle::server {

inline constexpr size_t MaxDisplayNameCharacters = 64;

// Why `name` cannot be a display name, or nullopt when it can (an empty name can).
std::optional<std::string> DisplayNameProblem(const std::string& name);

} // namespace tangle::server
