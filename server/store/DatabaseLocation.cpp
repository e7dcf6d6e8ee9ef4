/*
 * Turns the text that names a database into a SQLite path or a PostgreSQL connection text, and
 * keeps passwords out of messages. Parse decides by the form of the text alone and opens nothing.
 * One walk finds the passwords of both PostgreSQL forms and hands out their positions; redacting a
 * connection text and cleaning a driver's message are both built on it. The positions are given
 * last first, which callers that replace in place depend on.
 */
#include "server/store/DatabaseLocation.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tangle::server {

namespace {

// compare cuts the range to the text's length, so a text shorter than the prefix is simply
// unequal.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsKeywordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// libpq's other form, "host=db port=5432 dbname=tangle": a keyword, optional spaces, "=".
bool IsKeywordConnectionString(const std::string& text) {
    // "host=db" qualifies, while "tangle-server.db" stops at "-" and a URI at ":". A plain file
    // name such as "a=b.db" qualifies too; written as "sqlite:a=b.db" it is read as a path.
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    size_t keyword = i;
    while (i < text.size() && IsKeywordChar(text[i]))
        ++i;
    if (i == keyword) return false;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    return i < text.size() && text[i] == '=';
}

} // namespace

DatabaseLocation DatabaseLocation::Postgres(std::string url) {
    DatabaseLocation location;
    location.kind = Kind::Postgres;
    location.url = std::move(url);
    return location;
}

std::optional<DatabaseLocation> DatabaseLocation::Parse(const std::string& text,
                                                        const std::filesystem::path& base,
                                                        std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    // The PostgreSQL forms are tested first, since the "://" test below would refuse their URIs as
    // unknown.
    if (StartsWith(text, "postgresql://") || StartsWith(text, "postgres://") ||
        IsKeywordConnectionString(text)) {
        return Postgres(text);
    }
    std::string path = text;
    if (StartsWith(text, "sqlite:")) {
        // 7 is the length of "sqlite:".
        path = text.substr(7);
    } else if (size_t scheme = text.find("://"); scheme != std::string::npos) {
        return fail("unknown database \"" + RedactDatabaseUrl(text) +
                    "\": use sqlite:PATH or postgresql://…");
    }
    // Catches an empty text as well as "sqlite:" with nothing after it.
    if (path.empty()) return fail("the database path is empty");
    // An absolute path replaces the base, and an empty base leaves the path unchanged.
    return DatabaseLocation(base / path);
}

std::string DatabaseLocation::Describe() const {
    return kind == Kind::Sqlite ? file.string() : RedactDatabaseUrl(url);
}

namespace {

// The values of "password" in a keyword connection string: a quoted value ('…', with
// backslash escapes) or a word up to the next space.
void KeywordPasswords(const std::string& text, std::vector<std::pair<size_t, size_t>>& found) {
    // Each round reads one keyword and its value and records a password as begin and length. In
    // "host=db password='a b'" the second round records 18 and 3, the text between the quotes.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        size_t keyword = i;
        while (i < text.size() && IsKeywordChar(text[i]))
            ++i;
        bool isPassword = text.compare(keyword, i - keyword, "password") == 0;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=') return; // not (or no longer) keyword form
        ++i;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        size_t begin = i, end;
        if (i < text.size() && text[i] == '\'') {
            begin = ++i;
            // A backslash skips the character after it, so an escaped quote does not end the
            // value. That skip can carry i beyond the end of the text, hence the two min calls
            // below; an unclosed quote runs to the end.
            for (; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\') ++i;
            end = std::min(i, text.size());
            i = std::min(i + 1, text.size());
        } else {
            while (i < text.size() && !IsSpace(text[i]))
                ++i;
            end = i;
        }
        if (isPassword) found.emplace_back(begin, end - begin);
    }
}

// Calls `password(begin, length)` for each password in `url`, last first, so that replacing
// one keeps the positions of the others.
template <class OnPassword> void ForEachPassword(const std::string& url, OnPassword password) {
    std::vector<std::pair<size_t, size_t>> found;
    if (IsKeywordConnectionString(url)) {
        KeywordPasswords(url, found);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            password(it->first, it->second);
        return;
    }
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    // libpq reads user information up to an "@" that comes before the first "/".
    size_t at = url.find_first_of("@/", start);
    if (at != std::string::npos && url[at] == '@') {
        size_t colon = url.find(':', start);
        if (colon != std::string::npos && colon < at) found.emplace_back(colon + 1, at - colon - 1);
    }
    // Visits the "?" and then each "&" after it, looking for a parameter that starts right there
    // with "password=", 9 characters long. The user part was recorded earlier, so the list stays
    // in ascending order.
    for (size_t query = url.find('?'); query != std::string::npos;
         query = url.find('&', query + 1)) {
        size_t begin = query + 1;
        if (url.compare(begin, 9, "password=") != 0) continue;
        size_t end = url.find('&', begin);
        if (end == std::string::npos) end = url.size();
        found.emplace_back(begin + 9, end - begin - 9);
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        password(it->first, it->second);
}

} // namespace

std::string RedactDatabaseUrl(const std::string& url) {
    std::string out = url;
    // The positions refer to `url` but are used on `out`. That holds because replacing from the
    // end moves only text that has already been handled.
    ForEachPassword(url, [&](size_t begin, size_t length) { out.replace(begin, length, "***"); });
    return out;
}

std::string HideDatabasePasswords(std::string text, const std::string& url) {
    ForEachPassword(url, [&](size_t begin, size_t length) {
        std::string password = url.substr(begin, length);
        // An empty password would match at every position, and the loop would go on inserting
        // stars without end.
        if (password.empty()) return;
        // The search resumes 3 characters on, behind the inserted "***", so a password that itself
        // consists of stars cannot match its own mask.
        for (size_t at = text.find(password); at != std::string::npos;
             at = text.find(password, at + 3)) {
            text.replace(at, password.size(), "***");
        }
    });
    return text;
}

} // namespace tangle::server
