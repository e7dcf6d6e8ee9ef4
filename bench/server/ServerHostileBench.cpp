// How fast the game server answers a well-behaved player while others misbehave. One
// tangle-server program on SQLite; the probe is one signed-in player saving and loading its own
// key (each request timed on its own). Beside it, in turn:
//   quiet         nothing (the baseline);
//   slow_clients  200 connections that send their request one byte at a time, 20 bytes a second
//                 each, and never finish it;
//   idle          5,000 connections that send nothing;
//   huge          a stream of oversized requests: a 100 KB header line, 10,000 header lines, a
//                 1 MiB body, a declared 10 GB body, a signed body of JSON nested 100,000 deep;
//                 how long each kind takes to be refused is reported too (refused_*_ms, median);
//   garbage       a stream of connections writing 64 KiB of random bytes.
// Reports the probe's p50, p99 and max in milliseconds and its errors (any probe answer other
// than success fails the run). The idle case raises this process's open-file limit to 10,512
// (both ends of 5,000 sockets are this process's and the server's, which inherits the limit);
// where the system allows fewer it is skipped. --seconds=N sets how long the probe runs in each
// case (default 3).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstring>
#include <list>
#include <map>
#include <random>
#include <thread>

#include "ApiClient.h"
#include "ProgramSecrets.h"
#include "ServerProcess.h"
#include "TempDir.h"

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

double g_seconds = 3.0;
constexpr int kSlowClients = 200;
constexpr int kIdleConnections = 5000;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// Raises the soft limit on open files to at least `wanted`; false when the hard limit is lower.
bool AllowOpenFiles(rlim_t wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The server and the probing player. The open-file limit is raised before the program starts,
// so that it inherits it.
struct Target {
    servertest::TempDir temp{"tangle-server-hostile-"};
    servertest::ProgramSecrets secrets{"hostile"};
    bool manyFiles = AllowOpenFiles(2 * kIdleConnections + 512);
    std::unique_ptr<servertest::ServerProcess> server;
    std::unique_ptr<servertest::ApiClient> probe;
    std::string problem;

    Target() {
        secrets.WriteSettings(temp.path / "settings.json");
        server = std::make_unique<servertest::ServerProcess>(
            servertest::ProgramSecrets::Arguments((temp.path / "hostile.db").string(),
                                                  temp.path / "settings.json"),
            temp.path / "server.log");
        if (server->Port() == 0) {
            problem = "the server did not start: " + server->Log();
            return;
        }
        probe = secrets.Client(server->Port());
        auto answer = secrets.SignIn(*probe, "hostile-probe");
        if (answer.Code() != 0) problem = "sign-in refused: " + answer.body;
    }
    asio::ip::tcp::endpoint Endpoint() const {
        return {asio::ip::make_address("127.0.0.1"), server->Port()};
    }
};

Target& TheTarget() {
    static Target target;
    return target;
}

// Sends `bytes` on a fresh connection and waits for the first answer byte or the close; the
// time that took.
double TimeRefusal(const asio::ip::tcp::endpoint& endpoint, const std::string& bytes) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    auto start = Clock::now();
    boost::system::error_code ec;
    socket.connect(endpoint, ec);
    if (ec) return MillisecondsSince(start);
    asio::write(socket, asio::buffer(bytes), ec); // the server may close before the end
    char first = 0;
    socket.read_some(asio::buffer(&first, 1), ec);
    return MillisecondsSince(start);
}

