/*
 * Forks a program with a pipe on its standard output and a log file on its standard error, and
 * blocks until the first line arrives or the pipe closes. A line of digits alone becomes the port;
 * anything else leaves it 0. Stop and Kill both signal, reap and then clear pid_, so after either
 * one a later call, the destructor's included, signals nothing.
 */
#include "ServerProcess.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace servertest {

std::string ServerProgram() {
    return std::string(TANGLE_BINARY_DIR) + "/bin/tangle-server";
}

ServerProcess::ServerProcess(const std::vector<std::string>& args,
                             const std::filesystem::path& logFile, const std::string& program)
    : logFile_(logFile) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // do not outlive a test that crashed
        // Covers a parent that died before prctl took effect, for which no signal would come.
        if (getppid() != parent) _exit(1);
        dup2(out[1], STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(log);
    // The parent must drop its write end before reading, or a program that exits without printing
    // would leave the read waiting forever.
    close(out[1]);
    std::string firstLine;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        firstLine += c;
    close(out[0]);
    if (!firstLine.empty() && firstLine.find_first_not_of("0123456789") == std::string::npos) {
        port_ = static_cast<uint16_t>(std::stoi(firstLine));
    }
}

ServerProcess::~ServerProcess() {
    Stop();
}

std::string ServerProcess::Log() const {
    std::ifstream in(logFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ServerProcess::Kill() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int ServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace servertest
