// The console in a real browser: headless Chromium driven by tools/console/console-browser.mjs
// signs an operator in beside an in-process game server and checks what the pages show after
// the game API (a gift code redeemed) and tangle-sim (three levels played) changed the store.
// Skips, saying why, where Chromium, node or the npm packages are missing (./tangle test
// installs them).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ServerFixture.h"
#include "server/GameService.h"
#include "server/console/Console.h"
#include "server/console/PasswordHash.h"

namespace {

namespace fs = std::filesystem;

const char* const kOperatorPassword = "browser test password";

struct CommandRun {
    int exit = -1;
    std::string out;
};

// Runs a command (its words already quoted for the shell) and takes its standard output.
CommandRun Capture(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    int status = pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quote(const std::string& word) {
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Chromium() {
    if (const char* chosen = std::getenv("TANGLE_CHROMIUM")) return chosen;
    return fs::exists("/usr/bin/chromium") ? "/usr/bin/chromium" : "";
}

class ConsoleBrowserTest : public servertest::ServerFixture {
  protected:
    void SetUp() override {
        tools = fs::path(TANGLE_SOURCE_DIR) / "tools" / "console";
        if (Chromium().empty()) GTEST_SKIP() << "chromium is not installed";
        if (!fs::exists(tools / "node_modules" / "puppeteer-core") ||
            !fs::exists(tools / "node_modules" / "uplot")) {
            GTEST_SKIP() << "the npm packages of tools/console are not installed (npm ci there)";
        }
        if (Capture("node --version").exit != 0) GTEST_SKIP() << "node is not installed";
        ServerFixture::SetUp();
        if (HasFatalFailure()) return;
        auto& service = server->Service();
        service.Database().AddOperator(
            {"ops", tangle::server::HashPassword(kOperatorPassword), now->load()});
        std::string error;
        console = tangle::server::Console::Start(tangle::server::DefaultConsoleOptions(),
                                                 service.Database(), &service.Products(),
                                                 settings.clock, &error);
        ASSERT_TRUE(console) << error;
        ASSERT_TRUE(console->HasCharts());
    }
    void TearDown() override {
        console.reset();
        ServerFixture::TearDown();
    }

    // Runs the plan's steps after a sign-in; fails the test with the browser's reason.
    void Browse(const nlohmann::json& steps) {
        nlohmann::json plan{{"url", "http://127.0.0.1:" + std::to_string(console->Port())},
                            {"name", "ops"},
                            {"password", kOperatorPassword},
                            {"chromium", Chromium()},
                            {"steps", steps}};
        fs::path file = dir / "plan.json";
        std::ofstream(file) << plan.dump();
        CommandRun run = Capture("node " + Quote((tools / "console-browser.mjs").string()) + " " +
                                 Quote(file.string()));
        EXPECT_EQ(run.exit, 0) << run.out;
    }

    // Plays the shipped level with tangle-sim: the winning taps from tangle-levels solve, or
    // only the first `cut` of them. The sim's JSON line.
    nlohmann::json Play(int level, size_t cut = 0) {
        fs::path bin = fs::path(TANGLE_BINARY_DIR) / "bin";
        char name[32];
        std::snprintf(name, sizeof name, "level_%03d.json", level);
        CommandRun solved =
            Capture(Quote((bin / "tangle-levels").string()) + " solve " +
                    Quote((fs::path(TANGLE_SOURCE_DIR) / "assets/levels" / name).string()) +
                    " --level-index " + std::to_string(level));
        std::string taps = solved.out.substr(solved.out.rfind(": ") + 2);
        while (!taps.empty() && taps.back() == '\n')
            taps.pop_back();
        if (cut) {
            std::istringstream words(taps);
            std::string tap, some;
            for (size_t i = 0; i < cut && words >> tap; ++i)
                some += (some.empty() ? "" : " ") + tap;
            taps = some;
        }
        CommandRun sim = Capture(Quote((bin / "tangle-sim").string()) + " --level-index " +
                                 std::to_string(level) + " --taps " + Quote(taps));
        EXPECT_EQ(sim.exit, 0) << sim.out;
        return nlohmann::json::parse(sim.out.substr(sim.out.find('{')), nullptr, false);
    }

    fs::path tools;
    std::unique_ptr<tangle::server::Console> console;
};

} // namespace

TEST_F(ConsoleBrowserTest, AnOperatorMakesAGiftCodeAndSeesItRedeemed) {
    Browse({{{"do", "createCode"}, {"code", "browser1"}, {"reward", R"({"coins":250})"}}});
    auto player = NewClient();
    std::string playerId = SignIn(*player, "browser-player");
    auto redeemed = player->Post("/api/v1/redeem", nlohmann::json{{"code", "BROWSER1"}});
    ASSERT_EQ(redeemed.Code(), 0) << redeemed.body;
    Browse({{{"do", "expect"}, {"path", "/codes"}, {"text", "1 / ∞"}, {"within", "tbody tr"}},
            {{"do", "expect"}, {"path", "/code?code=BROWSER1"}, {"text", playerId}},
            {{"do", "openPlayer"}, {"search", "browser-player"}, {"expect", "BROWSER1"}},
            {{"do", "expect"}, {"path", "/audit"}, {"text", "code_created"}},
            {{"do", "charts"}, {"path", "/"}, {"count", 3}}});
}

TEST_F(ConsoleBrowserTest, ThreeLevelsPlayedWithTheSimShowOnTheLevelsPage) {
    // The game's events endpoint is not there yet: what the client would send after each
    // play goes into the store the endpoint will write to.
    std::vector<tangle::server::LevelEventRecord> events;
    int64_t at = now->load();
    auto add = [&](int level, const char* type, const nlohmann::json& outcome) {
        int64_t frames = outcome.value("frames", 0);
        events.push_back({"sim-" + std::to_string(events.size()), "p_sim", type, level, at,
                          frames / 60, outcome.value("taps_applied", 0), 0, at});
    };
    for (int level = 0; level < 3; ++level) {
        if (level == 2) {
            auto quit = Play(level, 2);
            ASSERT_EQ(quit.value("outcome", ""), "playing") << quit.dump();
            add(level, "start", nlohmann::json::object());
            add(level, "quit", quit);
        }
        auto won = Play(level);
        ASSERT_EQ(won.value("outcome", ""), "won") << won.dump();
        add(level, "start", nlohmann::json::object());
        add(level, "win", won);
    }
    ASSERT_EQ(server->Service().Database().AddLevelEvents(events), events.size());
    Browse({{{"do", "expect"}, {"path", "/levels"}, {"text", "3 of 840 levels have been played"}},
            {{"do", "expect"},
             {"path", "/levels"},
             {"text", "321.00"}, // the row's cells: level 3, 2 starts, real win rate 1.00
             {"within", "main > table tbody tr:nth-child(3)"}},
            {{"do", "charts"}, {"path", "/levels"}, {"count", 1}},
            {{"do", "screenshot"}, {"path", "/levels"}, {"file", (dir / "levels.png").string()}}});
    if (const char* keep = std::getenv("TANGLE_CONSOLE_SHOTS")) {
        fs::copy_file(dir / "levels.png", fs::path(keep) / "console-levels.png",
                      fs::copy_options::overwrite_existing);
    }
}
