/*
 * Turns a JSON settings file into a checked Settings value, or into one message that says what is
 * wrong. LoadOrCreate writes a file with fresh keys when none exists and then goes through
 * LoadFile, which reads the text and hands it to Parse. Parse reads the keys, checks the counts it
 * has to narrow, resolves file paths against the settings file's folder and finally asks Problem
 * whether the result is usable. A zero thread or connection count means not set, and ThreadsFor
 * and ConnectionsFor replace it for the kind of database in use.
 */
#include "server/Settings.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <wire/Crypto.h>

namespace tangle::server {

using nlohmann::json;

int64_t Settings::Now() const {
    if (clock) return clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::filesystem::path DefaultAssetDir() {
#ifdef TANGLE_SERVER_ASSET_DIR
    return TANGLE_SERVER_ASSET_DIR;
#else
    // Without the build's macro the folder is relative, so it is found from the process's working
    // directory.
    return "assets/server";
#endif
}

namespace {

// The ranges a number setting may take. Beyond them the server would not work: a window that
// overflows when added to the clock refuses every request; tens of thousands of threads abort.
struct Range {
    const char* key;
    int64_t max; // and at least 1
};
constexpr Range kTokenLifetime{"token_lifetime_seconds", 2147483647};
constexpr Range kTimestampWindow{"timestamp_window_seconds", 24 * 3600};
constexpr Range kThreads{"threads", 256};
constexpr Range kLevelCount{"level_count", Bus::SnapshotCaps::MaxLevel};

// Returns an empty string for a good value, else the whole message. Both ends are allowed: with
// kThreads, 1 and 256 pass while 0 and 257 are refused.
std::string OutOfRange(const Range& range, int64_t value) {
    if (value >= 1 && value <= range.max) return "";
    return std::string("setting \"") + range.key + "\" must be positive and at most " +
           std::to_string(range.max) + ", not " + std::to_string(value);
}

} // namespace

int DefaultThreads() {
    // One for every four cores: measured with the load bench on 15 cores, 3 or 4 threads
    // answered more requests, and sooner, than 8 or 15, whose hand-overs through the shared
    // event queue cost more than the parallel work gains (a request holds its thread only
    // for a short read, or while its write commits).
    int64_t cores = std::thread::hardware_concurrency();
    // Adding 3 before dividing rounds up: 15 cores give 18 / 4 = 4 threads, and 9 give 3. The
    // clamp lifts small machines to 2, and also covers hardware_concurrency returning 0 when the
    // count is unknown.
    return static_cast<int>(std::clamp<int64_t>((cores + 3) / 4, 2, kThreads.max));
}

// The checks stop at the first problem, so the caller sees one message at a time. Parse calls this
// last; it also serves a Settings filled in by code, which never passed through Parse.
std::string Settings::Problem() const {
    if (appId.empty()) return "setting \"app_id\" is missing";
    if (appSecret.empty()) return "setting \"app_secret\" is missing";
    if (identityVerifier == "development") {
        if (identityKey.empty()) return "setting \"identity_key\" is missing";
    } else if (identityVerifier == "production") {
        if (identityJwksFile.empty()) return "setting \"identity_jwks_file\" is missing";
        if (identityIssuers.empty()) return "setting \"identity_issuers\" is missing";
        if (identityClockSkewSeconds < 0 || identityClockSkewSeconds > 600) {
            return "setting \"identity_clock_skew_seconds\" must be between 0 and 600";
        }
    } else {
        return "setting \"identity_verifier\" must be \"development\" or \"production\"";
    }
    if (storeKey.empty()) return "setting \"store_key\" is missing";
    if (webClientId.empty()) return "setting \"web_client_id\" is missing";
    // With threads left at 0, ThreadsFor gives DefaultThreads, which is already within 2 to 256,
    // so the kThreads check can fail only for a count that was set explicitly.
    for (auto [range, value] :
         {std::pair{kTokenLifetime, tokenLifetimeSeconds},
          std::pair{kTimestampWindow, timestampWindowSeconds},
          std::pair{kThreads, int64_t{ThreadsFor(DatabaseLocation::Kind::Sqlite)}},
          std::pair{kLevelCount, levelCount}}) {
        if (std::string problem = OutOfRange(range, value); !problem.empty()) return problem;
    }
    if (databaseConnections < 0) return "setting \"database_connections\" must be positive";
    // The member has a default, so it is empty only when something made it so, such as an empty
    // string in the file, which Read accepts for an optional key.
    if (cloudSaveKey.empty()) return "setting \"cloud_save_key\" is empty";
    return "";
}

namespace {
// One number for both, so that by default each PostgreSQL handler thread can have a connection of
// its own while it waits on the database.
constexpr int kPostgresThreadsAndConnections = 16;
constexpr int kSqliteConnections = 8;
} // namespace

int Settings::ThreadsFor(DatabaseLocation::Kind kind) const {
    if (threads != 0) return threads;
    return kind == DatabaseLocation::Kind::Postgres ? kPostgresThreadsAndConnections
                                                    : DefaultThreads();
}

int Settings::ConnectionsFor(DatabaseLocation::Kind kind) const {
    if (databaseConnections != 0) return databaseConnections;
    return kind == DatabaseLocation::Kind::Postgres ? kPostgresThreadsAndConnections
                                                    : kSqliteConnections;
}

// Reads one setting. Messages name the key but never echo the value (it may be a secret).
template <class T>
static bool Read(const json& root, const char* key, bool required, T& out, std::string* error) {
    auto fail = [&](const char* problem) {
        if (error) *error = std::string("setting \"") + key + "\" " + problem;
        return false;
    };
    auto it = root.find(key);
    // An explicit null counts as absent, and out keeps the value it came in with, which is how the
    // defaults survive.
    if (it == root.end() || it->is_null()) return required ? fail("is missing") : true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return fail("must be a string");
        out = it->get<std::string>();
        if (required && out.empty()) return fail("is empty");
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        if (!it->is_array()) return fail("must be an array of strings");
        // The file's list replaces what out held instead of adding to it. A bad item leaves out
        // partly filled, and Parse then drops the whole object.
        out.clear();
        for (const auto& item : *it) {
            if (!item.is_string() || item.get<std::string>().empty()) {
                return fail("must be an array of strings");
            }
            out.push_back(item.get<std::string>());
        }
    } else {
        if (!it->is_number_integer()) return fail("must be a whole number");
        out = it->get<int64_t>();
    }
    return true;
}

std::optional<Settings> Settings::Parse(const std::string& text, const std::filesystem::path& base,
                                        std::string* error) {
    // The false argument makes the library return a discarded value for malformed text where it
    // would otherwise throw.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error) *error = "settings are not a JSON object";
        return std::nullopt;
    }
    Settings s;
    std::string products, legal, database, jwks;
    int64_t threads = DefaultThreads(), connections = 0;
    // Remembered apart from the values, since threads already holds a default and 0 connections
    // means not given.
    bool threadsGiven = root.contains("threads"),
         connectionsGiven = root.contains("database_connections");
    if (!Read(root, "app_id", true, s.appId, error) ||
        !Read(root, "app_secret", true, s.appSecret, error) ||
        !Read(root, "identity_key", false, s.identityKey, error) ||
        !Read(root, "identity_verifier", false, s.identityVerifier, error) ||
        !Read(root, "identity_jwks_file", false, jwks, error) ||
        !Read(root, "identity_issuers", false, s.identityIssuers, error) ||
        !Read(root, "identity_clock_skew_seconds", false, s.identityClockSkewSeconds, error) ||
        !Read(root, "store_key", true, s.storeKey, error) ||
        !Read(root, "web_client_id", true, s.webClientId, error) ||
        !Read(root, "token_lifetime_seconds", true, s.tokenLifetimeSeconds, error) ||
        !Read(root, "timestamp_window_seconds", false, s.timestampWindowSeconds, error) ||
        !Read(root, "products_file", false, products, error) ||
        !Read(root, "legal_dir", false, legal, error) ||
        !Read(root, "threads", false, threads, error) ||
        !Read(root, "database", false, database, error) ||
        !Read(root, "database_connections", false, connections, error) ||
        !Read(root, "cloud_save_key", false, s.cloudSaveKey, error) ||
        !Read(root, "level_count", false, s.levelCount, error)) {
        return std::nullopt;
    }
    // Checked before it is narrowed, so that 2^32 + 4 is not read as 4.
    if (std::string problem = OutOfRange(kThreads, threads); !problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    if (connectionsGiven && connections <= 0) {
        if (error) *error = "setting \"database_connections\" must be positive";
        return std::nullopt;
    }
    if (threadsGiven) s.threads = static_cast<int>(threads);
    // Large counts are lowered, not refused: 5000 becomes 1024. Zero can only mean that the key
    // was absent, and it stays 0 so that ConnectionsFor chooses.
    s.databaseConnections = static_cast<int>(std::clamp<int64_t>(connections, 0, 1024));
    if (!database.empty()) {
        std::string why;
        s.database = DatabaseLocation::Parse(database, base, &why);
        if (!s.database) {
            if (error) *error = "setting \"database\": " + why;
            return std::nullopt;
        }
    }
    // The / operator keeps an absolute path as it is and puts a relative one under base.
    if (!jwks.empty()) s.identityJwksFile = base / jwks;
    if (!products.empty()) s.productsFile = base / products;
    if (!legal.empty()) s.legalDir = base / legal;
    std::string problem = s.Problem();
    if (!problem.empty()) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return s;
}

std::optional<Settings> Settings::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read settings file " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    // Parse reports into a local so that the file's name can be put in front of its message.
    auto settings = Parse(text.str(), file.parent_path(), &problem);
    if (!settings && error) *error = file.string() + ": " + problem;
    return settings;
}

} // namespace tangle::server

