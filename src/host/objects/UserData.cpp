/*
 * Picks the folder for the user's files, then opens two stores in it, moving each into the engine
 * only once it has opened. The steps fail independently, and their gathered messages also decide
 * the result.
 */
#include "host/objects/UserData.h"

#include <cstdlib>

#include "base/PrivateFolder.h"
#include "host/Log.h"
#include "host/store/Prefs.h"
#include "host/store/SecureStorage.h"

namespace host {

std::filesystem::path UserDataDirectory() {
    // A relative value is passed over: with "data" the search goes on to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "tangle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tangle";
    return std::filesystem::current_path() / "tangle-data";
}

bool UseUserStorage(Engine& engine, const std::filesystem::path& dir, std::string* error) {
    std::string problems;
    auto note = [&](const std::string& message) {
        Log::Error(message + "; this run keeps it in memory only");
        problems += (problems.empty() ? "" : "\n") + message;
    };
    std::string message;
    // A failure here does not return: both opens are still tried, but its message alone makes the
    // result false.
    if (!base::CreatePrivateFolders(dir, &message)) note(message);
    message.clear();
    if (auto store = PreferenceStore::OpenFile(dir / PreferenceStore::FileName, &message,
                                               PreferenceStore::IfDamaged::MoveAside))
        PlayerPrefs::Use(engine, std::move(store));
    else
        note(message);
    // Keeps text from the preference step out of this step's report.
    message.clear();
    if (auto storage = SecureStorage::OpenKeyFile(dir / SecureStorage::KeyFileName, &message))
        SecureStorage::Use(engine, std::move(storage));
    else
        note(message);
    if (error) *error = problems;
    return problems.empty();
}

} // namespace host
