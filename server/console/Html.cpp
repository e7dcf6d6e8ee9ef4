/*
 * Makes the markup the console's pages share and prints times as text. Escape is the base the
 * other builders use for plain text, while arguments that are markup already, such as Page's body
 * and Table's cells, go in unchanged and have to be escaped by the caller. Chart data travels as
 * JSON inside a script element, which needs its own escaping. Dates are in UTC.
 */
#include "server/console/Html.h"

#include <cstdio>
#include <ctime>

namespace tangle::server::html {

// Covers both kinds of quotes, so the result fits in text and in quoted attributes. Escaping twice
// shows: "<" becomes "&lt;" and then "&amp;lt;".
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Names are written as given, so they must need no encoding. Values are encoded byte by byte: "a
// b&c" becomes "a%20b%26c".
std::string Query(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        out += out.empty() ? "?" : "&";
        out += name + "=";
        for (unsigned char c : value) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_' || c == '.' || c == '~') {
                out += char(c);
            } else {
                // Room for '%', two digits and the end mark. The byte is unsigned, so it never
                // prints more than two digits.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
    }
    return out;
}

std::string CsrfField(std::string_view csrfToken) {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + Escape(csrfToken) + "\">";
}

// An empty operatorName leaves out the navigation and the sign-out form, and csrfToken is then not
// used.
std::string Page(std::string_view title, std::string_view operatorName, std::string_view csrfToken,
                 std::string_view body) {
    std::string nav;
    if (!operatorName.empty()) {
        nav = "<nav><a href=\"/\">Overview</a> <a href=\"/players\">Players</a> "
              "<a href=\"/orders\">Orders</a> <a href=\"/codes\">Gift codes</a> "
              "<a href=\"/levels\">Levels</a> <a href=\"/audit\">Audit</a>"
              "<form method=\"post\" action=\"/sign-out\" class=\"sign-out\">" +
              CsrfField(csrfToken) + "<span>" + Escape(operatorName) +
              "</span> <button type=\"submit\">Sign out</button></form></nav>";
    }
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           Escape(title) +
           " · Tangle console</title>"
           "<link rel=\"stylesheet\" href=\"/static/uPlot.min.css\">"
           "<link rel=\"stylesheet\" href=\"/static/console.css\">"
           "<script src=\"/static/uPlot.iife.min.js\" defer></script>"
           "<script src=\"/static/console.js\" defer></script></head><body>" +
           nav + "<main><h1>" + Escape(title) + "</h1>" + std::string(body) +
           "</main></body></html>\n";
}

// Cells go in as markup so that they can hold links and forms; headers and row classes are escaped
// here.
std::string Table(const std::vector<std::string>& headers,
                  const std::vector<std::vector<std::string>>& rows,
                  const std::vector<std::string>& rowClasses) {
    std::string out = "<table><thead><tr>";
    for (const auto& h : headers)
        out += "<th>" + Escape(h) + "</th>";
    out += "</tr></thead><tbody>";
    for (size_t i = 0; i < rows.size(); ++i) {
        // The class list may be shorter than the rows, or empty; rows beyond it get no class.
        std::string rowClass = i < rowClasses.size() ? rowClasses[i] : "";
        out += rowClass.empty() ? "<tr>" : "<tr class=\"" + Escape(rowClass) + "\">";
        for (const auto& cell : rows[i])
            out += "<td>" + cell + "</td>";
        out += "</tr>";
    }
    if (rows.empty()) {
        out += "<tr><td colspan=\"" + std::to_string(headers.size()) + "\">none</td></tr>";
    }
    return out + "</tbody></table>";
}

std::string Chart(std::string_view id, std::string_view title, const nlohmann::json& data,
                  const std::vector<std::string>& seriesLabels) {
    nlohmann::json spec{{"title", title}, {"data", data}, {"series", seriesLabels}};
    // Inside a script element only "</" could end it early; as \u003c the JSON reads the same.
    std::string json;
    for (char c : spec.dump()) {
        if (c == '<')
            json += "\\u003c";
        else if (c == '>')
            json += "\\u003e";
        else if (c == '&')
            json += "\\u0026";
        else
            json += c;
    }
    return "<figure class=\"chart\" id=\"" + Escape(id) +
           "\"><script type=\"application/json\" class=\"chart-data\">" + json +
           "</script></figure>";
}

// Zero or less stands for no time and prints as a dash, so unset fields need no check by the
// caller.
std::string Time(int64_t unixSeconds) {
    if (unixSeconds <= 0) return "-";
    std::time_t t = unixSeconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

// Takes a day number, not seconds, and has no dash for 0: day 0 is "1970-01-01" and 20000 is
// "2024-10-04".
std::string Day(int64_t day) {
    std::time_t t = day * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

} // namespace tangle::server::html
