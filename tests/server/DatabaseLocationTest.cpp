// Where the data lives: the forms of --db and of the setting "database", and keeping the
// database password out of everything that is shown or logged.
#include <gtest/gtest.h>

#include "server/Settings.h"
#include "server/store/DatabaseLocation.h"

using tangle::server::DatabaseLocation;

TEST(DatabaseLocation, ReadsSqlitePathsAndPostgresUrls) {
    using Kind = DatabaseLocation::Kind;
    struct Case {
        std::string text;
        bool ok;
        Kind kind;
        // The resolved file for Sqlite, the unchanged text for Postgres; for refused texts neither
        // this nor the kind is compared.
        std::string fileOrUrl;
    } cases[] = {
        {"tangle.db", true, Kind::Sqlite, "/srv/tangle.db"},
        {"sqlite:data/t.db", true, Kind::Sqlite, "/srv/data/t.db"},
        {"sqlite:/var/t.db", true, Kind::Sqlite, "/var/t.db"},
        {"/abs/t.db", true, Kind::Sqlite, "/abs/t.db"},
        {"postgresql://u@db:5432/tangle", true, Kind::Postgres, "postgresql://u@db:5432/tangle"},
        {"postgres:///tangle?host=/run/pg", true, Kind::Postgres,
         "postgres:///tangle?host=/run/pg"},
        {"host=127.0.0.1 port=1 user=tangle password=PW dbname=tangle", true, Kind::Postgres,
         "host=127.0.0.1 port=1 user=tangle password=PW dbname=tangle"},
        {"  dbname = tangle", true, Kind::Postgres, "  dbname = tangle"},
        {"sqlite:a=b.db", true, Kind::Sqlite, "/srv/a=b.db"},
        {"mysql://u:secret@h/db", false, Kind::Sqlite, ""},
        {"sqlite:", false, Kind::Sqlite, ""},
        {"", false, Kind::Sqlite, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        auto location = DatabaseLocation::Parse(c.text, "/srv", &error);
        // Must end the test on a mismatch, since the location is dereferenced below.
        ASSERT_EQ(location.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            // The mysql case carries the password "secret". An error that quoted the whole text
            // would leak it.
            EXPECT_EQ(error.find("secret"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(location->kind, c.kind) << c.text;
        EXPECT_EQ(c.kind == Kind::Sqlite ? location->file.string() : location->url, c.fileOrUrl);
    }
}

// Covers both ways to write a location, as URL and as key=value pairs, with the password in each
// place it can stand.
TEST(DatabaseLocation, PasswordsNeverShow) {
    // In a URL the password runs from the first colon after the user to the @, so u:a:b@ becomes
    // u:***@, and a password parameter is masked besides. A quoted value is masked up to its real
    // closing quote, past the escaped one, and an empty value shows *** too. Text without a
    // password comes out unchanged.
    struct Case {
        std::string url, shown;
    } cases[] = {
        {"postgresql://tangle:s3cret@db:5432/game", "postgresql://tangle:***@db:5432/game"},
        {"postgresql://tangle@db/game", "postgresql://tangle@db/game"},
        {"postgresql://db/game?user=t&password=s3cret&sslmode=require",
         "postgresql://db/game?user=t&password=***&sslmode=require"},
        {"postgresql://u:a:b@db/game?password=s3cret", "postgresql://u:***@db/game?password=***"},
        {"postgresql:///game?host=/run/pg", "postgresql:///game?host=/run/pg"},
        {"host=127.0.0.1 port=1 user=tangle password=PW dbname=tangle",
         "host=127.0.0.1 port=1 user=tangle password=*** dbname=tangle"},
        {"password = 'a b\\'c' host=db", "password = '***' host=db"},
        {"host=db password=", "host=db password=***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tangle::server::RedactDatabaseUrl(c.url), c.shown);
        // Describe must mask in the same way, so that either can be used for output.
        EXPECT_EQ(DatabaseLocation::Postgres(c.url).Describe(), c.shown);
    }
    // Here the password is looked for in some other message, such as a database error that quotes
    // it. Each occurrence goes, with or without quotes around it, while the word "password" itself
    // stays.
    EXPECT_EQ(tangle::server::HideDatabasePasswords("bad token \"s3cret\" in s3cret",
                                                    "postgresql://u:s3cret@h/d"),
              "bad token \"***\" in ***");
    EXPECT_EQ(
        tangle::server::HideDatabasePasswords("password PW refused", "host=h password=PW dbname=d"),
        "password *** refused");
}

TEST(Settings, DatabaseAndItsConnectionsComeFromTheSettings) {
    // The closing brace is left off so that each case can append its own keys before closing the
    // object.
    std::string base = R"({"app_id":"a","app_secret":"s","identity_key":"i","store_key":"k",)"
                       R"("web_client_id":"w","token_lifetime_seconds":600)";
    std::string error;
    auto none = tangle::server::Settings::Parse(base + "}", "/etc/tangle", &error);
    ASSERT_TRUE(none) << error;
    // A missing database stays empty instead of turning into a default location.
    EXPECT_FALSE(none->database);
    // Without them in the settings, threads and connections follow the database's kind.
    using Kind = tangle::server::DatabaseLocation::Kind;
    // Sqlite gets 8 connections and the general default for threads; Postgres gets 16 of both.
    EXPECT_EQ(none->ConnectionsFor(Kind::Sqlite), 8);
    EXPECT_EQ(none->ThreadsFor(Kind::Sqlite), tangle::server::DefaultThreads());
    EXPECT_EQ(none->ConnectionsFor(Kind::Postgres), 16);
    EXPECT_EQ(none->ThreadsFor(Kind::Postgres), 16);

    auto pg = tangle::server::Settings::Parse(
        base + R"(,"database":"postgresql://t@db/game","database_connections":16})", "/etc/tangle",
        &error);
    ASSERT_TRUE(pg) << error;
    EXPECT_EQ(pg->database->url, "postgresql://t@db/game");
    EXPECT_EQ(pg->databaseConnections, 16);

    // Given ones win over either default; zero is refused, not taken for "the default".
    auto given = tangle::server::Settings::Parse(base + R"(,"threads":3,"database_connections":5})",
                                                 "/etc/tangle", &error);
    ASSERT_TRUE(given) << error;
    // The same given numbers must come back for both kinds, so neither kind's default overrides
    // them.
    for (Kind kind : {Kind::Sqlite, Kind::Postgres}) {
        EXPECT_EQ(given->ThreadsFor(kind), 3);
        EXPECT_EQ(given->ConnectionsFor(kind), 5);
    }
    EXPECT_FALSE(tangle::server::Settings::Parse(base + R"(,"database_connections":0})",
                                                 "/etc/tangle", &error));
    EXPECT_NE(error.find("database_connections"), std::string::npos) << error;

    auto file = tangle::server::Settings::Parse(base + R"(,"database":"sqlite:game.db"})",
                                                "/etc/tangle", &error);
    ASSERT_TRUE(file) << error;
    // A relative file is taken from the directory passed to Parse, here /etc/tangle, and not from
    // the process's working directory.
    EXPECT_EQ(file->database->file, std::filesystem::path("/etc/tangle/game.db"));

    EXPECT_FALSE(tangle::server::Settings::Parse(base + R"(,"database":"ftp://x"})", "", &error));
    // The message has to name the setting, so that the operator can find the bad entry.
    EXPECT_NE(error.find("\"database\""), std::string::npos) << error;
    EXPECT_FALSE(
        tangle::server::Settings::Parse(base + R"(,"database_connections":0})", "", &error));
    EXPECT_NE(error.find("\"database_connections\" must be positive"), std::string::npos) << error;
}
