/*
 * Turns taps into text and back: the reader splits its input at white space, parses each word as a
 * cell with an optional time, and stops at the first bad word.
 */
#include "app/CellTap.h"

#include <limits>
#include <optional>
#include <sstream>

#include "base/cli/Values.h"

namespace tangle {

std::string CellTap::Text() const {
    std::string text = std::to_string(x) + "," + std::to_string(y);
    if (at) {
        // A stream gives 2.5 as "2.5", where std::to_string would give "2.500000".
        std::ostringstream seconds;
        seconds << *at;
        text += "@" + seconds.str();
    }
    return text;
}

std::string ReadCellTaps(const std::string& text, std::vector<CellTap>& taps) {
    constexpr long long Low = std::numeric_limits<int>::lowest();
    constexpr long long High = std::numeric_limits<int>::max();
    std::istringstream in(text);
    // Collected apart, so that an error at a later word leaves the caller's list untouched.
    std::vector<CellTap> read;
    for (std::string word; in >> word;) {
        const auto atSign = word.find('@');
        const std::string cell = word.substr(0, atSign);
        const auto comma = cell.find(',');
        std::optional<long long> x, y;
        if (comma != std::string::npos) {
            x = base::cli::ReadWhole(cell.substr(0, comma), Low, High);
            y = base::cli::ReadWhole(cell.substr(comma + 1), Low, High);
        }
        std::optional<double> at;
        if (atSign != std::string::npos) {
            at = base::cli::ReadReal(word.substr(atSign + 1), 0, CellTap::MaxAt);
            if (!at)
                return base::cli::Expected(
                    "taps as x,y or x,y@T with whole numbers x, y and T seconds from 0 to 3600",
                    word);
        }
        // A missing comma also ends here, since x and y then stay unset.
        if (!x || !y) return base::cli::Expected("taps as x,y with whole numbers (or x,y@T)", word);
        read.push_back({int(*x), int(*y), at});
    }
    taps.insert(taps.end(), read.begin(), read.end());
    return {};
}

} // namespace tangle
