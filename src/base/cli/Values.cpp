/*
 * Parses numbers strictly with from_chars, which ignores the locale, and words the message for a
 * value that was refused. The readers only answer with a number or nothing; the caller builds the
 * message from an expectation and the text it got.
 */
#include "base/cli/Values.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace base::cli {

std::optional<long long> ReadWhole(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Stopping short of the end refuses "12abc", and a number too large for long long sets ec.
    // from_chars skips no leading space and takes no '+', so " 5" and "+5" fail too.
    if (text.empty() || ec != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<double> ReadReal(std::string_view text, double min, double max) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Written as a negation so that NaN, which compares false with everything, is refused.
    if (text.empty() || ec != std::errc() || stop != end || !(value >= min && value <= max))
        return std::nullopt;
    return value;
}

namespace {

template <class T> std::string Range(const std::string& kind, T min, T max) {
    const bool noMin = min == std::numeric_limits<T>::lowest();
    const bool noMax = max == std::numeric_limits<T>::max();
    std::ostringstream out;
    out << kind;
    // A bound at the type's limit counts as no bound: min 1 with the largest max gives "of 1 or
    // more", and with both at their limits only the kind is left.
    if (noMin && !noMax)
        out << " of " << max << " or less";
    else if (!noMin && noMax)
        out << " of " << min << " or more";
    else if (!noMin)
        out << " from " << min << " to " << max;
    return out.str();
}

} // namespace

std::string WholeExpectation(long long min, long long max) {
    return Range("a whole number", min, max);
}

std::string RealExpectation(double min, double max) {
    return Range("a number", min, max);
}

std::string Expected(const std::string& what, const std::string& got) {
    return "expected " + what + ", got '" + got + "'";
}

} // namespace base::cli
