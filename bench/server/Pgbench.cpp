#include "Pgbench.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string_view>

#include "server/store/postgres/PostgresStore.h"

namespace servertest {

namespace {

std::string StoreStatement(std::string_view name) {
    for (const auto& s : tangle::server::PostgresStore::Statements()) {
        if (name == s.name) return s.sql;
    }
    return "";
}

// pgbench names its parameters :name where the store has $n.
std::string WithVariables(const std::string& sql) {
    return std::regex_replace(sql, std::regex(R"(\$(\d+))"), ":p$1");
}

} // namespace

PgbenchResult RunPgbench(const PostgresCluster& cluster, const std::string& database,
                         const std::filesystem::path& folder, int clients, int threads,
                         double seconds) {
    std::string save = StoreStatement("save_game_data"), load = StoreStatement("load_game_data");
    if (save.empty() || load.empty()) return {0, "the store has no save or load statement"};
    std::filesystem::path script = folder / "save_and_load.pgbench";
    // The player, key, value and time as text, as the server binds them.
    std::ofstream(script) << "\\set p1 :client_id + 1000000\n"
                          << "\\set p2 :client_id\n"
                          << "\\set p3 random(1, 1000000000)\n"
                          << "\\set p4 random(1, 1000000000)\n"
                          << WithVariables(save) << ";\n"
                          << WithVariables(load) << ";\n";
    std::string command = cluster.ProgramFolder() + "/pgbench -n -M prepared -h " +
                          cluster.SocketFolder() + " -p " + std::to_string(cluster.Port()) +
                          " -U tangle -c " + std::to_string(clients) + " -j " +
                          std::to_string(std::clamp(threads, 1, clients)) + " -T " +
                          std::to_string(std::max(1, static_cast<int>(seconds + 0.5))) + " -f " +
                          script.string() + " " + database + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {0, "pgbench did not start"};
    std::string output;
    std::array<char, 4096> chunk;
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        output.append(chunk.data(), n);
    int status = pclose(pipe);
    std::smatch tps;
    if (status != 0 || !std::regex_search(output, tps, std::regex(R"(tps = ([0-9.]+))")))
        return {0,
                "pgbench failed: " + output.substr(output.size() > 400 ? output.size() - 400 : 0)};
    // A transaction of the script is one save and one load.
    return {2 * std::stod(tps[1].str()), ""};
}

} // namespace servertest
