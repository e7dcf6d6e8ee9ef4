/*
 * Picks the first usable base directory afresh on each call, treating a variable set to an empty
 * string as unset; creates nothing on disk.
 */
#include "host/UserData.h"

#include <cstdlib>

namespace host {

std::filesystem::path UserDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tangle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tangle";
    return std::filesystem::current_path() / "tangle-data";
}

} // namespace host
