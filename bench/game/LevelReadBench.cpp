// Reading level texts into their records: every shipped level in turn, and one large board
// with a busy queue.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "levelformat/LevelData.h"

namespace {

using namespace tangle;

// Times LevelData::Parse alone: every text is prepared before the timed loops, so neither file
// access nor JSON writing is counted. Shipped texts come from the source tree, sorted by path
// because directory order is unspecified, with the version prefix already stripped before Parse
// sees them. The other text is one generated board much larger in its queues and attachments than
// it needs to be for play. Both benchmarks throw when a text does not parse, since a failed read
// could otherwise pass for a fast one, and an empty level folder throws as well.
std::vector<std::string> ShippedLevelTexts() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TANGLE_SOURCE_DIR) + "/assets/levels"))
        if (entry.path().extension() == ".json") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    for (const auto& path : paths) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        texts.push_back(LevelData::StripVersionPrefix(text.str()));
    }
    if (texts.empty()) throw std::runtime_error("no shipped levels");
    return texts;
}

// A 40 × 40 board of rolls with every state key, a pipe per row with three attachments, and
// eight columns of 40 holders.
std::string LargeLevelText() {
    nlohmann::json blocks = nlohmann::json::array();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The first cell of each row is the pipe, type 3. Colours run along the diagonals
            // through the nine powers of two from 2 to 512: x = 3, y = 10 gives 13 % 9 = 4, so 1
            // << 5, which is 32.
            nlohmann::json block = {{"position", {{"x", x}, {"y", y}}},
                                    {"type", x == 0 ? 3 : 1},
                                    {"linkType", 1},
                                    {"state",
                                     {{"isHidden", x % 7 == 0},
                                      {"isFrozen", false},
                                      {"isLocked", false},
                                      {"isKey", false},
                                      {"groupID", 0},
                                      {"color", 1 << (1 + (x + y) % 9)}}},
                                    {"targetDirection", {{"x", 0}, {"y", 1}}}};
            // Only the pipes get this key, 120 attachments in all. The outer braces hold three
            // objects, so nlohmann::json makes an array of them.
            if (x == 0) block["attachments"] = {{{"color", 2}}, {{"color", 4}}, {{"color", 8}}};
            blocks.push_back(block);
        }
    nlohmann::json queues = nlohmann::json::array();
    // Adding the column number shifts the colour cycle, so column 0 starts with 2, column 1 with 4
    // and column 7 with 256.
    for (int c = 0; c < 8; ++c) {
        nlohmann::json column = nlohmann::json::array();
        for (int k = 0; k < 40; ++k)
            column.push_back(
                {{"groupID", 0}, {"color", 1 << (1 + (c + k) % 9)}, {"isHidden", false}});
        queues.push_back({{"column", column}});
    }
    return nlohmann::json{{"gridSize", {{"x", 40}, {"y", 40}}},
                          {"totalBlock", 1600},
                          {"blocks", blocks},
                          {"blindQueues", queues}}
        .dump();
}

void BM_ReadShippedLevels(benchmark::State& state) {
    const std::vector<std::string> texts = ShippedLevelTexts();
    // The size of one pass over the whole set. An iteration parses every level once, so the
    // reported time is for the set and not for a single level.
    size_t bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    for (auto _ : state)
        for (const std::string& text : texts) {
            auto level = LevelData::Parse(text);
            if (!level) throw std::runtime_error("a shipped level does not read");
            benchmark::DoNotOptimize(level);
        }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["levels"] = double(texts.size());
}
BENCHMARK(BM_ReadShippedLevels)->Unit(benchmark::kMillisecond);

void BM_ReadLargeLevel(benchmark::State& state) {
    const std::string text = LargeLevelText();
    for (auto _ : state) {
        auto level = LevelData::Parse(text);
        // The count is 40 × 40. Checking it catches a reader that accepts the text but drops
        // blocks.
        if (!level || level->blocks.size() != 1600) throw std::runtime_error("bad large level");
        benchmark::DoNotOptimize(level);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    // These counters are written out by hand and must follow any change to the sizes in
    // LargeLevelText.
    state.counters["blocks"] = 1600;
    state.counters["columns"] = 8;
    state.counters["holders_per_column"] = 40;
}
BENCHMARK(BM_ReadLargeLevel)->Unit(benchmark::kMicrosecond);

} // namespace
