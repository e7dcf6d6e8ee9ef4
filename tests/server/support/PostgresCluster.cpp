/*
 * Runs a private PostgreSQL server through initdb and pg_ctl, each as a child process started by
 * Run. Start builds it in a fixed order: programs, folder, owner, watcher, initdb, port, first
 * server start. The watcher is forked before initdb, so from then on the folder is removed even if
 * a later step fails. It blocks on a pipe whose write end sits in watcher_, and closing that end,
 * by the destructor or by the death of the process, sets off the clean-up. The URLs, Query and
 * CreateDatabase all depend on the root_ and port_ that Start settles.
 */
#include "PostgresCluster.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <mutex>
#include <netinet/in.h>
#include <pqxx/connection>
#include <pqxx/nontransaction>
#include <pwd.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace servertest {

namespace {

namespace fs = std::filesystem;

// The folder holding initdb and pg_ctl: $TANGLE_POSTGRES_BIN, else Debian's newest
// /usr/lib/postgresql/N/bin, else the folder of an initdb on PATH. "" when there is none.
std::string FindBinaries() {
    // The variable is decisive when set: if its folder has no initdb the answer is "", with no
    // fallback to the places below.
    if (const char* given = std::getenv("TANGLE_POSTGRES_BIN")) {
        return access((std::string(given) + "/initdb").c_str(), X_OK) == 0 ? given : "";
    }
    std::vector<std::pair<int, std::string>> versions;
    // With an error code a missing folder gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (!fs::exists(entry.path() / "bin" / "initdb")) continue;
        // Versions are compared as numbers, so 16 beats 9, which as text would sort the other way.
        versions.emplace_back(std::atoi(entry.path().filename().c_str()),
                              (entry.path() / "bin").string());
    }
    if (!versions.empty()) return std::max_element(versions.begin(), versions.end())->second;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream folders(path);
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (!folder.empty() && access((folder + "/initdb").c_str(), X_OK) == 0) return folder;
        }
    }
    return "";
}

// Binding to port 0 makes the kernel choose an unused port, which getsockname then reads back. The
// result is 0 when either call fails.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(s);
    return port;
}

// Two digits per byte, high half first: 0x3f gives "3f", and 12 bytes give 24 characters.
std::string RandomHex(int bytes) {
    std::random_device random;
    std::string out;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        unsigned value = random() & 0xff;
        out += digits[value >> 4];
        out += digits[value & 15];
    }
    return out;
}

// The last eight lines, each on a new indented line, ready to append to a message. With ten lines
// the loop starts at index 2; the size test keeps the unsigned subtraction from wrapping on
// shorter files. A file that cannot be opened gives "".
std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > 8 ? lines.size() - 8 : 0; i < lines.size(); ++i)
        out += "\n  " + lines[i];
    return out;
}

} // namespace

