// The console's pages as text: escaping of everything that came from players or operators,
// the frame every page shares (navigation, the sign-out form), tables, forms that carry the
// session's form token, and data handed to the page's script without running as markup.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tangle::server::html {

// & < > " ' as character references: safe in text and in quoted attributes.
std::string Escape(std::string_view text);

// "?a=1&b=x" with each value percent-encoded, for links that carry what an operator typed.
std::string Query(const std::vector<std::pair<std::string, std::string>>& parameters);

// A whole page: the navigation (when `operatorName` is not empty, with a sign-out form), the
// heading and the body (already markup).
std::string Page(std::string_view title, std::string_view operatorName, std::string_view csrfToken,
                 std::string_view body);

// The hidden field every form carries.
std::string CsrfField(std::string_view csrfToken);

// A table: the header cells are escaped; each row's cells are markup already.
std::string Table(const std::vector<std::string>& headers,
                  const std::vector<std::vector<std::string>>& rows,
                  const std::vector<std::string>& rowClasses = {});

// A chart drawn by the page's script from `data` (uPlot's column arrays: x first) with one
// label per series; the same figures stay readable in the tables beside it.
std::string Chart(std::string_view id, std::string_view title, const nlohmann::json& data,
                  const std::vector<std::string>& seriesLabels);

// "2027-01-31 12:00" for a Unix time, "-" for 0.
std::string Time(int64_t unixSeconds);
// "2027-01-31" of a day number (days since 1970-01-01).
std::string Day(int64_t day);

} // namespace tangle::server::html
