// Runs a shell command for the level tools' tests and returns its exit status and its
// standard output and error together.
#pragma once

#include <string>

namespace tangle::levels::testing {

struct CommandResult {
    int status = -1; // exit status; -1 when the command did not exit normally
    std::string output;
};

CommandResult RunCommand(const std::string& command);

} // namespace tangle::levels::testing
