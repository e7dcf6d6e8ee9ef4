// The kill harness: a purchase of a coin pack by tangle-sim, a real process against the real
// game server behind a fault proxy, while the process is killed (SIGKILL) at one step of the
// purchase and the server fails in one way; then two more starts of the same user's data
// with a healthy server. Whatever happened, a paid purchase is granted exactly once (coins on
// the client, one paid order on the server) and a cancelled, declined or still pending one
// grants nothing. A few cases run always; TANGLE_KILL_MATRIX=full runs every product with
// every kill step and every fault, and every store answer with every kill step.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "../../integration/LoopbackGameServer.h"
#include "FaultProxy.h"
#include "SimProcess.h"
#include "app/shop/CoinPacks.h"
#include "app/shop/store/StorePurchasesFile.h"
#include "server/Server.h"
#include "server/api/PurchaseConsumption.h"
#include "server/http/ServerLog.h"
#include "server/store/SqliteStore.h"

namespace payments_harness {

namespace {

namespace fs = std::filesystem;

// How the store's purchase sheet is answered, and what the store does later.
enum class Answer { Buy, Cancel, Decline, Pending, PendingThenPurchased, PendingThenDeclined };

// Same order as the Answer enum, since values are cast to indexes and back. "buy" has to stay at
// 0: the loops over the other answers start at 1.
const std::vector<std::string>& AnswerNames() {
    static const std::vector<std::string> names = {
        "buy", "cancel", "decline", "pending", "pending_then_purchased", "pending_then_declined"};
    return names;
}

// A pending purchase counts as paid only if the store approves it later.
bool Paid(Answer a) {
    return a == Answer::Buy || a == Answer::PendingThenPurchased;
}

// Cases are written as brace lists in field order, so a new field belongs at the end with a
// default value.
struct Case {
    int slot; // coins_pack_<slot>
    Answer answer;
    Fault fault;            // during the purchase run only
    std::string killAt;     // "" runs through
    bool faultOnce = false; // only the first confirmation meets the fault
};

// Whether the player reached the store's sheet and paid there.
bool Charged(const Case& c) {
    // A process killed at after_launch never gets the sheet's answer, so even a "buy" case then
    // expects no order and no coins.
    return Paid(c.answer) && c.killAt != "after_launch";
}

// What Run found out about one case. When Run gives up early, the counts keep their zeros, so
// failure has to be read before them.
struct Outcome {
    Case c;
    bool killed = false;
    int grantsOnServer = 0;
    int coinsGranted = 0;  // client balance after the last start, minus the starting 100
    int coinsExpected = 0; // the pack's coins plus the server's bonus, per paid order
    size_t cachedPurchases = 0, storePurchases = 0;
    std::string failure; // "" when every promise held

    std::string Verdict() const {
        if (!failure.empty()) return failure;
        return grantsOnServer ? "granted once" : "nothing granted";
    }
};

std::string ProductOf(int slot) {
    return "coins_pack_" + std::to_string(slot);
}

int PackCoins(int slot) {
    int coins = 0;
    tangle::CoinPacks::TryGetCoinAmountForSlot(slot, coins);
    return coins;
}

// Starts after the purchase run: until two online ones in a row agree, at most this many.
constexpr int MaxRestarts = 6;

// The server consumes at the store of whichever run holds the purchase.
class RunStores final : public tangle::server::PurchaseConsumer {
  public:
    // Called by the worker threads while the server may be consuming for another case, hence the
    // lock.
    void Add(const fs::path& file) {
        std::lock_guard lock(mutex_);
        files_.insert(file);
    }
    // The token does not say which run it belongs to, so the files are asked in turn, and one that
    // does not hold it has to answer true as well. The first false ends the search and is passed
    // on with its error.
    bool Consume(const std::string&, const std::string& token, std::string* error) override {
        std::set<fs::path> files;
        {
            // Only the copy is made under the lock; the file work happens outside it, so a case
            // that is just starting does not wait in Add.
            std::lock_guard lock(mutex_);
            files = files_;
        }
        for (const auto& file : files)
            if (!tangle::shop::StorePurchasesFile(file).Consume(token, error)) return false;
        return true;
    }

