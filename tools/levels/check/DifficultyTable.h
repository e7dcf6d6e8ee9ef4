// The difficulty table of a level set (docs/levels/difficulty.csv): one row per level with the
// curve's target and what the players measured, and a fingerprint of the level file, so a
// check can tell whether the table still belongs to the files.
#pragma once

#include "levels/check/Checker.h"
#include "levels/solver/Difficulty.h"

#include <string>
#include <vector>

namespace tangle::levels {

struct DifficultyRow {
    int index = 0;
    std::string file; // the file's name in its folder
    double target = 0;
    double winRate = 0;
    bool greedyWins = false;
    double randomWinRate = 0;
    double moves = 0;
    int runs = 0;
    int outOfMoves = 0;
    std::string fingerprint;
};

// 16 hex digits that change with any byte of the file.
std::string LevelFingerprint(const std::string& fileText);

DifficultyRow MakeDifficultyRow(const LevelDifficulty& measured, const std::string& file,
                                const std::string& fileText);

std::string WriteDifficultyTable(const std::vector<DifficultyRow>& rows);
bool SaveDifficultyTable(const std::string& path, const std::vector<DifficultyRow>& rows,
                         std::string* error);
// Fails on a missing file or a malformed row; the error names the file and line.
bool LoadDifficultyTable(const std::string& path, std::vector<DifficultyRow>& rows,
                         std::string* error);

// What no longer matches between a table and the checked level files it describes (each fault
// a sentence); empty when every row belongs to its file and index, carries the curve's target
// and the greedy player's result.
std::vector<std::string> CompareDifficultyTable(const std::vector<DifficultyRow>& rows,
                                                const std::vector<LevelReport>& reports);

} // namespace tangle::levels
