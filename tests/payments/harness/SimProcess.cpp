/*
 * Starts the simulator with a merged environment, sends its output to two files, waits for it to
 * end and turns what it left into a SimResult. The steps run in that order because the files are
 * complete only after the wait. RunSim keeps its data in locals and only reads the parent's
 * environment, so several threads can run it at once with different directories or labels.
 */
#include "SimProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace payments_harness {

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Searches from the end and returns a copy. Lines that are valid JSON but no object are passed
// over, and nullptr becomes a JSON null.
nlohmann::json SimResult::LastWith(const std::string& key) const {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->is_object() && it->contains(key)) return *it;
    return nullptr;
}

std::string SimProgram() {
    // A copy of the program, so a long run does not meet a rebuild halfway.
    if (const char* program = std::getenv("TANGLE_HARNESS_SIM")) return program;
    return std::string(TANGLE_BINARY_DIR) + "/bin/tangle-sim";
}

SimResult RunSim(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& outputDir, const std::string& label) {
    const std::filesystem::path out = outputDir / (label + ".out");
    const std::filesystem::path err = outputDir / (label + ".err");
    std::vector<std::string> argStrings = {SimProgram()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argStrings, which must not grow or change from here until the spawn.
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // An inherited variable that the caller also sets is dropped, so the child does not find
        // two entries of one name.
        if (!environment.count(name)) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files instead of pipes, the child cannot block on a full pipe while this thread only
    // waits for it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    SimResult result;
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. The result then says neither exited nor killed
    // by a signal, and errors tells why.
    if (spawned != 0) {
        result.errors = std::string("could not start ") + argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    // A signal to this process can interrupt the wait; giving up then would leave the child
    // running and unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    // A killed child keeps exit code -1, so it cannot be mistaken for one that exited with 0.
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::istringstream lines(ReadFile(out));
    for (std::string line; std::getline(lines, line);) {
        // A process killed while printing can leave half a line; such text and plain messages are
        // dropped instead of raising an exception.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) result.lines.push_back(std::move(parsed));
    }
    result.errors = ReadFile(err);
    return result;
}

} // namespace payments_harness
