/*
 * Reads a command line in stages and builds the help text from the same option sets. Parse takes
 * the global options, then a command word, then that command's options, and completes both sets
 * only after these stages. The state of a reading lives in Parse's locals, which lets Parse be
 * const. ParseMain turns the outcome into an exit status, or nullopt when the program should go
 * on.
 */
#include "base/cli/CommandLine.h"

#include <ostream>

#include "base/cli/HelpText.h"

namespace base::cli {

namespace {

constexpr std::size_t CommandIndent = 6;

// The rows of an option table: every declaration with its meaning and default, then --help.
std::vector<std::pair<std::string, std::string>> Rows(const OptionSet& set, bool withHelp) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (const auto& positionals = set.positionals())
        rows.push_back({positionals->name, positionals->help});
    for (const Option& option : set.options()) {
        std::string meaning = option.help;
        // A default is shown only for an option that may be left out.
        if (!option.defaultText.empty() && !option.required)
            meaning += " (default " + option.defaultText + ")";
        rows.push_back({option.Synopsis(), meaning});
    }
    if (withHelp) rows.push_back({"--help", "show this text"});
    return rows;
}

} // namespace

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)) {}

OptionSet& CommandLine::Command(std::string name, std::string summary) {
    return commands_.emplace_back(NamedCommand{std::move(name), std::move(summary), {}}).options;
}

const CommandLine::NamedCommand* CommandLine::Find(const std::string& name) const {
    // The first match wins, so a second command declared under the same name cannot be reached.
    for (const NamedCommand& command : commands_)
        if (command.name == name) return &command;
    return nullptr;
}

// "play or shot", "solve, generate, render or check".
std::string CommandLine::CommandNames() const {
    std::string names;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        // With a single command neither separator is used, and the result is its bare name.
        if (i > 0) names += i + 1 == commands_.size() ? " or " : ", ";
        names += commands_[i].name;
    }
    return names;
}

ParsedLine CommandLine::Parse(const std::vector<std::string>& args) const {
    ParsedLine line;
    std::size_t i = 0;
    OptionSet::Reading globalReading, commandReading;
    // Read advances i past the words it takes, so afterwards i points at the command word, if
    // there is one.
    line.error = global_.Read(args, i, !commands_.empty(), globalReading, line.help);
    // A call for help returns before either Complete runs, so it works on a line that is otherwise
    // unfinished.
    if (line.help || !line.ok()) return line;
    const NamedCommand* command = nullptr;
    if (i < args.size()) {
        // This word is tested before the declared commands, so a command named "help" would be
        // shadowed.
        if (args[i] == "help") {
            line.help = true;
            return line;
        }
        command = Find(args[i]);
        if (!command) {
            line.error = "unknown command '" + args[i] + "' (" + CommandNames() + ")";
            return line;
        }
        line.command = command->name;
        // The increment steps over the command word, so reading starts at the word after it.
        line.error = command->options.Read(args, ++i, false, commandReading, line.help);
        if (line.help || !line.ok()) return line;
    } else if (!commands_.empty() && !commandOptional_) {
        line.error = "a command is needed: " + CommandNames();
        return line;
    }
    // The global set is completed first, so its error is the one reported when both sets have one.
    line.error = global_.Complete(globalReading, "");
    if (line.ok() && command) line.error = command->options.Complete(commandReading, command->name);
    return line;
}

std::string CommandLine::Help() const {
    HelpText help;
    std::vector<std::string> usage = global_.Synopsis();
    if (!commands_.empty())
        usage.push_back(commandOptional_ ? "[COMMAND [OPTIONS]]" : "COMMAND [OPTIONS]");
    // Words indents by the length of its prefix, so a long synopsis continues under its first
    // word, after the program name.
    help.Words(usage, "Usage: " + program_ + " ");
    help.Blank();
    help.Paragraph(summary_, 0);
    if (!commands_.empty()) {
        help.Blank();
        help.Raw("Commands:\n");
        for (const NamedCommand& command : commands_) {
            help.Words(command.options.Synopsis(), "  " + command.name + " ");
            help.Paragraph(command.summary, CommandIndent);
            // Command tables leave --help out, as it is listed once under the general options
            // below.
            help.Columns(Rows(command.options, false), CommandIndent);
        }
    }
    help.Blank();
    help.Raw("Options:\n");
    help.Columns(Rows(global_, true), 2);
    if (!epilogue_.empty()) {
        help.Blank();
        help.Raw(epilogue_);
    }
    return help.str();
}

std::optional<int> CommandLine::ParseMain(int argc, char** argv, ParsedLine& parsed,
                                          std::ostream& out, std::ostream& err) const {
    // The range starts after argv[0], so argc has to be at least 1.
    parsed = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        out << Help();
        return 0;
    }
    if (!parsed.ok()) return Refuse(err, parsed.error);
    return std::nullopt;
}

// Returning the status lets a caller report and leave in one statement, as ParseMain does; a
// program can use it the same way for errors it finds after parsing.
int CommandLine::Refuse(std::ostream& err, const std::string& error) const {
    // One line, so a script's log holds the whole refusal where it looks.
    err << program_ << ": " << error << " (see '" << program_ << " --help')\n";
    return ExitUsage;
}

} // namespace base::cli
