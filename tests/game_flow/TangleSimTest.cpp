/*
 * Runs the built tangle-sim as a separate process and checks its exit status, its JSON on standard
 * output and its messages on standard error. Sim starts the program through the shell and gathers
 * the three, Result turns a successful run into one JSON value, and ActionLines picks out the
 * lines of a startup run. The SimOptions tests call the option parser directly instead, without a
 * process. The startup test chains several runs over one directory tree, so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim/SimOptions.h"
#include "game_flow/FlowWorld.h"

using tangle::sim::ParseSimOptions;
using tangle::testing::FixturePath;

namespace {

// The status stays -1 if the program could not be started or did not exit normally, so no test can
// take such a run for a success.
struct SimRun {
    int status = -1;
    std::string out, err;
};

// Runs the built tangle-sim with arguments (already shell-quoted where needed).
SimRun Sim(const std::string& args) {
    // One file per run: ctest runs the tests of this file in parallel processes.
    static int runs = 0;
    const std::string errFile = ::testing::TempDir() + "tangle_sim_err_" +
                                std::to_string(getpid()) + "_" + std::to_string(++runs) + ".txt";
    // popen hands back standard output alone, so standard error goes to a file and is read
    // afterwards. The arguments pass through the shell, which is why callers quote paths and tap
    // lists.
    const std::string command =
        std::string(TANGLE_BINARY_DIR) + "/bin/tangle-sim " + args + " 2>" + errFile;
    SimRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    // Appends exactly the number of bytes read, since the buffer is not ended by a zero. The loop
    // stops when fread returns 0.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    // pclose waits for the program to end, so the error file is complete when it is read below.
    // The raw value is a wait status, and the exit code has to be taken out of it.
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (FILE* err = fopen(errFile.c_str(), "r")) {
        while (size_t n = fread(buffer.data(), 1, buffer.size(), err))
            run.err.append(buffer.data(), n);
        fclose(err);
    }
    std::remove(errFile.c_str());
    return run;
}

// For runs that must succeed and print one JSON document. Parsing with exceptions off gives a
// discarded value on bad text, which is reported together with the output. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
nlohmann::json Result(const SimRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    auto json = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << run.out;
    return json;
}

std::string Level(const std::string& fixture) {
    return "--level '" + FixturePath(fixture) + "'";
}

} // namespace

TEST(TangleSim, PlaysAFixtureToAWin) {
    auto json = Result(Sim(Level("quick_win") + " --taps '0,1 1,1'"));
    EXPECT_EQ(json["outcome"], "won");
    EXPECT_EQ(json["taps_applied"], 2);
    EXPECT_EQ(json["taps_refused"], 0);
    EXPECT_EQ(json["rolls_left"], 0);
    EXPECT_EQ(json["coins"], 150) << "100 to start and the coin pile's 50";
    EXPECT_GT(json["frames"].get<int>(), 60);
    // Compares the whole output of two further runs, so a difference in any printed field, the
    // frame count included, fails the test.
    EXPECT_EQ(Sim(Level("quick_win") + " --taps '0,1 1,1'").out,
              Sim(Level("quick_win") + " --taps '0,1 1,1'").out)
        << "a run is repeatable";
}

// Five taps are given and both counts are checked: four applied and one refused. A refused tap
// does not stop the run, as the later taps still lead to the loss.
TEST(TangleSim, PlaysAFixtureToALossAndCountsRefusedTaps) {
    auto json = Result(Sim(Level("quick_loss") + " --taps '0,0 0,0 1,0 2,0 3,0'"));
    EXPECT_EQ(json["outcome"], "lost");
    EXPECT_EQ(json["taps_applied"], 4);
    EXPECT_EQ(json["taps_refused"], 1) << "the second tap on a cell finds no roll";
    EXPECT_EQ(json["rolls_left"], 4);
    EXPECT_EQ(json["coins"], 100);
}

TEST(TangleSim, UnfinishedLevelIsStillPlaying) {
    auto json = Result(Sim(Level("quick_win") + " --taps '0,1'"));
    EXPECT_EQ(json["outcome"], "playing");
    EXPECT_EQ(json["rolls_left"], 1);
}

// The same taps are played with and without the revive. With it the 1000 coins are spent and play
// goes on, and without it the level is lost and the coins stay, so the difference comes from the
// option alone.
TEST(TangleSim, RevivesOnceAfterALossWithItsFreeCollection) {
    auto json =
        Result(Sim(Level("revive_frees") + " --coins 1000 --revive --taps '0,0 1,0 2,0 3,0'"));
    EXPECT_EQ(json["coins"], 0) << "the revive cost 1000";
    EXPECT_EQ(json["outcome"], "playing") << "the filled roll freed its container";
    auto without = Result(Sim(Level("revive_frees") + " --coins 1000 --taps '0,0 1,0 2,0 3,0'"));
    EXPECT_EQ(without["outcome"], "lost");
    EXPECT_EQ(without["coins"], 1000);
}

TEST(TangleSim, UsesToolsBeforeTheGivenTap) {
    // The number after @ is the tap the tool comes before, counted from 1. With two taps, 3 means
    // after both of them.
    auto json = Result(Sim(Level("flow_force_collect") +
                           " --items force_collect=1 --tool force_collect@3 --taps '0,0 1,0'"));
    EXPECT_EQ(json["rolls_left"], 3) << "the collected full roll left its container";
    EXPECT_EQ(json["coins"], 100) << "the item paid";
    // Without shuffle items the tool is paid in coins: 600 - 500 leaves 100. The first run had an
    // item, so its coins stayed at 100.
    auto paid = Result(Sim(Level("quick_win") + " --coins 600 --tool shuffle@1 --taps '0,1'"));
    EXPECT_EQ(paid["coins"], 100) << "a shuffle without items costs 500";
}

TEST(TangleSim, ShippedLevelByIndex) {
    auto json = Result(Sim("--level-index 0"));
    EXPECT_EQ(json["outcome"], "playing");
    EXPECT_EQ(json["taps_applied"], 0);
    EXPECT_GT(json["rolls_left"].get<int>(), 0);
}

// Bad options, unreadable levels and taps off the board end alike: status 2, a message on standard
// error and nothing on standard output. Messages are matched as parts, so the full fixture path in
// front of them does not matter.
TEST(TangleSim, BadInputExitsWithStatusTwoAndAMessage) {
    struct Case {
        std::string args, message;
    };
    // Some cases sit just past a limit. On the 2 x 2 board the columns are 0 and 1, so tap 2,0 is
    // outside. With one tap a tool can be used at 1 or 2, so shuffle@3 is refused.
    const Case cases[] = {
        {"--level /no/such/level.json", "/no/such/level.json: cannot be read"},
        {Level("bad_not_json"), "bad_not_json.json: not valid JSON (at byte 43)"},
        {Level("bad_prefix_only"), "bad_prefix_only.json: the text is empty"},
        {Level("empty"), "empty.json: the text is empty"},
        {Level("bad_wrong_type"), "gridSize.x: expected an integer, got \"two\""},
        {Level("quick_win") + " --taps '2,0'", "tap 2,0 is outside the 2 x 2 board"},
        {Level("quick_win") + " --taps '0,-1'", "outside"},
        {Level("quick_win") + " --taps 'a,b'", "--taps: expected taps as x,y with whole numbers"},
        {"--frobnicate", "unknown option '--frobnicate'"},
        {"--level-index 5000", "there is no shipped level 5000"},
        {"--level-index 1000000000",
         "--level-index: expected a whole number from 0 to 9999, got '1000000000'"},
        {Level("quick_win") + " --level-index 1000000000", "expected a whole number from 0 to"},
        {"--coins -5", "--coins: expected a whole number from 0 to"},
        {"--tool hammer@1", "unknown tool"},
        {"--items gold=3", "unknown item"},
        {Level("quick_win") + " --tool shuffle@3 --taps '0,1'",
         "the last point a tool can be used"},
        {"--coins", "needs a value"},
    };
    for (const Case& c : cases) {
        SimRun run = Sim(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << c.args;
    }
}

// A timed tap is sent at its time after the start, the board quiet or not, as a player's
// recorded input replays.
TEST(TangleSim, TimedTapsComeAtTheirTimeWhateverTheBoardIsDoing) {
    // Two keys 0.1 s apart, both in the air together: each opens a lock of its own, so both
    // locked rolls then leave.
    auto keys = Result(Sim(Level("two_keys") + " --taps '0,0@0.5 1,0@0.6 2,0 3,0'"));
    EXPECT_EQ(keys["outcome"], "won");
    EXPECT_EQ(keys["taps_applied"], 4);
    EXPECT_EQ(keys["taps_refused"], 0);
    // The same taps without times wait for the board to come to rest between them. That run takes
    // more frames, which is what the comparison below relies on.
    auto patient = Result(Sim(Level("two_keys") + " --taps '0,0 1,0 2,0 3,0'"));
    EXPECT_EQ(patient["taps_applied"], 4);
    EXPECT_LT(keys["frames"].get<int>(), patient["frames"].get<int>())
        << "the second key did not wait for a quiet board";

    // The same roll twice, 0.1 s apart: the second tap finds it gone and is counted refused.
    SimRun twice = Sim(Level("quick_win") + " --taps '0,1@0.5 0,1@0.6 1,1'");
    auto json = Result(twice);
    EXPECT_EQ(json["taps_applied"], 2);
    EXPECT_EQ(json["taps_refused"], 1);
    EXPECT_EQ(json["outcome"], "won");
    // A time already past sends the tap at once; times are read as seconds.
    EXPECT_EQ(Result(Sim(Level("quick_win") + " --taps '0,1@2 1,1@1'"))["taps_applied"], 2);
}

TEST(TangleSim, HelpDescribesTheOptions) {
    SimRun run = Sim("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--level", "--level-index", "--taps", "--coins", "--items", "--tool", "--revive"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_NE(run.out.find("\"x,y@T\" sends the tap T"), std::string::npos) << run.out;
}

// The tap list has spaces at both ends and two in the middle, so this also checks that extra
// spaces are skipped. Given twice, --tool adds two entries in their order.
TEST(SimOptions, ParsesEveryOption) {
    auto parsed =
        ParseSimOptions({"--level", "a.json", "--level-index", "4", "--taps", " 0,1  2,3@1.25 ",
                         "--coins", "5", "--items", "shuffle=2,force_collect=1", "--tool",
                         "shuffle@2", "--tool", "force_collect@1", "--revive"});
    ASSERT_EQ(parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ(*o.levelFile, "a.json");
    EXPECT_EQ(o.levelIndex, 4);
    ASSERT_EQ(o.taps.size(), 2u);
    EXPECT_EQ(o.taps[1].x, 2);
    EXPECT_EQ(o.taps[1].y, 3);
    // A tap without @ has no time at all, which is different from a time of 0.
    EXPECT_FALSE(o.taps[0].at);
    EXPECT_EQ(o.taps[1].at, 1.25);
    EXPECT_EQ(*o.coins, 5);
    EXPECT_EQ(o.shuffleItems, 2);
    EXPECT_EQ(o.forceCollectItems, 1);
    ASSERT_EQ(o.tools.size(), 2u);
    EXPECT_EQ(o.tools[0].name, "shuffle");
    EXPECT_EQ(o.tools[0].beforeTap, 2);
    EXPECT_TRUE(o.revive);
}

TEST(SimOptions, RejectsMalformedValues) {
    // Checks just that an error is reported, whatever its words. Some values have the right form
    // and are refused for their size, such as the time 3601 and the count 100000.
    for (auto args : std::vector<std::vector<std::string>>{{"--level-index", "-1"},
                                                           {"--level-index", "3x"},
                                                           {"--taps", "1;2"},
                                                           {"--taps", "1,"},
                                                           {"--taps", "1,2@"},
                                                           {"--taps", "1,2@-1"},
                                                           {"--taps", "1,2@soon"},
                                                           {"--taps", "1,2@3601"},
                                                           {"--items", "shuffle"},
                                                           {"--items", "shuffle=-1"},
                                                           {"--tool", "shuffle"},
                                                           {"--tool", "shuffle@0"},
                                                           {"--coins", "many"},
                                                           {"--coins", "-5"},
                                                           {"--level-index", "1000000000"},
                                                           {"--items", "shuffle=100000"}})
        EXPECT_NE(ParseSimOptions(args).error, "") << args[0] << " " << args[1];
}

namespace {

// The JSON lines of a run whose "action" is `action`.
std::vector<nlohmann::json> ActionLines(const SimRun& run, const std::string& action) {
    // Other lines of the output are skipped, not reported: text that is not JSON, values that are
    // not objects and objects without this action. The object check must come before value(),
    // which throws on other JSON types. Matches keep the order in which they were printed.
    std::vector<nlohmann::json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.value("action", "") == action)
            lines.push_back(j);
    }
    return lines;
}

} // namespace

// Several processes share one server directory, and the first three also share a data directory,
// so progress has to survive from run to run through the files. A later step compares itself with
// the state printed by an earlier one.
TEST(TangleSim, StartupSpinsRedeemsAndSyncsPrintingTheProgress) {
    const std::string root = ::testing::TempDir() + "tangle_sim_flows_" + std::to_string(getpid());
    // The process id keeps parallel runs apart, but ids are used again, so a directory left by an
    // earlier run is removed before the start.
    std::filesystem::remove_all(root);
    const std::string server = root + "/server-home";
    // Each name gets a data directory of its own while the server directory stays the same, which
    // makes two names two devices on one server.
    auto device = [&](const char* name) {
        return "--startup --data-dir '" + root + "/" + name + "' --server-dir '" + server + "'";
    };
    const std::string start = device("a") + " --account Ada";

    SimRun first = Sim(start + " --spin --sync");
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    auto spins = ActionLines(first, "spin");
    ASSERT_EQ(spins.size(), 1u) << first.out;
    EXPECT_FALSE(spins[0]["paid"].get<bool>()) << "the first spin is free";
    EXPECT_FALSE(spins[0]["prize"].get<std::string>().empty());
    // The state after the spin is the base for the later checks: the sync must print the same
    // state, and the redeemed code must add exactly 50 coins and one shuffle to it.
    const nlohmann::json spun = spins[0]["state"];
    EXPECT_FALSE(spun["free_spin"].get<bool>());
    EXPECT_FALSE(spun["last_spin_time"].get<std::string>().empty());
    auto syncs = ActionLines(first, "sync");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_TRUE(syncs[0]["uploaded"].get<bool>());
    EXPECT_EQ(syncs[0]["state"], spun);

    // A code made with the server's own admin command, on the server's database.
    const std::string add = std::string(TANGLE_BINARY_DIR) + "/bin/tangle-server --db '" + server +
                            "/server/server.db' codes add Spring-1 '{\"coins\":50,\"shuffle\":1}'" +
                            " >/dev/null";
    ASSERT_EQ(std::system(add.c_str()), 0);
    // The code was added as Spring-1 and is given here in lower case with spaces around it, so it
    // has to match without regard to either.
    SimRun second = Sim(start + " --redeem ' spring-1 ' --sync");
    ASSERT_EQ(second.status, 0) << second.err << second.out;
    auto redeemed = ActionLines(second, "redeem");
    ASSERT_EQ(redeemed.size(), 1u);
    EXPECT_TRUE(redeemed[0]["granted"].get<bool>());
    EXPECT_EQ(redeemed[0]["message"], "Redeemed: Coins x50, Shuffle x1");
    const nlohmann::json after = redeemed[0]["state"];
    EXPECT_EQ(after["coins"], spun["coins"].get<int>() + 50);
    EXPECT_EQ(after["items"]["ItemShuffleCount"], spun["items"]["ItemShuffleCount"].get<int>() + 1);
    EXPECT_EQ(after["last_spin_time"], spun["last_spin_time"]) << "the countdown survives";
    EXPECT_FALSE(after["free_spin"].get<bool>());

    // The program ran properly but the action failed, which is status 1 and not the 2 used for bad
    // input. Its JSON line is still printed, with the reason and an unchanged coin balance.
    SimRun third = Sim(start + " --redeem SPRING-1");
    EXPECT_EQ(third.status, 1) << "a refused code is a failed action";
    redeemed = ActionLines(third, "redeem");
    ASSERT_EQ(redeemed.size(), 1u);
    EXPECT_FALSE(redeemed[0]["granted"].get<bool>());
    EXPECT_EQ(redeemed[0]["message"], "You have already redeemed this gift code.");
    EXPECT_EQ(redeemed[0]["state"]["coins"], after["coins"]);

    // Another device of the same player, on the same server: it starts where the first left.
    SimRun other = Sim(device("b") + " --sync");
    ASSERT_EQ(other.status, 0) << other.err << other.out;
    syncs = ActionLines(other, "sync");
    ASSERT_EQ(syncs.size(), 1u);
    nlohmann::json there = syncs[0]["state"];
    // Compares the progress that has to travel between devices, field by field, and not the whole
    // state.
    for (const char* field : {"level", "coins", "items", "last_spin_time"})
        EXPECT_EQ(there[field], after[field]) << field;
    std::filesystem::remove_all(root);
}
