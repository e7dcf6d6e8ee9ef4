// The server's settings: the application's credentials, the keys of the development
// identity provider and the store stand-in, token lifetime, and where products and legal
// documents come from. Read from a JSON file; there are no built-in secrets, so a missing
// secret is a start-up error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wire/GameSnapshot.h>

#include "server/store/DatabaseLocation.h"

namespace tangle::server {

// The HTTP threads for this machine's cores: one for every four (at least 2, so that a slow
// request does not hold up the rest).
int DefaultThreads();

struct Settings {
    std::string appId;
    std::string appSecret;
    std::string identityKey;
    std::string storeKey;
    std::string webClientId; // the audience of the ID tokens players sign in with
    // Which ID tokens sign-in accepts: "development" (the desktop development provider's,
    // HS256 with identityKey) or "production" (RS256, checked against the JWKS file's keys).
    std::string identityVerifier = "development";
    std::filesystem::path identityJwksFile;
    std::vector<std::string> identityIssuers;
    int64_t identityClockSkewSeconds = 60;
    int64_t tokenLifetimeSeconds = 7 * 24 * 3600;
    int64_t timestampWindowSeconds = 300;
    // The key the game keeps its cloud snapshot under (its package id "." its data key): what
    // is saved under it must be a snapshot an account could hold. Other keys are stored as
    // they come.
    std::string cloudSaveKey = "com.tangle.game.player_data";
    // The levels of the game's level set; a snapshot's level index is below it.
    int64_t levelCount = Bus::GameEconomy::ShippedLevelCount;
    std::filesystem::path productsFile; // empty: the shipped products file
    std::filesystem::path legalDir;     // empty: the shipped legal documents
    int threads = 0; // the HTTP threads, one event loop each; 0: ThreadsFor's default
    // Where the data lives when the command line names no database.
    std::optional<DatabaseLocation> database;
    int databaseConnections = 0; // per server; 0: ConnectionsFor's default
    // The development verifier's key ships with every client, so a server off loopback runs
    // it only when the operator says so (--insecure-dev-identity; never read from the file).
    bool insecureDevIdentity = false;
    // The built browser game to serve beside the API (--web; never read from the file).
    std::filesystem::path webDir;
    // The server's clock in Unix seconds; tests move it to expire tokens and codes.
    std::function<int64_t()> clock;

    int64_t Now() const;
    // The threads and database connections for a database of this kind: the settings' own,
    // else the defaults measured with bench_server --compare on 15 cores. SQLite: one thread
    // for every four cores (DefaultThreads) and 8 connections; a save waits for its commit
    // without holding a thread, and 8 threads answered no more than 4, at more CPU per
    // request. PostgreSQL: 16 and 16, since each handler holds its thread while it waits on
    // the database (1.6 times the requests of 4 and 8, and 1.3 times those of 4 threads on 16
    // connections; 32 and 32 answered no more).
    int ThreadsFor(DatabaseLocation::Kind kind) const;
    int ConnectionsFor(DatabaseLocation::Kind kind) const;

    // Reads the keys app_id, app_secret, identity_key, store_key, web_client_id,
    // token_lifetime_seconds (required) and timestamp_window_seconds, products_file,
    // legal_dir, threads, database, database_connections, cloud_save_key, level_count,
    // identity_verifier,
    // identity_jwks_file, identity_issuers, identity_clock_skew_seconds (optional; identity_key
    // only for the development verifier). Relative paths are taken from the file's folder.
    static std::optional<Settings> LoadFile(const std::filesystem::path& file, std::string* error);
    // For the embedded server of the desktop program: loads the file, or first creates it
    // with fresh random secrets, readable and writable only by the user.
    static std::optional<Settings> LoadOrCreate(const std::filesystem::path& file,
                                                std::string* error);
    static std::optional<Settings> Parse(const std::string& json, const std::filesystem::path& base,
                                         std::string* error);
    // The first missing or invalid required setting, or "" when the settings are usable.
    std::string Problem() const;
};

// Where the shipped products file and legal documents live (the build's assets/server).
std::filesystem::path DefaultAssetDir();

} // namespace tangle::server
