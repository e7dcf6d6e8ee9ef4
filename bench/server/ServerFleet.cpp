#include "ServerFleet.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace servertest {

namespace {

constexpr const char* kAppId = "load-app";
constexpr const char* kAppSecret = "load-secret";
constexpr const char* kIdentityKey = "load-identity";
constexpr const char* kStoreKey = "load-store";
constexpr const char* kWebClientId = "load-client";

} // namespace

std::string ServerFleet::Start(const FleetSpec& spec) {
    std::string db = "sqlite:" + (temp_.path / "load.db").string(), why;
    if (spec.postgres) {
        cluster_ = PostgresCluster::Start(&why);
        if (!cluster_) return why;
        database_ = cluster_->CreateDatabase();
        db = cluster_->Url(database_);
    } else if (spec.servers > 1) {
        return "several servers need --backend=postgresql";
    }
    nlohmann::json settings{{"app_id", kAppId},
                            {"app_secret", kAppSecret},
                            {"identity_key", kIdentityKey},
                            {"store_key", kStoreKey},
                            {"web_client_id", kWebClientId},
                            {"token_lifetime_seconds", 3600}};
    if (spec.dbConnections > 0) settings["database_connections"] = spec.dbConnections;
    if (spec.threads > 0) settings["threads"] = spec.threads;
    std::ofstream(temp_.path / "settings.json") << settings.dump();
    for (int i = 0; i < spec.servers; ++i) {
        servers_.push_back(std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", db, "--settings",
                                     (temp_.path / "settings.json").string()},
            temp_.path / ("server" + std::to_string(i) + ".log"),
            spec.program.empty() ? ServerProgram() : spec.program));
        if (servers_.back()->Port() == 0)
            return "a server did not start: " + servers_.back()->Log();
    }
    return "";
}

std::vector<LoadTarget> ServerFleet::Targets() const {
    std::vector<LoadTarget> targets;
    for (const auto& s : servers_)
        targets.push_back({s->Port(), s->Pid()});
    return targets;
}

LoadSpec ServerFleet::Load(Workload workload, int connections, double seconds) const {
    LoadSpec spec;
    spec.workload = workload;
    spec.connections = connections;
    spec.seconds = seconds;
    spec.appId = kAppId;
    spec.appSecret = kAppSecret;
    spec.identityKey = kIdentityKey;
    spec.identityAudience = kWebClientId;
    spec.storeKey = kStoreKey;
    return spec;
}

} // namespace servertest
