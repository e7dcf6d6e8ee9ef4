/*
 * Cuts a line at each comma and copies the cells untrimmed, so n commas give n + 1 cells and an
 * empty line gives one empty cell.
 */
#include "base/CsvLine.h"

namespace base {

std::vector<std::string> SplitCsvLine(std::string_view line) {
    std::vector<std::string> cells;
    size_t at = 0;
    while (true) {
        size_t comma = line.find(',', at);
        cells.emplace_back(
            line.substr(at, comma == std::string_view::npos ? line.size() - at : comma - at));
        if (comma == std::string_view::npos) return cells;
        at = comma + 1;
    }
}

} // namespace base
