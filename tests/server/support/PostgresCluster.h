// A throw-away PostgreSQL cluster for tests and benchmarks: initdb into a temporary folder,
// the server on a free loopback port and a Unix socket in that folder, stopped and removed
// when the object goes (and, should the process die first, by a small watcher process).
// Under root the cluster runs as the unprivileged user "nobody" (PostgreSQL refuses root).
// Local connections need no password; TCP connections need the password of user "tangle".
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace servertest {

class PostgresCluster {
  public:
    // nullptr and *why when PostgreSQL is not installed or the cluster does not start.
    static std::unique_ptr<PostgresCluster> Start(std::string* why);
    // One cluster for the whole process, started on first use; nullptr and *why as above.
    static PostgresCluster* Shared(std::string* why);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A new empty database; its name.
    std::string CreateDatabase();
    // A URL over the Unix socket (no password).
    std::string Url(const std::string& database) const;
    // A URL over TCP on 127.0.0.1 with the user's password in it.
    std::string PasswordUrl(const std::string& database) const;
    const std::string& Password() const { return password_; }
    int Port() const { return port_; }
    // The folder of the cluster's programs (pgbench beside initdb) and of its Unix socket.
    const std::string& ProgramFolder() const { return bin_; }
    const std::string& SocketFolder() const { return root_; }

    // Runs SQL on a database; the first column of the first row, "" for none.
    std::string Query(const std::string& database, const std::string& sql) const;

    // Stops the server at once (as a crash or a power cut would, minus the disk), and starts
    // it again on the same port and data. False and *why on failure.
    bool Stop(std::string* why);
    bool Restart(std::string* why);

  private:
    PostgresCluster() = default;
    bool Run(const std::vector<std::string>& args, std::string* why) const;

    std::string bin_;  // folder of initdb, pg_ctl
    std::string root_; // temporary folder: data/, the socket, logs
    std::string password_;
    int port_ = 0;
    bool asNobody_ = false;
    unsigned nobodyUid_ = 0, nobodyGid_ = 0;
    int watcher_ = -1; // write end of the watcher's pipe
    int watcherPid_ = 0;
    mutable int serial_ = 0;
};

} // namespace servertest
