// tangle-server: the reference game server, and its admin commands on the same database.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "server/Server.h"
#include "server/admin/AdminCommands.h"
#include "server/store/SqliteStore.h"

using namespace tangle::server;

namespace {

const char* kUsage =
    "Usage: tangle-server [--listen HOST:PORT] [--db FILE] --settings FILE\n"
    "       tangle-server [--db FILE] COMMAND ...\n"
    "\n"
    "Serves the Tangle game API (sign-in, legal documents, recharge orders, cloud saves,\n"
    "gift codes) over HTTP, with every request signed by the app and, where a player is\n"
    "needed, a bearer token issued at sign-in.\n"
    "\n"
    "Options:\n"
    "  --listen HOST:PORT    address to serve on (default 127.0.0.1:8787); port 0 picks a\n"
    "                        free port. The port is printed on the first line of output.\n"
    "  --db FILE             SQLite database, created and migrated on start\n"
    "                        (default tangle-server.db)\n"
    "  --settings FILE       JSON object with app_id, app_secret, identity_key, store_key,\n"
    "                        web_client_id and token_lifetime_seconds (all required; there\n"
    "                        are no built-in secrets), and optionally\n"
    "                        timestamp_window_seconds (default 300), products_file,\n"
    "                        legal_dir (default: the shipped assets/server files), threads\n"
    "  --help                show this text\n"
    "\n"
    "Commands (on the database given by --db):\n";

struct Options {
    std::string listen = "127.0.0.1:8787";
    std::string db = "tangle-server.db";
    std::string settings;
    bool help = false;
    std::vector<std::string> rest; // admin command words and their own options
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::cerr << "tangle-server: " << arg << " needs a value\n";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--listen") {
            if (!value(o.listen)) return false;
        } else if (arg == "--db") {
            if (!value(o.db)) return false;
        } else if (arg == "--settings") {
            if (!value(o.settings)) return false;
        } else {
            o.rest.push_back(arg);
        }
    }
    return true;
}

int Serve(const Options& o) {
    if (!o.rest.empty()) {
        std::cerr << "tangle-server: unknown argument " << o.rest[0] << "\n"
                  << kUsage << AdminUsage;
        return 2;
    }
    if (o.settings.empty()) {
        std::cerr << "tangle-server: --settings FILE is required (there are no built-in secrets)\n";
        return 2;
    }
    std::string error;
    auto settings = Settings::LoadFile(o.settings, &error);
    if (!settings) {
        std::cerr << "tangle-server: " << error << "\n";
        return 1;
    }
    // Block the stop signals before the server's threads start, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    auto server = Server::Start(*settings, o.db, &error, o.listen);
    if (!server) {
        std::cerr << "tangle-server: " << error << "\n";
        return 1;
    }
    std::cout << server->Port() << std::endl;
    std::cerr << "tangle-server: serving on port " << server->Port() << " with database " << o.db
              << "\n";
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server->Stop();
    std::cerr << "tangle-server: stopped\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    if (options.help) {
        std::cout << kUsage << AdminUsage;
        return 0;
    }
    if (IsAdminCommand(options.rest)) {
        std::string error;
        auto store = SqliteStore::Open(options.db, &error);
        if (!store) {
            std::cerr << "tangle-server: " << error << "\n";
            return 1;
        }
        Settings clock;
        return RunAdminCommand(options.rest, *store, clock.Now(), std::cout, std::cerr);
    }
    return Serve(options);
}
