#include "LoadClient.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <wire/DevIdentityToken.h>
#include <wire/PurchaseToken.h>

#include "ApiClient.h"

namespace servertest {

namespace {

int64_t Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

struct Worker {
    std::unique_ptr<ApiClient> client;
    size_t target = 0;
    std::string key;
    std::string lastValue;
    std::vector<double> latenciesMs;
    int64_t errors = 0;
    int64_t lostWrites = 0;
};

std::unique_ptr<ApiClient> Client(const LoadTarget& target, const LoadSpec& spec) {
    auto client = std::make_unique<ApiClient>(target.port);
    client->signing = {spec.appId, spec.appSecret, nullptr};
    return client;
}

template <class Request> ApiAnswer Timed(Worker& w, Request&& request) {
    auto start = std::chrono::steady_clock::now();
    ApiAnswer answer = request();
    w.latenciesMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    return answer;
}

// An answer of the API's envelope that reports success.
bool Ok(const ApiAnswer& answer) {
    return answer.status == 200 && answer.Code() == 0;
}

// The value a load answered; "" for none (a null value is a save that was lost, not a reason
// to stop the load).
std::string LoadedValue(const ApiAnswer& answer) {
    const auto& value =
        answer.Data().is_object() ? answer.Data()["value"] : nlohmann::ordered_json();
    return value.is_string() ? value.get<std::string>() : "";
}

void SaveAndLoad(Worker& w, int64_t seq, const LoadSpec& spec) {
    std::string value =
        R"({"seq":)" + std::to_string(seq) + R"(,"coins":)" + std::to_string(seq * 7) + "}";
    auto saved = Timed(w, [&] {
        return w.client->Post("/api/v1/gamedata/save",
                              nlohmann::json{{"key", w.key}, {"value", value}});
    });
    w.lastValue = value;
    auto loaded =
        Timed(w, [&] { return w.client->Get("/api/v1/gamedata/load?key=" + Escape(w.key)); });
    w.errors += !Ok(saved) + !Ok(loaded);
    if (spec.checkAnswers && LoadedValue(loaded) != value) ++w.lostWrites;
}

void Purchase(Worker& w, int64_t seq, const LoadSpec& spec) {
    auto created = Timed(w, [&] {
        return w.client->Post("/api/v1/recharge/create",
                              nlohmann::json{{"product_id", "coins_pack_1"}});
    });
    w.errors += !Ok(created);
    std::string orderNo = created.Data().value("order_no", "");
    Bus::PurchasePayload payload;
    payload.product_id = "coins_pack_1";
    payload.order_id = "GPA.load-" + orderNo;
    payload.obfuscated_account_id = orderNo;
    payload.purchase_time = Now() * 1000;
    payload.nonce = w.key + "-" + std::to_string(seq);
    auto submitted = Timed(w, [&] {
        return w.client->Post(
            "/api/v1/recharge/submit",
            nlohmann::json{{"order_no", orderNo},
                           {"product_id", "coins_pack_1"},
                           {"purchase_token", Bus::PurchaseToken::Issue(payload, spec.storeKey)},
                           {"order_id", payload.order_id}});
    });
    if (!Ok(submitted) || (spec.checkAnswers && submitted.Data().value("status", "") != "paid"))
        ++w.errors;
}

void Health(Worker& w) {
    auto answer = Timed(w, [&] { return w.client->Raw("GET", "/health", "", {}); });
    if (answer.status != 200) ++w.errors;
}

// What the events players did, together.
struct EventTotals {
    int64_t stored = 0, errors = 0;
    double seconds = 0; // from the start to the last answer
    std::mutex mutex;
};

// One events player's share of the load: a batch at each of its slots, paced on the wall clock
// so the players together send spec.eventsPerSecond.
void SendEvents(Worker& w, int index, const LoadSpec& spec,
                std::chrono::steady_clock::time_point start,
                std::chrono::steady_clock::time_point deadline, EventTotals& totals) {
    const double batchesPerSecond =
        double(spec.eventsPerSecond) / spec.eventBatch / spec.eventConnections;
    const auto every = std::chrono::duration<double>(1.0 / batchesPerSecond);
    // The players' slots are spread over one interval, not all at its start.
    auto slot = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            every * (double(index) / spec.eventConnections));
    int64_t stored = 0, errors = 0;
    for (int64_t seq = 0; slot < deadline; ++seq) {
        std::this_thread::sleep_until(slot);
        nlohmann::json events = nlohmann::json::array();
        for (int k = 0; k < spec.eventBatch; ++k) {
            events.push_back({{"id", "ev-" + std::to_string(seq) + "-" + std::to_string(k)},
                              {"type", k % 2 ? "win" : "start"},
                              {"level", (seq + k) % 800},
                              {"time", Now()},
                              {"seconds", 30 + k},
                              {"moves", 10 + k},
                              {"tools_used", k % 3}});
        }
        auto answer = w.client->Post("/api/v1/events", nlohmann::json{{"events", events}});
        if (Ok(answer))
            stored += answer.Data().value("stored", 0);
        else
            ++errors;
        slot += std::chrono::duration_cast<std::chrono::steady_clock::duration>(every);
    }
    const double busy =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::lock_guard lock(totals.mutex);
    totals.stored += stored;
    totals.errors += errors;
    totals.seconds = std::max(totals.seconds, busy);
}

void SignIn(Worker& w, int index, const LoadSpec& spec) {
    Bus::DevIdentityClaims claims;
    claims.aud = spec.identityAudience;
    claims.sub = "load-player-" + std::to_string(index);
    claims.exp = Now() + 3600;
    auto auth = w.client->Post(
        "/api/v1/auth/google",
        nlohmann::json{{"id_token", Bus::DevIdentityToken::Mint(claims, spec.identityKey)}});
    w.client->bearer = auth.Data().value("token", "");
}

double CpuSeconds(const std::vector<LoadTarget>& targets) {
    double total = 0;
    for (const LoadTarget& t : targets)
        total += ProcessCpuSeconds(t.pid);
    return total;
}

} // namespace

double ProcessCpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold spaces; the fields after it are counted from ')'.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field && i <= 15; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessRssMb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024; // in kB
    }
    return 0;
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

LoadResult RunLoad(const std::vector<LoadTarget>& targets, const LoadSpec& spec) {
    std::vector<Worker> workers(spec.connections);
    for (int i = 0; i < spec.connections; ++i) {
        Worker& w = workers[i];
        w.target = i % targets.size();
        w.client = Client(targets[w.target], spec);
        if (spec.workload != Workload::Health) SignIn(w, i, spec);
        w.key = "com.tangle.game.player_data." + std::to_string(i);
    }

    const int eventPlayers = spec.eventsPerSecond > 0 ? spec.eventConnections : 0;
    std::vector<Worker> eventWorkers(eventPlayers);
    for (int i = 0; i < eventPlayers; ++i) {
        Worker& w = eventWorkers[i];
        w.target = i % targets.size();
        w.client = Client(targets[w.target], spec);
        SignIn(w, spec.connections + i, spec);
    }
    EventTotals eventTotals;

    double cpuBefore = CpuSeconds(targets);
    auto start = std::chrono::steady_clock::now();
    auto deadline = start + std::chrono::duration<double>(spec.seconds);
    std::vector<std::thread> threads;
    threads.reserve(workers.size());
    for (Worker& w : workers) {
        threads.emplace_back([&w, deadline, &spec] {
            for (int64_t seq = 0; std::chrono::steady_clock::now() < deadline; ++seq) {
                switch (spec.workload) {
                case Workload::SaveAndLoad:
                    SaveAndLoad(w, seq, spec);
                    break;
                case Workload::Purchase:
                    Purchase(w, seq, spec);
                    break;
                case Workload::Health:
                    Health(w);
                    break;
                }
            }
        });
    }
    for (int i = 0; i < eventPlayers; ++i) {
        threads.emplace_back([&, i, start, deadline] {
            SendEvents(eventWorkers[i], i, spec, start,
                       std::chrono::time_point_cast<std::chrono::steady_clock::duration>(deadline),
                       eventTotals);
        });
    }
    for (auto& t : threads)
        t.join();
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LoadResult result;
    result.serverCpuSeconds = CpuSeconds(targets) - cpuBefore;
    result.eventsStored = eventTotals.stored;
    result.eventErrors = eventTotals.errors;
    // Over the time offered to the senders, or longer when they fell behind.
    result.eventsPerSecond =
        double(eventTotals.stored) / std::max(spec.seconds, eventTotals.seconds);
    for (const LoadTarget& t : targets)
        result.serverRssMb += ProcessRssMb(t.pid);

    std::vector<double> all;
    for (Worker& w : workers) {
        if (spec.checkAnswers && spec.workload == Workload::SaveAndLoad) {
            // The last value written must read back from a fresh connection to another server.
            auto check = Client(targets[(w.target + 1) % targets.size()], spec);
            check->bearer = w.client->bearer;
            auto final = check->Get("/api/v1/gamedata/load?key=" + Escape(w.key));
            if (LoadedValue(final) != w.lastValue) ++result.lostWrites;
        }
        result.errors += w.errors;
        result.lostWrites += w.lostWrites;
        all.insert(all.end(), w.latenciesMs.begin(), w.latenciesMs.end());
    }
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) {
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
    };
    result.requests = static_cast<int64_t>(all.size());
    result.perSecond = static_cast<double>(all.size()) / elapsed;
    result.p50Ms = percentile(0.50);
    result.p99Ms = percentile(0.99);
    return result;
}

} // namespace servertest
