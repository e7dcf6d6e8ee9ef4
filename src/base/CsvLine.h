// Lines of the plain comma-separated tables the tools and the server exchange (no quoting: the
// cells are names and numbers), and their numbers read whole.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The cells of one line; "a,,b," has four (the empty ones kept).
std::vector<std::string> SplitCsvLine(std::string_view line);

// Whether the whole text is one number of T (no sign for unsigned, no blanks around it).
template <class T> bool ParseCsvNumber(std::string_view text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace base
