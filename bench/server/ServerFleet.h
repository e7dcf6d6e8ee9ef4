// The servers of one benchmark run and the database behind them: tangle-server programs on
// SQLite (one) or PostgreSQL (several, in a throw-away cluster of their own), signed in to by
// the load client with the settings written here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LoadClient.h"
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "TempDir.h"

namespace servertest {

struct FleetSpec {
    bool postgres = false;
    int servers = 1;
    int threads = 0;       // 0: the server's default
    int dbConnections = 0; // 0: the server's default
    std::string program;   // empty: this build's tangle-server
};

class ServerFleet {
  public:
    // "" when every server serves, else why not.
    std::string Start(const FleetSpec& spec);

    std::vector<LoadTarget> Targets() const;
    // A load of this fleet's players with its keys.
    LoadSpec Load(Workload workload, int connections, double seconds) const;
    // The cluster and the database the servers use (PostgreSQL only).
    PostgresCluster* Cluster() const { return cluster_.get(); }
    const std::string& DatabaseName() const { return database_; }
    const std::filesystem::path& Folder() const { return temp_.path; }

  private:
    TempDir temp_{"tangle-server-load-"};
    std::unique_ptr<PostgresCluster> cluster_;
    std::string database_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
};

} // namespace servertest
