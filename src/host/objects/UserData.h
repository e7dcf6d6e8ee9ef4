// The user's own files: where they live ($XDG_DATA_HOME/tangle, else ~/.local/share/tangle,
// else ./tangle-data when there is no home) and how an engine is given its durable
// preference store and secure-storage key from there.
#pragma once

#include <filesystem>
#include <string>

#include "host/engine/EngineFwd.h"

namespace host {

std::filesystem::path UserDataDirectory();

// Gives the engine the preference store and the secure-storage key in `dir`. A damaged
// preference file is moved aside and a fresh one made (the store's DamageNotice says so).
// When either cannot be opened the engine keeps its in-memory stand-in for it, the reason is
// logged as an error and returned in *error, and the file on disk is left as it was. True when
// both opened.
bool UseUserStorage(Engine& engine, const std::filesystem::path& dir = UserDataDirectory(),
                    std::string* error = nullptr);

} // namespace host
