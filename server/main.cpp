// tangle-server: the reference game server, and its admin commands on the same database.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <wire/GameSnapshot.h>

#include "base/cli/CommandLine.h"
#include "server/GameService.h"
#include "server/Server.h"
#include "server/admin/AdminCommands.h"
#include "server/api/Routes.h"
#include "server/console/Console.h"
#include "server/identity/IdentityVerifierChoice.h"
#include "server/store/OpenStore.h"

using namespace tangle::server;

namespace {

// The values of one command line. An empty string means that the option was not given, which the
// code tests with empty(). An admin command uses only db, settings and command; the other fields
// matter to Serve alone.
struct Options {
    std::string listen = "127.0.0.1:8787";
    std::string db; // "": the settings' database, else tangle-server.db
    std::string settings;
    bool insecureDevIdentity = false;
    std::string web;
    std::string console; // "": no console
    bool consoleBehindTls = false;
    std::string difficultyTable;
    std::vector<std::string> command; // an admin command: its words and its own options
};

// This is help text that no code reads, so a change to a setting's name, default or rule has to be
// repeated here by hand.
const char* const kSignInHelp =
    "Sign-in check (the setting identity_verifier chooses which one runs; the start-up\n"
    "log names it):\n"
    "  development   the default: the development identity verifier takes HS256 ID tokens\n"
    "                signed with the setting identity_key (required then), issuer\n"
    "                \"tangle-dev-identity\", audience web_client_id, as the desktop game's\n"
    "                credential bridge mints them; on loopback only, unless\n"
    "                --insecure-dev-identity\n"
    "  production    RS256 ID tokens checked against the JSON Web Key Set in the setting\n"
    "                identity_jwks_file (read again when the file changes), an issuer listed\n"
    "                in identity_issuers (an array), the audience web_client_id, the expiry\n"
    "                with identity_clock_skew_seconds of slack (default 60), and a nonce\n"
    "Another provider's tokens: implement tangle::server::IdentityVerifier\n"
    "(server/api/IdentityVerifier.h) and choose it in "
    "server/identity/IdentityVerifierChoice.cpp.\n";

// Ties each option to a field of `o` by reference; parsing the returned line later fills those
// fields. So `o` must outlive the line, and it has to be reset by assignment, not replaced by
// another object.
base::cli::CommandLine ServerCommandLine(Options& o) {
    base::cli::CommandLine line(
        "tangle-server",
        "Serves the Tangle game API (sign-in, legal documents, recharge orders, cloud saves, gift "
        "codes) over HTTP, with every request signed by the app and, where a player is needed, a "
        "bearer token issued at sign-in. Given a COMMAND, runs that admin command on the "
        "database instead.");
    base::cli::OptionSet& set = line.Options();
    set.Text("--listen", "HOST:PORT", o.listen,
             "address to serve on; port 0 picks a free port. The port is printed on the first "
             "line of output.");
    set.Text("--db", "DATABASE", o.db,
             "where the data lives, created and migrated on start: a SQLite file (PATH or "
             "sqlite:PATH; the default, tangle-server.db) or a PostgreSQL database "
             "(postgresql://USER@HOST:PORT/NAME, a libpq connection URI), which several servers "
             "can share. Without it, the setting database (same forms) is used.");
    // The level count is taken from the constant when the text is built, so that default follows
    // the code; the other defaults named here are plain text.
    set.Text("--settings", "FILE", o.settings,
             "needed to serve: a JSON object with app_id, app_secret, store_key, web_client_id "
             "(the audience of players' ID tokens) and token_lifetime_seconds (all required; "
             "there are no built-in secrets), the sign-in check, and optionally "
             "timestamp_window_seconds (default 300, at most 86400), products_file, legal_dir "
             "(default: the shipped assets/server files), threads (1 to 256; default on SQLite one "
             "for every four cores, at least 2, on PostgreSQL 16), database, "
             "database_connections (connections each server keeps open; default 8 on SQLite, "
             "16 on PostgreSQL; both defaults measured with bench_server --compare), "
             "cloud_save_key (the key whose saves must be game snapshots an account could "
             "hold; default com.tangle.game.player_data), level_count (the levels of the game; "
             "default " +
                 std::to_string(Bus::GameEconomy::ShippedLevelCount) + ")");
    set.Flag("--insecure-dev-identity", o.insecureDevIdentity,
             "let the development identity verifier serve on an address other than loopback "
             "(its key ships with every client: for test setups only; every start warns)");
    set.Text("--web", "DIR", o.web,
             "also serve the browser game built in DIR (./tangle web builds it into build/web) "
             "at every path outside the API, so that a browser needs only this server; the page "
             "finds the API at its own origin and its client settings at "
             "/client-settings.json (with the development keys only on loopback)");
    set.Text("--console", "HOST:PORT", o.console,
             "also serve the operator's web console there (loopback only, unless "
             "--console-behind-tls; port 0 picks a free port, printed on the second line of "
             "output). Operators are added with the command operators add");
    set.Flag("--console-behind-tls", o.consoleBehindTls,
             "the console is reached through a TLS proxy: its cookies are marked Secure and it "
             "may listen on an address other than loopback");
    set.Text("--difficulty-table", "FILE.csv", o.difficultyTable,
             "the level set's difficulty table the console's levels page compares real play "
             "with (default: this build's docs/levels/difficulty.csv)");
    // Takes the remaining words from the command on, options included, which is why main has to
    // look for the program's own options among them afterwards.
    set.Rest("COMMAND", o.command, "an admin command, below");
    // The endpoint and command lists come from the functions of the modules that own them, so the
    // help needs no second copy here.
    line.SetEpilogue(
        "Endpoints (open: no checks; signed: X-App-Id, X-Timestamp and X-Sign; player: "
        "also Authorization: Bearer TOKEN):\n" +
        RouteUsage() + "\n" + kSignInHelp +
        "\nCommands (on the database given by --db, or by the settings' database "
        "with --settings; these options may come before or after the command):\n" +
        AdminUsage());
    return line;
}

// The --db option, else the settings' database, else the default file.
std::optional<DatabaseLocation> ChooseDatabase(const Options& o, const Settings* settings) {
    // An explicit --db wins over the settings. The settings pointer may be null, as an admin
    // command can run without a settings file; the default file is then relative to the working
    // directory.
    if (o.db.empty()) {
        if (settings && settings->database) return settings->database;
        return DatabaseLocation(std::filesystem::path("tangle-server.db"));
    }
    std::string error;
    // The empty base leaves a relative path as it was typed. A failure is reported here, so
    // callers that get nullopt only return the usage exit code.
    auto location = DatabaseLocation::Parse(o.db, "", &error);
    if (!location) std::cerr << "tangle-server: --db: " << error << "\n";
    return location;
}

// Runs the server until a stop signal arrives. A missing or bad option returns ExitUsage; settings
// that cannot be loaded, or a server or console that cannot start, return 1; an orderly stop
// returns 0.
int Serve(const Options& o) {
    if (o.settings.empty()) {
        std::cerr << "tangle-server: --settings FILE is required (there are no built-in secrets)\n";
        return base::cli::ExitUsage;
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
    auto db = ChooseDatabase(o, &*settings);
    if (!db) return base::cli::ExitUsage;
    // A new thread inherits the signal mask of the one that creates it, so this must come before
    // Server::Start. A thread with the signals unblocked could take a SIGTERM, whose default
    // action ends the process without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // These two come from the command line and are written over the loaded settings, so they must
    // be in place before Server::Start receives them.
    settings->insecureDevIdentity = o.insecureDevIdentity;
    settings->webDir = o.web;
    auto server = Server::Start(*settings, *db, &error, o.listen);
    if (!server) {
        std::cerr << "tangle-server: " << error << "\n";
        return 1;
    }
    // Stays null without --console, and each later use tests for that. It is declared after the
    // server, so it is also destroyed first, while the database and products it was given still
    // exist.
    std::unique_ptr<Console> console;
    if (!o.console.empty()) {
        ConsoleOptions consoleOptions = DefaultConsoleOptions();
        consoleOptions.listen = o.console;
        consoleOptions.behindTls = o.consoleBehindTls;
        // Overrides the default only when a file was named; an empty path would otherwise replace
        // the build's own table.
        if (!o.difficultyTable.empty()) consoleOptions.difficultyTable = o.difficultyTable;
        GameService& service = server->Service();
        // The clock callback holds a reference to the local settings, which is valid because this
        // function does not return until the console has stopped.
        console = Console::Start(
            consoleOptions, service.Database(), &service.Products(),
            [&settings] { return settings->Now(); }, &error);
        if (!console) {
            std::cerr << "tangle-server: " << error << "\n";
            return 1;
        }
    }
    // Standard output carries only the ports, the server's first and the console's second, so a
    // script that asked for port 0 can read them. std::endl flushes, so they arrive at once even
    // through a pipe. The messages for people go to standard error.
    std::cout << server->Port() << std::endl;
    if (console) std::cout << console->Port() << std::endl;
    std::cerr << "tangle-server: sign-in accepts " << DescribeIdentityVerifier(*settings) << "\n";
    if (console) {
        std::cerr << "tangle-server: console on port " << console->Port()
                  << (console->HasCharts() ? "" : " (no chart library: pages show tables only)")
                  << "\n";
    }
    std::cerr << "tangle-server: serving on port " << server->Port() << " with database "
              << db->Describe() << "\n";
    if (!o.web.empty())
        std::cerr << "tangle-server: the browser game from " << o.web << " at http://"
                  << o.listen.substr(0, o.listen.rfind(':')) << ":" << server->Port() << "/\n";
    int signal = 0;
    // Sleeps until SIGINT or SIGTERM is pending and takes it without a signal handler, so the
    // shutdown below is ordinary code, free to lock and allocate.
    sigwait(&stopSignals, &signal);
    // The console goes first because it works on the database and products of the server's
    // service.
    if (console) console->Stop();
    server->Stop();
    std::cerr << "tangle-server: stopped\n";
    return 0;
}

} // namespace

// Parses the command line, then either serves or, when a command was given, runs it once on the
// chosen database and returns its exit code.
int main(int argc, char** argv) {
    Options options;
    base::cli::CommandLine line = ServerCommandLine(options);
    base::cli::ParsedLine parsed;
    // A value here means that the run is already over, and it is the exit code to return.
    if (auto exit = line.ParseMain(argc, argv, parsed, std::cout, std::cerr)) return *exit;
    // The program's options may also follow an admin command ("codes list --db F"): they are
    // read again ahead of it, so a repeated or bad one is refused like any other.
    if (!options.command.empty()) {
        std::vector<std::string> words(argv + 1, argv + argc);
        // The command is the tail of the words, so its start follows from its length. In
        // "--settings S codes list --db F" there are 6 words, 4 of them from "codes" on, so
        // commandAt is 2 and the search for late options starts at 3.
        const std::size_t commandAt = words.size() - options.command.size();
        std::vector<std::string> late;
        std::string problem = line.Options().TakeOptions(words, commandAt + 1, late);
        if (!problem.empty()) return line.Refuse(std::cerr, problem);
        if (!late.empty()) {
            // The late options go directly in front of the command: the example becomes
            // "--settings S --db F codes list". The index is still right because the search began
            // behind it.
            words.insert(words.begin() + long(commandAt), late.begin(), late.end());
            // Clears what the first parse stored, so that nothing of it mixes with the second.
            // Assigning keeps the same object, to whose fields the line is tied.
            options = Options{};
            parsed = line.Parse(words);
            // Parse only reports its result, so help and errors, which ParseMain dealt with in the
            // first round, are handled here.
            if (parsed.help) {
                std::cout << line.Help();
                return 0;
            }
            if (!parsed.ok()) return line.Refuse(std::cerr, parsed.error);
        }
    }
    if (options.command.empty()) return Serve(options);
    // An unknown command is refused before the settings are read or a database is opened, so a
    // typing error leaves no new database file behind.
    if (!IsAdminCommand(options.command))
        return line.Refuse(std::cerr, "unknown command '" + options.command[0] + "'");
    std::string error;
    std::optional<Settings> settings;
    // Settings are optional for a command, but a file that was named must load, even when --db
    // already decides the database.
    if (!options.settings.empty()) {
        settings = Settings::LoadFile(options.settings, &error);
        if (!settings) {
            std::cerr << "tangle-server: " << error << "\n";
            return 1;
        }
    }
    auto db = ChooseDatabase(options, settings ? &*settings : nullptr);
    if (!db) return base::cli::ExitUsage;
    auto store = OpenStore(*db, 1, &error);
    if (!store) {
        std::cerr << "tangle-server: " << error << "\n";
        return 1;
    }
    // A default Settings is used only for its Now(). The loaded settings, if there are any, do no
    // more than help choose the database.
    Settings clock;
    return RunAdminCommand(options.command, *store, clock.Now(), std::cout, std::cerr);
}
