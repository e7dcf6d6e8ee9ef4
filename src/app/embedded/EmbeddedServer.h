// The game server the desktop program carries with it, so every online feature works on one
// machine with no set-up: started in-process on a free loopback port, with its settings
// (random secrets, created on first run, readable only by the user) and its database in the
// user's data folder. The client's settings for reaching it are written beside them
// (readable only by the user): base URL, app id and secret, web client id, and the identity
// key with which the desktop credential bridge mints the ID tokens this server accepts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace tangle::server {
class Server;
}

namespace tangle::embedded {

class EmbeddedServer {
  public:
    // Starts the server with its files under `dataDir`/server; nullptr with a reason on failure.
    static std::unique_ptr<EmbeddedServer> Start(const std::filesystem::path& dataDir,
                                                 std::string* error);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    std::string baseUrl() const;
    // The client configuration overrides (base URL, app id, secret, web client id, identity
    // key), for the online layer and the credential bridge.
    const std::filesystem::path& clientSettingsFile() const { return clientSettings_; }

  private:
    EmbeddedServer() = default;
    std::unique_ptr<tangle::server::Server> server_;
    std::filesystem::path clientSettings_;
};

} // namespace tangle::embedded