// The oversized requests of the "huge" case, by name.
std::map<std::string, std::string> HugeRequests(const Target& target) {
    std::string head = "POST /api/v1/gamedata/save HTTP/1.1\r\nHost: t\r\n";
    std::string manyHeaders = "GET /health HTTP/1.1\r\nHost: t\r\n";
    for (int i = 0; i < 10000; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
    std::string nested = std::string(100000, '[') + std::string(100000, ']');
    std::string signedHead = head;
    for (const auto& [name, value] : target.probe->SignedHeaders())
        signedHead += name + ": " + value + "\r\n";
    signedHead += "Authorization: Bearer " + target.probe->bearer + "\r\n";
    return {
        {"header_line_100KB",
         "GET /health HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(100000, 'h') + "\r\n\r\n"},
        {"headers_10000", manyHeaders + "\r\n"},
        {"body_1MiB", head + "Content-Length: 1048576\r\n\r\n" + std::string(1 << 20, 'x')},
        {"declared_body_10GB", head + "Content-Length: 10000000000\r\n\r\n{"},
        {"nested_100000",
         signedHead + "Content-Length: " + std::to_string(nested.size()) + "\r\n\r\n" + nested},
    };
}

// Saves and loads through the probe for g_seconds; each request's time. Counts answers other
// than success.
std::vector<double> Probe(Target& target, int64_t& errors) {
    std::vector<double> times;
    auto end = Clock::now() + std::chrono::duration<double>(g_seconds);
    for (int i = 0; Clock::now() < end; ++i) {
        std::string value = "probe " + std::to_string(i);
        auto start = Clock::now();
        auto saved = target.probe->Post("/api/v1/gamedata/save",
                                        nlohmann::json{{"key", "probe"}, {"value", value}});
        times.push_back(MillisecondsSince(start));
        start = Clock::now();
        auto loaded = target.probe->Get("/api/v1/gamedata/load?key=probe");
        times.push_back(MillisecondsSince(start));
        errors += saved.Code() != 0;
        errors += loaded.Code() != 0 || loaded.Data().value("value", "") != value;
    }
    return times;
}

// Runs `disturb` on its own thread (it loops until `stop`) while the probe runs.
template <class Disturb>
std::vector<double> ProbeBeside(Target& target, int64_t& errors, Disturb disturb) {
    std::atomic<bool> stop{false};
    std::thread beside([&] { disturb(stop); });
    auto times = Probe(target, errors);
    stop = true;
    beside.join();
    return times;
}

enum class Case { Quiet, SlowClients, Idle, Huge, Garbage };

void Hostile(benchmark::State& state, Case which) {
    Target& target = TheTarget();
    if (!target.problem.empty()) {
        state.SkipWithError(target.problem.c_str());
        return;
    }
    if (which == Case::Idle && !target.manyFiles) {
        state.SkipWithError("the system allows too few open files for 5,000 connections");
        return;
    }
    std::vector<double> times;
    int64_t errors = 0;
    std::map<std::string, std::vector<double>> refusals;
    for (auto _ : state) {
        asio::io_context io;
        switch (which) {
        case Case::Quiet:
            times = Probe(target, errors);
            break;
        case Case::SlowClients: {
            std::list<asio::ip::tcp::socket> slow;
            for (int i = 0; i < kSlowClients; ++i)
                slow.emplace_back(io).connect(target.Endpoint());
            const std::string request =
                "POST /api/v1/gamedata/save HTTP/1.1\r\nHost: t\r\nX-Slow: " +
                std::string(4000, 's');
            times = ProbeBeside(target, errors, [&](std::atomic<bool>& stop) {
                for (size_t at = 0; !stop && at < request.size(); ++at) {
                    for (auto& socket : slow) {
                        boost::system::error_code ec;
                        asio::write(socket, asio::buffer(&request[at], 1), ec);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
            break;
        }
        case Case::Idle: {
            std::list<asio::ip::tcp::socket> idle;
            for (int i = 0; i < kIdleConnections; ++i)
                idle.emplace_back(io).connect(target.Endpoint());
            times = Probe(target, errors);
            break;
        }
        case Case::Huge: {
            auto requests = HugeRequests(target);
            times = ProbeBeside(target, errors, [&](std::atomic<bool>& stop) {
                while (!stop) {
                    for (const auto& [name, bytes] : requests)
                        refusals[name].push_back(TimeRefusal(target.Endpoint(), bytes));
                }
            });
            break;
        }
        case Case::Garbage: {
            std::mt19937 random(15);
            std::string garbage(64 * 1024, '\0');
            for (char& c : garbage)
                c = static_cast<char>(random());
            times = ProbeBeside(target, errors, [&](std::atomic<bool>& stop) {
                while (!stop)
                    TimeRefusal(target.Endpoint(), garbage);
            });
            break;
        }
        }
    }
    state.counters["requests"] = static_cast<double>(times.size());
    state.counters["p50_ms"] = Percentile(times, 0.50);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["max_ms"] = Percentile(times, 1.0);
    state.counters["errors"] = static_cast<double>(errors);
    for (const auto& [name, values] : refusals)
        state.counters["refused_" + name + "_ms"] = Percentile(values, 0.50);
    if (errors > 0) state.SkipWithError("the probe was not served");
}

BENCHMARK_CAPTURE(Hostile, quiet, Case::Quiet)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hostile, slow_clients, Case::SlowClients)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hostile, idle, Case::Idle)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hostile, huge, Case::Huge)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hostile, garbage, Case::Garbage)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Our own flag first; the rest goes to Google Benchmark.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
            g_seconds = std::clamp(std::atof(argv[i] + 10), 0.1, 600.0);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
