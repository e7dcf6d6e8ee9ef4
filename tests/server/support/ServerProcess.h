// A tangle-server program started by a test: its port (the first line it prints), its log
// (standard error, kept in a file) and its exit status after a SIGTERM. It is ended with
// SIGTERM when the object goes, and by the system should the test process die first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

// The tangle-server program of this build.
std::string ServerProgram();

class ServerProcess {
  public:
    // Starts the program (tangle-server unless another is named) with `args` and waits for the
    // port it prints. Port() is 0 when it printed none (it refused to start); Log() tells why.
    ServerProcess(const std::vector<std::string>& args, const std::filesystem::path& logFile,
                  const std::string& program = ServerProgram());
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    uint16_t Port() const { return port_; }
    int Pid() const { return pid_; }
    std::string Log() const;
    // Sends SIGTERM and waits: the exit status (-1 when it did not exit normally).
    int Stop();
    // Sends SIGKILL and waits: true when the program died of it (it had no say).
    bool Kill();

  private:
    int pid_ = 0;
    uint16_t port_ = 0;
    std::filesystem::path logFile_;
};

} // namespace servertest