  private:
    std::mutex mutex_;
    std::set<fs::path> files_;
};

// One game server serves all cases of the test, several at a time. What keeps them apart is that
// each case has its own directory, proxy and account, so nothing set or written for one may be
// shared with another.
class KillHarness : public ::testing::Test, protected tangle::testing::LoopbackGameServer {
  protected:
    void SetUp() override {
        // A failed assertion leaves SetUp here, before server is used.
        ASSERT_TRUE(StartServer("harness", 4));
        server->SetPurchaseConsumer(stores);
    }

    void TearDown() override {
        // After a failure the databases, client data and process output stay on disk for study.
        StopServer(/*keepFiles=*/HasFailure());
        if (HasFailure()) std::cout << "kill harness files kept in " << dir << "\n";
    }

    // The base URL is the proxy's, so the client's requests pass through it. The keys and app
    // values are copied from the server's settings so that both sides agree. With a timeout of 3
    // seconds the slow fault, half a second, still gets its answer, while a hanging one runs into
    // the timeout.
    fs::path WriteClientSettings(const fs::path& runDir, const std::string& baseUrl) {
        nlohmann::json client = {{"gameServerBaseUrl", baseUrl},
                                 {"appId", settings.appId},
                                 {"appSecret", settings.appSecret},
                                 {"googleWebClientId", settings.webClientId},
                                 {"timeoutSeconds", 3},
                                 {"devIdentityKey", settings.identityKey},
                                 {"devStoreKey", settings.storeKey}};
        fs::path file = runDir / "client-settings.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a process reads it.
        std::ofstream(file) << client.dump();
        return file;
    }

    // Server-side: the paid orders of a player and the coins their grants carry.
    std::pair<int, int> ServerGrants(const std::string& playerId) {
        std::string error;
        auto store = tangle::server::SqliteStore::Open(dir / "server.db", &error);
        int paid = 0, coins = 0;
        // -1 is below even an expected count of 0, so an unreadable database cannot pass as
        // "nothing granted".
        if (!store) return {-1, 0};
        for (const auto& order : store->Orders()) {
            if (order.playerId != playerId || order.status != "paid") continue;
            ++paid;
            // The slot is the number after the last underscore: coins_pack_3 gives 3. The pack's
            // coins are counted for the order itself; the stored grant adds only the bonus.
            coins += PackCoins(std::stoi(order.productId.substr(order.productId.rfind('_') + 1)));
            if (auto grant = store->FindGrantByOrder(order.orderNo)) {
                // Parsing without exceptions gives a discarded value for broken text, which is no
                // object and so adds no bonus.
                auto reward = nlohmann::json::parse(grant->rewardJson, nullptr, false);
                if (reward.is_object() && reward.value("coins", 0) > 0)
                    coins += reward.value("coins", 0);
            }
        }
        return {paid, coins};
    }

    // Runs one case from purchase to verdict: the purchase under the fault and the kill, then
    // healthy restarts until the balance stays the same, then a comparison of the client's coins
    // with the server's paid orders. It is called from several threads, so it keeps its state in
    // locals and shares only the server and stores.
    Outcome Run(const Case& c, int index) {
        Outcome o{c};
        const std::string label = "case-" + std::to_string(index);
        fs::path runDir = dir / label;
        fs::path data = runDir / "data";
        fs::create_directories(data);
        // Registered before the first start, because the server may consume the purchase while
        // that run is still going.
        stores->Add(data / tangle::shop::StorePurchasesFile::FileName);
        FaultProxy proxy(server->Port());
        fs::path clientSettings = WriteClientSettings(runDir, proxy.BaseUrl());
        // Each start uses the same data directory and account, so a restart carries on with what
        // the killed process left behind.
        const std::vector<std::string> common = {
            "--startup", "--data-dir", data.string(), "--client-settings", clientSettings.string(),
            "--account", label};
        auto with = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = common;
            args.insert(args.end(), extra.begin(), extra.end());
            return args;
        };
        // All three pending answers look alike at the sheet; what becomes of the purchase is
        // decided at the first restart.
        std::string sheet = c.answer == Answer::Buy       ? "buy"
                            : c.answer == Answer::Cancel  ? "cancel"
                            : c.answer == Answer::Decline ? "decline"
                                                          : "pending";
        std::map<std::string, std::string> env;
        if (!c.killAt.empty()) env["TANGLE_SIM_KILL_AT"] = c.killAt;

