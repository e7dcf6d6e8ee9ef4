// The whole loop on real parts: level events stored by the server's own store in a SQLite
// file, `tangle-server levels export` in either format, and `tangle-levels difficulty
// --calibrate` reading what it wrote; so neither side can rename or reorder a column alone.
#include "Command.h"
#include "LevelBuilder.h"
#include "levels/model/LevelFile.h"
#include "server/domain/LevelEvents.h"
#include "server/store/OpenStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace tangle::levels {
namespace {

namespace fs = std::filesystem;

constexpr int64_t Now = 1'780'000'000;

// `count` events of one type on one level, with ids of their own.
void Add(std::vector<server::LevelEventRecord>& events, const std::string& type, int64_t level,
         int count) {
    for (int i = 0; i < count; ++i)
        events.push_back({"e" + std::to_string(events.size()), "p_" + std::to_string(i % 7), type,
                          level, Now - 600, 40, 9, 0, Now});
}

TEST(ServerExport, TheServersExportInEitherFormatIsCalibratedAgainst) {
    const fs::path dir =
        fs::temp_directory_path() / ("tangle-levels-export-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "set");
    for (const char* name : {"level_000.json", "level_001.json"})
        ASSERT_TRUE(
            SaveLevelFile((dir / "set" / name).string(), testing::FirstRollMatters(), nullptr));
    const fs::path db = dir / "events.db";
    {
        std::string error;
        auto store = server::OpenStore(server::DatabaseLocation(db), 1, &error);
        ASSERT_TRUE(store) << error;
        std::vector<server::LevelEventRecord> events;
        Add(events, "start", 0, 110);
        Add(events, "win", 0, 60);
        Add(events, "fail", 0, 40);
        Add(events, "quit", 0, 10);
        Add(events, "start", 1, 12);
        Add(events, "win", 1, 12);
        Add(events, "win", 5, 70);
        ASSERT_EQ(store->AddLevelEvents(events), events.size());
    }
    std::string outputs[2];
    const char* formats[] = {"csv", "json"};
    for (int f = 0; f < 2; ++f) {
        const std::string exported = (dir / (std::string("export.") + formats[f])).string();
        testing::CommandResult made =
            testing::RunCommand(std::string(TANGLE_SERVER_BIN) + " --db sqlite:" + db.string() +
                                " levels export --format " + formats[f] + " > " + exported);
        ASSERT_EQ(made.status, 0) << made.output;
        testing::CommandResult fit = testing::RunCommand(
            std::string(TANGLE_LEVELS_BIN) + " difficulty " + (dir / "set").string() +
            " --calibrate " + exported + " --fit-runs 8 --threads 2");
        ASSERT_EQ(fit.status, 0) << fit.output;
        for (const char* expected :
             {": 1 level used (100 won or failed attempts, at least 50 a level)\n",
              "left out, fewer than 50 attempts: 1 level (1)\n",
              "left out, not in the level set: 1 level (5)\n", "\n    0       100  0.6000  "})
            EXPECT_NE(fit.output.find(expected), std::string::npos) << expected << fit.output;
        // The same fit from either format; only the file's name and the time taken differ.
        outputs[f] = fit.output.substr(fit.output.find("\n\n"));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    fs::remove_all(dir);
}

} // namespace
} // namespace tangle::levels
