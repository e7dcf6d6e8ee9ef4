// CommandLine: a program's command line declared once — its options, its commands with theirs,
// what they are for — then read into the variables the declarations bind, and described by
// the --help text made from the same declarations. Reading never exits: a line that does not
// read comes back as one message for the program to report (Refuse) with exit status 2.
#pragma once

#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/cli/OptionSet.h"

namespace base::cli {

// The exit status of a program refusing its command line.
inline constexpr int ExitUsage = 2;

struct ParsedLine {
    bool help = false;   // --help, -h, or the command word "help": print Help() and stop
    std::string command; // the command word given; empty without one
    std::string error;   // what is wrong with the line; empty when it is good

    bool ok() const { return error.empty(); }
};

class CommandLine {
  public:
    // `summary` says what the program does: the first paragraph of its help.
    CommandLine(std::string program, std::string summary);

    // The options before any command word; every option of a program without commands.
    OptionSet& Options() { return global_; }
    // A command word and the options that may follow it.
    OptionSet& Command(std::string name, std::string summary);
    // Without a command word the program does its main work; otherwise a command is needed.
    void MakeCommandOptional() { commandOptional_ = true; }
    // Text printed as it is after the generated help (exit statuses, command details).
    void SetEpilogue(std::string text) { epilogue_ = std::move(text); }

    // Reads the words after the program name into the bound variables.
    ParsedLine Parse(const std::vector<std::string>& args) const;
    // For main(): reads the words after argv[0]. On a call for help, writes Help() to `out`
    // and returns 0; on a bad line, refuses it on `err` and returns ExitUsage; else nullopt.
    std::optional<int> ParseMain(int argc, char** argv, ParsedLine& parsed, std::ostream& out,
                                 std::ostream& err) const;
    std::string Help() const;
    // Writes "<program>: <error>" and where to find help to `err`; returns ExitUsage.
    int Refuse(std::ostream& err, const std::string& error) const;
    const std::string& program() const { return program_; }

  private:
    struct NamedCommand {
        std::string name, summary;
        OptionSet options;
    };

    const NamedCommand* Find(const std::string& name) const;
    std::string CommandNames() const;

    std::string program_, summary_, epilogue_;
    OptionSet global_;
    std::deque<NamedCommand> commands_; // stable: Command() hands out references
    bool commandOptional_ = false;
};

} // namespace base::cli