        // Set before the process starts and lifted only after it has ended, so the purchase run's
        // confirmations meet it and the restarts do not.
        proxy.SetFault(c.fault, c.faultOnce);
        SimResult buy = RunSim(with({"--buy", ProductOf(c.slot), "--store-answer", sheet}), env,
                               runDir, "1-buy");
        proxy.SetFault(Fault::None);
        o.killed = buy.signal == SIGKILL;
        // Any end other than an exit or SIGKILL is a failure of its own. The restarts still run,
        // so that the counts are filled in for the report.
        if (!o.killed && !buy.exited)
            o.failure = "purchase run ended by signal " + std::to_string(buy.signal);

        // Restarts with a healthy server until two online starts in a row agree (a start
        // that could not reach the server in time plays offline and recovers nothing).
        std::vector<std::string> later;
        // Without a later answer the list stays empty and the first restart is like the others.
        if (c.answer == Answer::PendingThenPurchased) later = {"--settle-pending", "approve"};
        if (c.answer == Answer::PendingThenDeclined) later = {"--settle-pending", "decline"};
        nlohmann::json start, previous;
        int maxCoinsSeen = 0;
        bool settled = false;
        // At least two online starts are needed. If the first recovers the purchase and prints
        // 600, the second has to print the same line before the case counts as settled; if it
        // prints something else, a third has to match the second.
        for (int restart = 1; restart <= MaxRestarts && !settled; ++restart) {
            // The store settles the pending purchase once, at the first restart; repeating the
            // option later would be a different scenario.
            SimResult run = RunSim(restart == 1 ? with(later) : common, {}, runDir,
                                   "restart-" + std::to_string(restart));
            nlohmann::json line = run.LastWith("coins");
            if (line.is_null()) {
                o.failure = "a restart printed no balance: " + run.errors;
                return o;
            }
            // Taken before offline starts are skipped, so coins that were shown once and
            // disappeared again still count as granted twice.
            maxCoinsSeen = std::max(maxCoinsSeen, line["coins"].get<int>());
            bool offline = std::any_of(run.lines.begin(), run.lines.end(), [](const auto& l) {
                return l.is_object() && l.value("event", "") == "play_offline";
            });
            // An offline start leaves previous alone: online, offline, online with equal lines is
            // settled.
            if (offline || run.LastWith("user_id").is_null()) continue;
            // The whole line is compared, not just the coins, so the counts of cached and store
            // purchases must have come to rest too.
            settled = !previous.is_null() && previous == line;
            previous = line;
            start = run.LastWith("user_id");
        }
        if (!settled) {
            o.failure = "not settled after " + std::to_string(MaxRestarts) + " restarts";
            return o;
        }
        const nlohmann::json& balance = previous;
        auto [grants, serverCoins] = ServerGrants(start["user_id"].get<std::string>());
        o.grantsOnServer = grants;
        // A new player starts with 100 coins, so a balance of 600 means 500 granted.
        o.coinsGranted = balance["coins"].get<int>() - 100;
        o.coinsExpected = serverCoins;
        o.cachedPurchases = balance["cached_purchases"].get<size_t>();
        o.storePurchases = balance["store_purchases"].get<size_t>();

        // A purchase run that ended wrongly keeps its own message, whatever the balances say.
        if (!o.failure.empty()) return o;
        // An uncharged case expects no order, which also makes coinsExpected 0, so a single extra
        // coin fails it. Leftover purchases are checked only for charged cases, because a pending
        // one may rightly remain.
        int expectedGrants = Charged(c) ? 1 : 0;
        // Too much is tested before too little. With 500 coins expected, a balance of 600 is
        // right, 1100 is DOUBLE and 100 is LOST. A case with one count too high and another too
        // low is reported as DOUBLE.
        if (grants > expectedGrants || o.coinsGranted > o.coinsExpected ||
            maxCoinsSeen - 100 > o.coinsExpected)
            o.failure = "DOUBLE";
        else if (grants < expectedGrants || o.coinsGranted < o.coinsExpected)
            o.failure = "LOST";
        else if (Charged(c) && (o.cachedPurchases != 0 || o.storePurchases != 0))
            o.failure = "paid but still cached or owned";
        return o;
    }

    // Spreads the cases over a few threads. The result vector has its full size from the start and
    // each index is taken by one worker, so the results need no lock and keep the order of the
    // cases.
    std::vector<Outcome> RunAll(const std::vector<Case>& cases) {
        std::vector<Outcome> outcomes(cases.size());
        std::atomic<size_t> next{0};
        unsigned workers = 4;
        // Text that is no number reads as 0 and is raised to one worker; with none, no case would
        // run and the test would pass empty.
        if (const char* jobs = std::getenv("TANGLE_JOBS")) workers = std::max(1, std::atoi(jobs));
        std::vector<std::thread> pool;
        for (unsigned w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                // The counter also moves on for the claim that ends a worker: 3 cases and 4
                // workers take the indexes 0 to 6, and the last four only stop the loops.
                for (size_t i; (i = next++) < cases.size();)
                    outcomes[i] = Run(cases[i], int(i));
            });
        for (auto& t : pool)
            t.join();
        return outcomes;
    }

