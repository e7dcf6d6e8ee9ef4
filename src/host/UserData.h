// Where the program keeps the user's own files (preferences, the secure-storage key):
// $XDG_DATA_HOME/tangle, else ~/.local/share/tangle, else ./tangle-data when there is no home.
#pragma once

#include <filesystem>

namespace host {

std::filesystem::path UserDataDirectory();

} // namespace host
