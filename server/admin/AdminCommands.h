// The operator's commands on the server's database: add and list gift codes, list players
// and orders. They run on the same store the server uses, also while it is running.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "server/store/Store.h"

namespace tangle::server {

// args without the program name and the global options, e.g. {"codes", "add", "WELCOME",
// "{\"coins\":100}", "--max-uses", "5"}. Prints tab-separated rows to `out`, problems to
// `err`; returns the process exit code (0 success, 2 usage error, 1 refused).
int RunAdminCommand(const std::vector<std::string>& args, Store& store, int64_t now,
                    std::ostream& out, std::ostream& err);

// Whether args start with one of the admin command words.
bool IsAdminCommand(const std::vector<std::string>& args);

struct AdminCommand {
    const char* noun;      // "codes"
    const char* verb;      // "add"
    const char* arguments; // how the arguments after the two words read; "" for none
    const char* summary;
    int (*run)(const std::vector<std::string>& args, Store& store, int64_t now, std::ostream& out,
               std::ostream& err);
};

// Every admin command, in the order --help lists them.
const std::vector<AdminCommand>& AdminCommands();

// The commands with their arguments and summaries, one block each, for --help.
std::string AdminUsage();

} // namespace tangle::server
