// The difficulty table: what is written reads back the same, a malformed table is refused with
// the line at fault, and a fingerprint follows every byte of a level file.
#include "levels/check/DifficultyTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tangle::levels {
namespace {

// The process id in the name keeps test processes running at the same time from overwriting each
// other's tables.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("tangle-table-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a test loads it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DifficultyTable, WhatIsWrittenReadsBack) {
    LevelDifficulty d;
    d.index = 9;
    d.runs = 200;
    d.wins = 131;
    d.randomWins = 3;
    d.outOfMoves = 2;
    d.greedyWins = false;
    d.moves = 41.255;
    DifficultyRow row = MakeDifficultyRow(d, "/some/dir/level_009.json", "{\"gridSize\":{}}");
    EXPECT_EQ(row.file, "level_009.json");
    const std::string path = TempPath("roundtrip.csv");
    std::string error;
    ASSERT_TRUE(SaveDifficultyTable(path, {row}, &error)) << error;
    std::vector<DifficultyRow> back;
    ASSERT_TRUE(LoadDifficultyTable(path, back, &error)) << error;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].index, 9);
    EXPECT_EQ(back[0].file, "level_009.json");
    // The tolerance is half a unit in the third decimal, which leaves room for a target rounded
    // when written.
    EXPECT_NEAR(back[0].target, row.target, 0.0005);
    // The rates derive from the counts: 131 / 200 = 0.655 and 3 / 200 = 0.015. Both fit in three
    // decimals, so they must come back without loss.
    EXPECT_DOUBLE_EQ(back[0].winRate, 0.655);
    EXPECT_DOUBLE_EQ(back[0].randomWinRate, 0.015);
    EXPECT_FALSE(back[0].greedyWins);
    // This accepts 41.26 and the unrounded 41.255, but not 41.25.
    EXPECT_NEAR(back[0].moves, 41.26, 0.006);
    EXPECT_EQ(back[0].runs, 200);
    EXPECT_EQ(back[0].outOfMoves, 2);
    EXPECT_EQ(back[0].fingerprint, row.fingerprint);
    std::remove(path.c_str());
}

struct BadTable {
    const char* what;
    const char* text;
    const char* fault;
};

TEST(DifficultyTable, AMalformedTableIsRefusedWithItsLine) {
    const std::string header =
        "index,file,target,win_rate,greedy_wins,random_win_rate,moves,runs,out_of_moves,"
        "fingerprint\n";
    const BadTable cases[] = {
        {"no header", "0,level_000.json,1,1,1,1,9,200,0,ab\n", "line 1: expected the header"},
        {"short row", "0,level_000.json,1,1\n", "line 2: expected 10 fields, got 4"},
        {"text for a number", "0,level_000.json,1,high,1,1,9,200,0,ab\n",
         "line 2: a field is not a number"},
        {"rate above one", "0,level_000.json,1,1.5,1,1,9,200,0,ab\n",
         "line 2: a win rate lies outside [0, 1]"},
    };
    const std::string path = TempPath("bad.csv");
    for (const BadTable& c : cases) {
        Write(path, std::string(c.what) == std::string("no header") ? c.text : header + c.text);
        std::vector<DifficultyRow> rows;
        std::string error;
        EXPECT_FALSE(LoadDifficultyTable(path, rows, &error)) << c.what;
        // The message must name the file as well as the line, so the path is part of the text
        // searched for.
        EXPECT_NE(error.find(path + ": " + c.fault), std::string::npos) << c.what << ": " << error;
    }
    // With the file gone, the same path now serves to test a table that cannot be opened.
    std::remove(path.c_str());
    std::string error;
    std::vector<DifficultyRow> rows;
    EXPECT_FALSE(LoadDifficultyTable(path, rows, &error));
    EXPECT_NE(error.find("cannot open the table"), std::string::npos);
}

TEST(DifficultyTable, TheFingerprintFollowsEveryByte) {
    const std::string text = "{\"gridSize\":{\"x\":3,\"y\":3}}";
    EXPECT_EQ(LevelFingerprint(text), LevelFingerprint(text));
    EXPECT_EQ(LevelFingerprint(text).size(), 16u);
    for (size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        // Flipping the lowest bit changes one byte by the least possible amount, such as '3' to
        // '2'. The changed text need not stay valid JSON, since the fingerprint is taken over the
        // raw text.
        changed[i] ^= 1;
        EXPECT_NE(LevelFingerprint(changed), LevelFingerprint(text)) << i;
    }
}

} // namespace
} // namespace tangle::levels