    std::shared_ptr<RunStores> stores = std::make_shared<RunStores>();
};

// The steps tangle-sim kills itself at (TANGLE_SIM_KILL_AT), in the order a purchase passes
// them; "" runs through.
const std::vector<std::string>& KillPoints() {
    // These names have to match the ones tangle-sim knows. A name it does not reach in a plain
    // purchase fails the test, since both case lists run each step with "buy" and no fault.
    static const std::vector<std::string> points = {"",
                                                    "after_launch",
                                                    "after_store_answer",
                                                    "after_cache",
                                                    "during_submit",
                                                    "after_server_grant",
                                                    "during_reward"};
    return points;
}

// The short list, 23 cases: each kill step without a fault, each fault without a kill, four chosen
// pairs of both, and the store's other answers.
std::vector<Case> AlwaysCases() {
    std::vector<Case> cases;
    int slot = 0;
    // Walks through slots 1 to 8 and starts again: the seven kill steps take 1 to 7, the first
    // fault takes 8 and the second takes 1.
    auto next = [&] { return slot++ % 8 + 1; };
    for (const auto& kill : KillPoints())
        cases.push_back({next(), Answer::Buy, Fault::None, kill});
    for (Fault f : {Fault::Down, Fault::Slow, Fault::Http500, Fault::Http401, Fault::Timeout,
                    Fault::Malformed})
        cases.push_back({next(), Answer::Buy, f, ""});
    cases.push_back({next(), Answer::Buy, Fault::Slow, "during_submit"});
    cases.push_back({next(), Answer::Buy, Fault::Timeout, "after_cache"});
    // The fault hits only the first confirmation here; were it to stay, the client would not get a
    // usable answer and the run could not reach this step.
    cases.push_back({next(), Answer::Buy, Fault::Malformed, "during_reward", true});
    cases.push_back({next(), Answer::Buy, Fault::Http500, "after_server_grant", true});
    for (Answer a : {Answer::Cancel, Answer::Decline, Answer::Pending, Answer::PendingThenPurchased,
                     Answer::PendingThenDeclined})
        cases.push_back({next(), a, Fault::None, ""});
    // The process dies while the purchase is still pending, so the approval arrives in a run that
    // did not start the purchase.
    cases.push_back({next(), Answer::PendingThenPurchased, Fault::None, "after_store_answer"});
    return cases;
}

// Each slot has 7 kill steps times 13 fault settings, which is 91, plus 5 other answers times 7
// steps, which is 35. The 126 cases for each of 8 slots make 1008.
std::vector<Case> FullMatrix() {
    std::vector<Case> cases;
    for (int slot = 1; slot <= 8; ++slot) {
        // "Only once" is left out for the fault "none", where it would repeat the same case.
        for (const auto& kill : KillPoints())
            for (size_t f = 0; f < FaultNames().size(); ++f)
                for (bool once : {false, true})
                    if (!once || f != 0) cases.push_back({slot, Answer::Buy, Fault(f), kill, once});
        for (size_t a = 1; a < AnswerNames().size(); ++a)
            for (const auto& kill : KillPoints())
                cases.push_back({slot, Answer(a), Fault::None, kill});
    }
    return cases;
}

