// The game server in one object: opens the database, loads products and legal documents,
// and serves the API over HTTP on its own threads until stopped. Tests start it
// in-process on a free loopback port; the tangle-server program wraps it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Settings.h"

namespace tangle::server {

class GameService;
class PurchaseConsumer;

class Server {
  public:
    // listen: "127.0.0.1:0" picks a free port. nullptr and *error when anything is wrong
    // with the settings, the database, the products, the legal documents or the address.
    // The database is opened with settings.ConnectionsFor(db.kind) connections, and
    // settings.ThreadsFor(db.kind) threads serve. The development identity verifier is refused
    // off loopback unless settings.insecureDevIdentity, and then each start logs a warning.
    static std::unique_ptr<Server> Start(const Settings& settings, const DatabaseLocation& db,
                                         std::string* error,
                                         const std::string& listen = "127.0.0.1:0");
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t Port() const;
    // What the API answers from (the console works on the same store).
    GameService& Service();
    // How granted purchases are consumed at the store (PurchaseConsumption.h).
    void SetPurchaseConsumer(std::shared_ptr<PurchaseConsumer> consumer);
    void Stop();

  private:
    struct Impl;
    explicit Server(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Splits "HOST:PORT"; false when it is not of that form.
bool ParseListenAddress(const std::string& listen, std::string& host, uint16_t& port);
// Whether a listen host reaches only this machine: 127.0.0.0/8, ::1 or localhost.
bool IsLoopbackHost(const std::string& host);

} // namespace tangle::server
