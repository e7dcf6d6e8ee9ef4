/*
 * Turns a CSV difficulty table into rows whose position equals their level number. Load reads the
 * file and hands its text to Parse, which finds the columns by header name and then checks row
 * after row. Parse names the line of a problem, and Load puts the file in front of it.
 */
#include "server/console/LevelDesign.h"

#include <charconv>
#include <sstream>

#include "base/CsvLine.h"
#include "base/TextFile.h"

namespace tangle::server {

bool LevelDesign::Parse(const std::string& text, LevelDesign& design, std::string* error) {
    std::stringstream in(text);
    std::string line;
    auto fail = [&](int lineNo, const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    if (!std::getline(in, line)) return fail(1, "no header line");
    auto header = base::SplitCsvLine(line);
    // -1 marks a column not found yet. Going by name lets the columns stand in any order and
    // beside others.
    int indexAt = -1, targetAt = -1, winAt = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == "index") indexAt = int(i);
        if (header[i] == "target") targetAt = int(i);
        if (header[i] == "win_rate") winAt = int(i);
    }
    if (indexAt < 0 || targetAt < 0 || winAt < 0) {
        return fail(1, "the header needs the columns index, target and win_rate");
    }
    // A row refused below leaves the rows before it in the design, so its content counts only when
    // the result is true.
    design.rows.clear();
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        auto cells = base::SplitCsvLine(line);
        LevelDesignRow row;
        // The cell count is compared first: the three positions come from the header, and a
        // shorter row would be indexed past its end.
        if (cells.size() != header.size() ||
            !base::ParseCsvNumber(cells[size_t(indexAt)], row.level) ||
            !base::ParseCsvNumber(cells[size_t(targetAt)], row.target) ||
            !base::ParseCsvNumber(cells[size_t(winAt)], row.modelWinRate)) {
            return fail(lineNo, "a row needs an index and two numbers in every column");
        }
        // With two rows stored, the next must be level 2; a gap, a repeat or a swapped pair is
        // refused.
        if (row.level != int64_t(design.rows.size())) {
            return fail(lineNo, "levels must follow each other from 0");
        }
        design.rows.push_back(row);
    }
    return true;
}

bool LevelDesign::Load(const std::filesystem::path& file, LevelDesign& design, std::string* error) {
    std::string why;
    auto text = base::ReadTextFile(file, 16 * 1024 * 1024, &why);
    if (!text) {
        if (error) *error = "cannot read the difficulty table " + file.string() + ": " + why;
        return false;
    }
    if (!Parse(*text, design, &why)) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return true;
}

} // namespace tangle::server