// Kill points down, faults across, for the purchases the store completes at once; then one
// line per case that failed or was answered otherwise.
void PrintTable(const std::vector<Outcome>& outcomes) {
    // Collected in memory and written in one go at the end, so the table is not broken up by other
    // output.
    std::ostringstream table;
    table << "\nKill harness: " << outcomes.size() << " runs. A cell: what every run of it "
          << "granted, client and server agreeing (once; none: nothing was charged; FAIL: a "
          << "promise broke), the number of runs, K when the process was killed at that step, "
          << "- when the run never reached it.\n";
    // Called once for lasting faults and once for faults on the first confirmation, since one cell
    // could not show both.
    auto matrix = [&](bool once) {
        table << "\nstore answer buy, fault "
              << (once ? "on the first confirmation only" : "for the whole purchase run") << "\n"
              << std::left << std::setw(20) << "kill \\ fault";
        for (const auto& f : FaultNames())
            table << std::setw(15) << f;
        table << "\n";
        for (const auto& kill : KillPoints()) {
            std::ostringstream row;
            // Stays false when no case used this kill step in this half, and the row is then left
            // out; the short list fills few rows of the second half.
            bool any = false;
            row << std::left << std::setw(20) << (kill.empty() ? "none" : kill);
            for (size_t f = 0; f < FaultNames().size(); ++f) {
                int runs = 0, killed = 0, bad = 0, granted = 0;
                for (const auto& o : outcomes)
                    if (o.c.answer == Answer::Buy && o.c.killAt == kill && size_t(o.c.fault) == f &&
                        o.c.faultOnce == once) {
                        ++runs;
                        killed += o.killed;
                        bad += !o.failure.empty();
                        granted += o.grantsOnServer > 0;
                    }
                std::string cell;
                if (runs) {
                    any = true;
                    // A failure outranks the other verdicts. Eight runs that were all killed and
                    // granted read "once 8K"; with two broken ones it is "2FAIL 8K". "K-" means
                    // that only some were killed, and "mixed" that only some were granted.
                    std::string verdict = bad               ? std::to_string(bad) + "FAIL"
                                          : granted == runs ? "once"
                                          : granted == 0    ? "none"
                                                            : "mixed";
                    cell = verdict + " " + std::to_string(runs) +
                           (killed == runs ? "K"
                            : killed       ? "K-"
                                           : "-");
                }
                row << std::setw(15) << cell;
            }
            if (any) table << row.str() << "\n";
        }
    };
    matrix(false);
    matrix(true);
    table << "\nStore answers other than buy:\n";
    for (size_t a = 1; a < AnswerNames().size(); ++a) {
        table << "  " << std::setw(24) << AnswerNames()[a];
        for (const auto& kill : KillPoints()) {
            // The faults need no columns here, because these answers are run without one.
            int runs = 0, bad = 0, grants = 0;
            for (const auto& o : outcomes)
                if (size_t(o.c.answer) == a && o.c.killAt == kill) {
                    ++runs;
                    bad += !o.failure.empty();
                    grants += o.grantsOnServer;
                }
            if (runs)
                table << (kill.empty() ? "none" : kill) << ": "
                      << (bad      ? "FAILED"
                          : grants ? "granted once"
                                   : "nothing")
                      << "  ";
        }
        table << "\n";
    }
    for (const auto& o : outcomes)
        if (!o.failure.empty())
            table << "FAILED " << ProductOf(o.c.slot)
                  << " answer=" << AnswerNames()[size_t(o.c.answer)]
                  << " fault=" << FaultName(o.c.fault)
                  << " kill=" << (o.c.killAt.empty() ? "none" : o.c.killAt) << ": " << o.failure
                  << " (server grants " << o.grantsOnServer << ", client +" << o.coinsGranted
                  << " of +" << o.coinsExpected << ")\n";
    std::cout << table.str() << std::flush;
}

} // namespace

TEST_F(KillHarness, APurchaseIsGrantedOnceWhateverIsKilledWhenAndHoweverTheServerFails) {
    // The variable may be unset, so the pointer is tested before a string is made from it. A value
    // other than "full" runs the short list.
    const char* matrix = std::getenv("TANGLE_KILL_MATRIX");
    bool full = matrix && std::string(matrix) == "full";
    std::vector<Outcome> outcomes = RunAll(full ? FullMatrix() : AlwaysCases());
    // Printed before the checks, so the whole picture appears even when many cases fail.
    PrintTable(outcomes);
    for (const auto& o : outcomes) {
        EXPECT_EQ(o.failure, "") << ProductOf(o.c.slot)
                                 << " answer=" << AnswerNames()[size_t(o.c.answer)]
                                 << " fault=" << FaultName(o.c.fault) << " kill=" << o.c.killAt;
        // Only a plain purchase has to reach its kill step. A fault can end the purchase earlier,
        // such as a 500 error that keeps the server from granting, and the case is then judged by
        // its grants alone.
        if (!o.c.killAt.empty() && o.c.fault == Fault::None && o.c.answer == Answer::Buy) {
            EXPECT_TRUE(o.killed) << "never reached " << o.c.killAt;
        }
    }
}

} // namespace payments_harness