std::unique_ptr<PostgresCluster> PostgresCluster::Start(std::string* why) {
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
    cluster->bin_ = FindBinaries();
    if (cluster->bin_.empty()) {
        *why = "PostgreSQL is not installed (no initdb in $TANGLE_POSTGRES_BIN, "
               "/usr/lib/postgresql/*/bin or on PATH; ./tangle deps installs it)";
        return nullptr;
    }
    char folder[] = "/tmp/tangle-pg-XXXXXX";
    if (!mkdtemp(folder)) {
        *why = "cannot make a temporary folder for PostgreSQL";
        return nullptr;
    }
    cluster->root_ = folder;
    if (geteuid() == 0) {
        // PostgreSQL refuses to run as root: the cluster belongs to "nobody".
        passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            *why = "running as root and there is no user \"nobody\" to run PostgreSQL as";
            fs::remove_all(cluster->root_);
            return nullptr;
        }
        cluster->asNobody_ = true;
        cluster->nobodyUid_ = nobody->pw_uid;
        cluster->nobodyGid_ = nobody->pw_gid;
        if (chown(folder, nobody->pw_uid, nobody->pw_gid) != 0) {
            *why = "cannot hand the temporary folder to user \"nobody\"";
            fs::remove_all(cluster->root_);
            return nullptr;
        }
    }
    chmod(folder, 0700);

    // The watcher stops the server and removes the folder when this process ends, however
    // it ends: it waits for the end of a pipe only this process holds.
    int pipeEnds[2];
    // Close-on-exec matters here: a server or shell that inherited the write end would keep the
    // pipe open, and the watcher would never see its end.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *why = "cannot make the watcher's pipe";
        return nullptr;
    }
    std::string pgCtl = cluster->bin_ + "/pg_ctl", data = cluster->root_ + "/data";
    const char* script = "cat >/dev/null; \"$0\" -D \"$1\" -m immediate -w stop >/dev/null 2>&1; "
                         "rm -rf \"$2\"";
    pid_t watcher = fork();
    if (watcher == 0) {
        // The copy made by dup2 does not carry the close-on-exec flag, so the shell's cat can read
        // from it.
        dup2(pipeEnds[0], STDIN_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        setsid(); // a Ctrl-C to the tests does not end the watcher before it cleans up
        if (cluster->asNobody_) {
            // Groups go first and the user last, because after setuid the process no longer has
            // the right to change its groups.
            setgroups(0, nullptr);
            if (setgid(cluster->nobodyGid_) != 0 || setuid(cluster->nobodyUid_) != 0) _exit(126);
        }
        // The words after the script become its $0, $1 and $2: pg_ctl, the data folder and the
        // root folder. The script joins its commands with semicolons, so the folder is removed
        // even when there is no server to stop.
        execl("/bin/sh", "sh", "-c", script, pgCtl.c_str(), data.c_str(), cluster->root_.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Nothing is ever written to the pipe; the closing of the end kept here is the whole signal.
    close(pipeEnds[0]);
    cluster->watcher_ = pipeEnds[1];
    cluster->watcherPid_ = watcher;

    cluster->password_ = RandomHex(12);
    std::string passwordFile = cluster->root_ + "/password";
    // The unnamed stream closes at the end of the statement, so the password is on file before
    // initdb reads it. Under root the file must then change owner, since initdb runs as "nobody".
    std::ofstream(passwordFile) << cluster->password_ << "\n";
    if (cluster->asNobody_) chown(passwordFile.c_str(), cluster->nobodyUid_, cluster->nobodyGid_);
    if (!cluster->Run({cluster->bin_ + "/initdb", "-D", data, "-U", "tangle",
                       "--pwfile=" + passwordFile, "--auth-local=trust",
                       "--auth-host=scram-sha-256", "-E", "UTF8", "--no-locale", "--no-sync"},
                      why)) {
        // No removal is needed here: destroying the cluster closes the pipe and the watcher
        // deletes the folder.
        return nullptr;
    }
    cluster->port_ = FreePort();
    if (!cluster->Restart(why)) return nullptr;
    return cluster;
}

// Start runs once, guarded by the static's initialisation. A failure is remembered too: later
// calls do not try again but report the same reason.
PostgresCluster* PostgresCluster::Shared(std::string* why) {
    static std::string problem;
    static std::unique_ptr<PostgresCluster> shared = Start(&problem);
    if (!shared) *why = problem;
    return shared.get();
}

// The server stops first, then closing the pipe lets the watcher remove the folder, and waitpid
// holds the destructor until that is done. The guards cover a cluster whose Start gave up before
// the watcher existed.
PostgresCluster::~PostgresCluster() {
    std::string ignored;
    Stop(&ignored);
    if (watcher_ >= 0) close(watcher_);
    if (watcherPid_ > 0) waitpid(watcherPid_, nullptr, 0);
}

// Forks, gives up root where asNobody_ is set, runs args[0] by its full path (execv does not
// search PATH) and waits for it. The output of successive commands is appended to one log.
bool PostgresCluster::Run(const std::vector<std::string>& args, std::string* why) const {
    std::string log = root_ + "/commands.log";
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (asNobody_) fchown(out, nobodyUid_, nobodyGid_);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // The tests' own working directory may be closed to "nobody", so the child moves to the
        // folder that user owns.
        if (chdir(root_.c_str()) != 0) _exit(126);
        if (asNobody_) {
            setgroups(0, nullptr);
            if (setgid(nobodyGid_) != 0 || setuid(nobodyUid_) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out);
    int status = 0;
    waitpid(child, &status, 0);
    // The message below shows the raw wait status, in which exit code 1 reads as 256.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *why = fs::path(args[0]).filename().string() + " failed (status " + std::to_string(status) +
           "):" + Tail(log) + Tail(root_ + "/server.log");
    return false;
}

// Immediate mode skips the shutdown checkpoint, so the next start goes through crash recovery.
bool PostgresCluster::Stop(std::string* why) {
    return Run({bin_ + "/pg_ctl", "-D", root_ + "/data", "-m", "immediate", "-w", "stop"}, why);
}

// Only starts the server; one that is running must be stopped first. Start uses it for the first
// launch as well. Port and socket folder come from the fields, so URLs handed out earlier hold
// after a restart.
bool PostgresCluster::Restart(std::string* why) {
    // fsync off: committed work survives a crash of the server (it is in the system's
    // cache), not of the machine, as with the SQLite store's synchronous=NORMAL.
    std::string options = "-p " + std::to_string(port_) + " -k " + root_ +
                          " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" +
                          " -c shared_buffers=64MB";
    // With -w pg_ctl waits, for up to 60 seconds, until the server accepts connections, so queries
    // can follow a true result at once.
    return Run({bin_ + "/pg_ctl", "-D", root_ + "/data", "-l", root_ + "/server.log", "-w", "-t",
                "60", "-o", options, "start"},
               why);
}

// The host parameter is a folder, which libpq takes as the place of the Unix socket. The port is
// still needed, as it is part of the socket file's name.
std::string PostgresCluster::Url(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + root_ + "&port=" + std::to_string(port_) +
           "&user=tangle";
}

// The password is hex digits only, so it needs no percent-encoding here.
std::string PostgresCluster::PasswordUrl(const std::string& database) const {
    return "postgresql://tangle:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
}

// Process 4321 gets t4321_1, then t4321_2. The leading letter lets the name stand unquoted in SQL.
std::string PostgresCluster::CreateDatabase() {
    std::string name = 't' + std::to_string(getpid()) + "_" + std::to_string(++serial_);
    Query("postgres", "CREATE DATABASE " + name);
    return name;
}

// Opens a connection for each call and lets pqxx's exceptions through to the caller. It uses a
// nontransaction because PostgreSQL refuses CREATE DATABASE inside a transaction block. A NULL
// reads as "", just like no row.
std::string PostgresCluster::Query(const std::string& database, const std::string& sql) const {
    pqxx::connection connection(Url(database));
    pqxx::nontransaction tx(connection);
    auto rows = tx.exec(sql);
    if (rows.empty() || rows[0].empty() || rows[0][0].is_null()) return "";
    return rows[0][0].as<std::string>();
}

} // namespace servertest
