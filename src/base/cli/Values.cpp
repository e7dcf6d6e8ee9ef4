/*
 * Turns an option's text into a number within inclusive bounds, or into nothing, and words the
 * refusal. Both readers demand that the whole text is used up, so trailing characters fail just as
 * a bad number does. The two expectation functions share one template that phrases the bounds, and
 * Expected sets such a phrase into the full message.
 */
#include "base/cli/Values.h"

#include <charconv>
#include <limits>
#include <sstream>
#if defined(__EMSCRIPTEN__)
#include <cctype>
#include <cstdlib>
#include <string>
#endif

namespace base::cli {

// from_chars takes no leading space or plus sign and reports overflow through ec, so " 5", "+5"
// and "12x" all give nothing.
std::optional<long long> ReadWhole(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<double> ReadReal(std::string_view text, double min, double max) {
    double value = 0;
    const char* end = text.data() + text.size();
#if defined(__EMSCRIPTEN__)
    // The browser toolchain's C++ library reads no floating-point numbers with from_chars.
    std::string copy(text);
    char* copyEnd = nullptr;
    value = std::strtod(copy.c_str(), &copyEnd);
    const char* stop = text.data() + (copyEnd - copy.c_str());
    // strtod skips leading white space, which from_chars refuses, so it is ruled out by hand; an
    // end that has not moved means nothing was read.
    std::errc ec = copyEnd == copy.c_str() || std::isspace((unsigned char)copy[0])
                       ? std::errc::invalid_argument
                       : std::errc();
#else
    auto [stop, ec] = std::from_chars(text.data(), end, value);
#endif
    // Written as a negation so that NaN, which compares false with everything, is refused.
    if (text.empty() || ec != std::errc() || stop != end || !(value >= min && value <= max))
        return std::nullopt;
    return value;
}

namespace {

template <class T> std::string Range(const std::string& kind, T min, T max) {
    // lowest(), not min(), which for double is the smallest positive value. A bound at the type's
    // limit counts as none and is left out.
    const bool noMin = min == std::numeric_limits<T>::lowest();
    const bool noMax = max == std::numeric_limits<T>::max();
    std::ostringstream out;
    out << kind;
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
