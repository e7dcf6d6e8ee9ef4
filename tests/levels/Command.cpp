/*
 * Runs the command through popen's shell, drains the merged output to its end, then closes the
 * pipe to collect the exit status.
 */
#include "Command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace tangle::levels::testing {

CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        r.output = "cannot start: " + command;
        return r;
    }
    std::array<char, 4096> buf;
    size_t n;
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace tangle::levels::testing
