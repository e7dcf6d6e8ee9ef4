/*
 * Parses a text of board taps, all or nothing: each blank-separated piece is split at its first
 * comma and both halves are read as whole numbers within int's range.
 */
#include "app/CellTap.h"

#include <limits>
#include <optional>
#include <sstream>

#include "base/cli/Values.h"

namespace tangle {

std::string ReadCellTaps(const std::string& text, std::vector<CellTap>& taps) {
    constexpr long long Low = std::numeric_limits<int>::lowest();
    constexpr long long High = std::numeric_limits<int>::max();
    std::istringstream in(text);
    std::vector<CellTap> read;
    for (std::string cell; in >> cell;) {
        const auto comma = cell.find(',');
        std::optional<long long> x, y;
        if (comma != std::string::npos) {
            x = base::cli::ReadWhole(cell.substr(0, comma), Low, High);
            y = base::cli::ReadWhole(cell.substr(comma + 1), Low, High);
        }
        if (!x || !y) return base::cli::Expected("taps as x,y with whole numbers", cell);
        read.push_back({int(*x), int(*y)});
    }
    // Reached only once every piece has parsed, so a bad one leaves `taps` unchanged.
    taps.insert(taps.end(), read.begin(), read.end());
    return {};
}

} // namespace tangle
