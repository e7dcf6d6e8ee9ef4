// Reading option values: whole and real numbers within a range, and the words that say what a
// value should have been when it was not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base::cli {

// The whole number the text spells (decimal, optional minus sign, nothing else), when it lies
// in [min, max].
std::optional<long long> ReadWhole(std::string_view text, long long min, long long max);
// The number the text spells ("1.5", "2", "1e-3"), when it lies in [min, max]; never NaN.
std::optional<double> ReadReal(std::string_view text, double min, double max);

// "a whole number from 0 to 10", "a whole number of 1 or more".
std::string WholeExpectation(long long min, long long max);
// "a number from 0 to 600".
std::string RealExpectation(double min, double max);
// "expected <what>, got '<got>'": the problem with a value, for an option to report.
std::string Expected(const std::string& what, const std::string& got);

} // namespace base::cli
