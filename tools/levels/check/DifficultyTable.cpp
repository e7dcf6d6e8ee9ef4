/*
 * Builds, writes, reads and verifies the per-level difficulty table, a plain comma-separated text
 * with a fixed header. Saving and loading share the header string and the order of the ten fields,
 * so a new column has to be added to the writer, the reader and the field count together.
 * Comparison then ties each row to a level file by position, name and a hash of the file's text,
 * which makes a table stale as soon as a level is edited or reordered.
 */
#include "levels/check/DifficultyTable.h"

#include "levels/generator/DifficultyCurve.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tangle::levels {
namespace {

const char* Header =
    "index,file,target,win_rate,greedy_wins,random_win_rate,moves,runs,out_of_moves,fingerprint";

// Knows no quoting, so a comma inside a file name makes an extra field and the loader turns the
// row down.
std::vector<std::string> SplitCommas(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    // getline reports no empty field after a final comma, so it is added here: "a,b," gives "a",
    // "b" and "".
    if (!line.empty() && line.back() == ',') fields.push_back("");
    return fields;
}

// The whole text has to be used up by the conversion, so "0.5x" and an empty field fail, as do
// infinities and NaN.
bool ReadNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// Goes through a double, so "3.0" passes and "3.5" does not. The bound keeps the cast below within
// the range of int.
bool ReadWhole(const std::string& text, int& out) {
    double v;
    if (!ReadNumber(text, v) || v != std::floor(v) || std::abs(v) > 1e9) return false;
    out = static_cast<int>(v);
    return true;
}

// Targets are written with three decimals.
bool SameTarget(double written, double curve) {
    // Rounding moves a value by at most half a unit of the last decimal: 0.8786 is written as
    // 0.879, a difference of 0.0004, and still matches.
    return std::abs(written - curve) < 0.0005 + 1e-9;
}

} // namespace

// A 64-bit FNV-1a hash. Reading the bytes as unsigned char matters, because a signed byte above
// 127 would be sign-extended and change the hash between platforms. Saved tables hold these
// values, so changing the hash makes their rows look stale.
std::string LevelFingerprint(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

DifficultyRow MakeDifficultyRow(const LevelDifficulty& d, const std::string& file,
                                const std::string& fileText) {
    DifficultyRow r;
    r.index = d.index;
    // Only the name is kept, so the table does not depend on the folder the levels were measured
    // in.
    r.file = std::filesystem::path(file).filename().string();
    r.target = DifficultyCurve::Target(d.index);
    r.winRate = d.WinRate();
    r.greedyWins = d.greedyWins;
    r.randomWinRate = d.RandomWinRate();
    r.moves = d.moves;
    r.runs = d.runs;
    r.outOfMoves = d.outOfMoves;
    r.fingerprint = LevelFingerprint(fileText);
    return r;
}

std::string WriteDifficultyTable(const std::vector<DifficultyRow>& rows) {
    std::string out = std::string(Header) + "\n";
    char line[256];
    for (const DifficultyRow& r : rows) {
        std::snprintf(line, sizeof line, "%d,%s,%.3f,%.4f,%d,%.4f,%.2f,%d,%d,%s\n", r.index,
                      r.file.c_str(), r.target, r.winRate, r.greedyWins ? 1 : 0, r.randomWinRate,
                      r.moves, r.runs, r.outOfMoves, r.fingerprint.c_str());
        out += line;
    }
    return out;
}

bool SaveDifficultyTable(const std::string& path, const std::vector<DifficultyRow>& rows,
                         std::string* error) {
    std::ofstream out(path, std::ios::binary);
    out << WriteDifficultyTable(rows);
    // Closing before the test flushes the buffer, so a write that fails late is reported too. A
    // file that never opened also ends up here, since its error state persists.
    out.close();
    if (!out) {
        if (error) *error = path + ": cannot write the table";
        return false;
    }
    return true;
}

bool LoadDifficultyTable(const std::string& path, std::vector<DifficultyRow>& rows,
                         std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string text;
    if (!ReadTextFile(path, text)) return fail("cannot open the table");
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != Header)
        return fail("line 1: expected the header \"" + std::string(Header) + "\"");
    // A missing file or a wrong header leaves the caller's rows as they were. A fault further down
    // leaves the rows read before it, so the vector is only meaningful when the result is true.
    rows.clear();
    for (int number = 2; std::getline(in, line); ++number) {
        // Blank lines are skipped but still counted, which keeps the line numbers in errors true
        // to the file.
        if (line.empty()) continue;
        std::vector<std::string> f = SplitCommas(line);
        const std::string at = "line " + std::to_string(number) + ": ";
        if (f.size() != 10) return fail(at + "expected 10 fields, got " + std::to_string(f.size()));
        DifficultyRow r;
        int greedy = 0;
        r.file = f[1];
        r.fingerprint = f[9];
        if (!ReadWhole(f[0], r.index) || !ReadNumber(f[2], r.target) ||
            !ReadNumber(f[3], r.winRate) || !ReadWhole(f[4], greedy) ||
            !ReadNumber(f[5], r.randomWinRate) || !ReadNumber(f[6], r.moves) ||
            !ReadWhole(f[7], r.runs) || !ReadWhole(f[8], r.outOfMoves))
            return fail(at + "a field is not a number");
        if (r.winRate < 0 || r.winRate > 1 || r.randomWinRate < 0 || r.randomWinRate > 1)
            return fail(at + "a win rate lies outside [0, 1]");
        r.greedyWins = greedy != 0;
        rows.push_back(std::move(r));
    }
    return true;
}

std::vector<std::string> CompareDifficultyTable(const std::vector<DifficultyRow>& rows,
                                                const std::vector<LevelReport>& files) {
    std::vector<std::string> faults;
    if (rows.size() != files.size())
        faults.push_back("the table has " + std::to_string(rows.size()) + " rows for " +
                         std::to_string(files.size()) + " level files");
    // When the counts differ, the rows that both sides have are still compared.
    for (size_t i = 0; i < std::min(rows.size(), files.size()); ++i) {
        const DifficultyRow& r = rows[i];
        const std::string name = std::filesystem::path(files[i].file).filename().string();
        const std::string row = "row " + std::to_string(i + 1) + " (" + r.file + "): ";
        std::string text;
        // The tests form a chain, so a row yields at most one fault, the most basic one first. The
        // index must equal the position, which means the table has to start at level 0. The greedy
        // result is compared last, and only for a level whose report has no faults.
        if (r.index != static_cast<int>(i) || r.file != name) {
            faults.push_back(row + "expected level index " + std::to_string(i) + ", " + name);
        } else if (!ReadTextFile(files[i].file, text) || LevelFingerprint(text) != r.fingerprint) {
            faults.push_back(row + "the level file has changed since it was measured");
        } else if (!SameTarget(r.target, DifficultyCurve::Target(r.index))) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "target %.3f, the curve's is %.3f", r.target,
                          DifficultyCurve::Target(r.index));
            faults.push_back(row + buf);
        } else if (files[i].faults.empty() && files[i].greedyWins != r.greedyWins) {
            faults.push_back(row + "greedy_wins " + (r.greedyWins ? "1" : "0") +
                             ", but the greedy player " + (files[i].greedyWins ? "wins" : "loses"));
        }
    }
    return faults;
}

} // namespace tangle::levels
