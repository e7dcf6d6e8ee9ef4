// The client settings of the server that served the page (tangle-server --web answers them at
// client-settings.json): fetched as the page opens and written into the page's memory, with the
// page's own origin as the server's address when they name none. A page served without a game
// server (a plain file server) finds none and plays with the packaged settings.
#pragma once

#include <filesystem>

namespace tangle::web {

class ServerSettings {
  public:
    static void Fetch();
    // Whether the fetch has ended, found or not.
    static bool Ready();
    // The written settings file, or an empty path when the page's server had none.
    static std::filesystem::path File();
};

} // namespace tangle::web
