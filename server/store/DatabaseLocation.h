// Where the server's data lives: a SQLite file (the default, "sqlite:PATH" or a plain path) or
// a PostgreSQL database ("postgresql://…" or "postgres://…", a libpq connection URI, or
// libpq's keyword form "host=… dbname=…"). The text may carry a password, so only Describe()
// goes into logs and messages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tangle::server {

struct DatabaseLocation {
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    std::filesystem::path file; // Sqlite
    std::string url;            // Postgres

    DatabaseLocation() = default;
    // A SQLite file, so that a path is a location wherever one is expected.
    DatabaseLocation(std::filesystem::path sqliteFile) : file(std::move(sqliteFile)) {}

    static DatabaseLocation Postgres(std::string url);
    // Reads the forms above; a relative SQLite path is taken from `base`. nullopt and *error
    // for an empty text or an unknown "scheme://".
    static std::optional<DatabaseLocation>
    Parse(const std::string& text, const std::filesystem::path& base, std::string* error);

    // For logs: the SQLite path, or the URL with any password replaced by "***".
    std::string Describe() const;
};

// A PostgreSQL connection URI with the password of its user part and of a "password="
// parameter replaced by "***"; in the keyword form, the value of "password" (quoted or not).
std::string RedactDatabaseUrl(const std::string& url);
// `text` (a driver's message about `url`) with every occurrence of the URL's passwords
// replaced by "***".
std::string HideDatabasePasswords(std::string text, const std::string& url);

} // namespace tangle::server