namespace tangle::server {

std::optional<Settings> Settings::LoadOrCreate(const std::filesystem::path& file,
                                               std::string* error) {
    namespace fs = std::filesystem;
    if (!fs::exists(file)) {
        // No identity_verifier is written, so the default, development, applies, and it needs the
        // identity_key made here. The lifetime of 30 days is 2592000 seconds, well within the
        // allowed range.
        json fresh = {{"app_id", "tangle-desktop"},
                      {"app_secret", Bus::Crypto::RandomHex(32)},
                      {"identity_key", Bus::Crypto::RandomHex(32)},
                      {"store_key", Bus::Crypto::RandomHex(32)},
                      {"web_client_id", "tangle-desktop.local"},
                      {"token_lifetime_seconds", 30 * 24 * 3600}};
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        // Written beside the target, under a name such as settings.json.new, and renamed at the
        // end, so the final name does not appear until the writing is over.
        fs::path temp = file;
        temp += ".new";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) {
                if (error) *error = "cannot create settings file " + file.string();
                return std::nullopt;
            }
        }
        // Restrict the file before the secrets go in.
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, ec);
        // Opening with trunc empties the existing file but keeps its permissions. The stream is a
        // temporary, so it is closed, and its buffer flushed, before the rename.
        std::ofstream(temp, std::ios::binary | std::ios::trunc) << fresh.dump(2) << "\n";
        fs::rename(temp, file, ec);
        if (ec) {
            if (error)
                *error = "cannot create settings file " + file.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return LoadFile(file, error);
}

} // namespace tangle::server
