// The tangle-server program itself: help, admin commands, start-up refusals, and serving on
// a port it picks and prints until it is told to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "ApiClient.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "server/admin/AdminCommands.h"
#include "server/api/Routes.h"

using servertest::TempDir;

namespace {

const std::string kProgram = servertest::ServerProgram();

struct Run {
    int exit;
    std::string out;
};

// Runs the program to its end (in the folder `in`, when given); standard output and error
// together.
Run Program(const std::string& args, const std::filesystem::path& in = {}) {
    // The folder is changed inside the shell that runs the program, so the test process keeps its
    // own.
    const std::string cd = in.empty() ? "" : "cd '" + in.string() + "' && ";
    FILE* pipe = popen((cd + kProgram + " " + args + " 2>&1").c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads until the program closes its output. Waiting for its end first could block for good,
    // since a full pipe stops the writer.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, which has to be taken out of it.
    return Run{WEXITSTATUS(status), output};
}

// Writes settings that the server accepts, or the same text with one key left out. The id and
// secret here must match those the serving test signs its requests with.
void WriteSettings(const std::filesystem::path& file, const std::string& without = "") {
    std::string text = R"({"app_id":"prog-app","app_secret":"prog-secret","identity_key":"i",)"
                       R"("store_key":"s","web_client_id":"w","token_lifetime_seconds":60})";
    if (!without.empty()) {
        // Cuts from the key's opening quote through the comma after its value, so leaving out
        // app_secret removes "app_secret":"prog-secret", as a whole. The key must be in the text
        // and must not be the last one, which has no comma after it.
        size_t at = text.find("\"" + without + "\"");
        size_t end = text.find(',', at);
        text.erase(at, end - at + 1);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program is started.
    std::ofstream(file) << text;
}

} // namespace

TEST(TangleServerProgram, HelpDocumentsOptionsSettingsAndCommands) {
    auto help = Program("--help");
    EXPECT_EQ(help.exit, 0);
    // EXPECT inside the loop reports all missing parts in one run instead of stopping at the
    // first.
    for (const char* part : {"--listen",
                             "--db",
                             "postgresql://",
                             "sqlite:PATH",
                             "database_connections",
                             "identity_verifier",
                             "development",
                             "production",
                             "identity_jwks_file",
                             "identity_issuers",
                             "--settings",
                             "codes add",
                             "--max-uses",
                             "--expires",
                             "codes list",
                             "players list",
                             "orders list",
                             "app_secret",
                             "token_lifetime_seconds",
                             "port 0",
                             "development identity verifier",
                             "tangle-dev-identity",
                             "IdentityVerifier"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
}

TEST(TangleServerProgram, HelpListsEveryEndpointWithWhatItNeeds) {
    auto help = Program("--help");
    // The expected lines come from the route table itself, so a new route is checked here without
    // any change to the test.
    for (const auto& route : tangle::server::ApiRoutes()) {
        std::string access = route.access == tangle::server::Access::Open     ? "open"
                             : route.access == tangle::server::Access::Signed ? "signed"
                                                                              : "player";
        std::string line = std::string(route.method) + " " + route.path;
        // The blank after the path keeps a route from being found at the start of a longer one.
        size_t at = help.out.find(line + " ");
        ASSERT_NE(at, std::string::npos) << line;
        // Access and summary must stand on the route's own line, so the search is cut off at the
        // line's end.
        std::string rest = help.out.substr(at, help.out.find('\n', at) - at);
        EXPECT_NE(rest.find(access), std::string::npos) << rest;
        EXPECT_NE(rest.find(route.summary), std::string::npos) << rest;
    }
}

TEST(TangleServerProgram, HelpListsEveryAdminCommandWithItsArgumentsAndSummary) {
    auto help = Program("--help");
    // The summaries are wrapped into a column: compare with runs of blanks as one space.
    auto collapsed = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            bool blank = c == ' ' || c == '\n';
            // A blank is added only after a character that is not one, so line breaks and indents
            // shrink to one space and leading blanks vanish.
            if (!blank || (!out.empty() && out.back() != ' ')) out += blank ? ' ' : c;
        }
        return out;
    };
    std::string text = collapsed(help.out);
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(tangle::server::AdminCommands().empty());
    for (const auto& command : tangle::server::AdminCommands()) {
        std::string head = std::string(command.noun) + " " + command.verb;
        // A command without arguments has an empty string here, and adding the blank anyway would
        // leave two in a row that the collapsed text cannot contain.
        if (*command.arguments) head += std::string(" ") + command.arguments;
        SCOPED_TRACE(head);
        EXPECT_NE(text.find(" " + head + " " + command.summary), std::string::npos) << help.out;
    }
}

TEST(TangleServerProgram, AdminCommandsWorkOnTheGivenDatabase) {
    TempDir dir;
    std::string db = (dir.path / "db").string();
    // The single quotes keep the shell from altering the JSON. Each call is a process of its own,
    // so the listing below shows that the code was stored in the database file.
    EXPECT_EQ(Program("--db " + db + " codes add GIFT '{\"coins\":5}'").exit, 0);
    auto list = Program("--db " + db + " codes list");
    EXPECT_EQ(list.exit, 0);
    EXPECT_NE(list.out.find("GIFT\t0\t-\t-\t{\"coins\":5}"), std::string::npos) << list.out;
    EXPECT_EQ(Program("--db " + db + " orders list").out, "");
    // Exit code 2 marks a wrong command line, as opposed to 1 for settings that cannot be used.
    EXPECT_EQ(Program("--db " + db + " codes frobnicate").exit, 2);
}

TEST(TangleServerProgram, OptionsMayFollowTheAdminCommand) {
    TempDir dir;
    const std::string db = (dir.path / "db").string();
    // Run from the temporary folder: a default database would appear there.
    auto in = [&](const std::string& args) { return Program(args, dir.path); };
    auto added = in("codes add GIFT '{\"coins\":5}' --db " + db);
    EXPECT_EQ(added.exit, 0) << added.out;
    // Covers the --db=PATH form, and an option of the command standing before it.
    EXPECT_EQ(in("codes add MORE '{\"coins\":1}' --max-uses 2 --db=" + db).exit, 0);
    auto list = in("codes list --db " + db);
    EXPECT_EQ(list.exit, 0) << list.out;
    EXPECT_NE(list.out.find("GIFT\t0\t-\t-\t{\"coins\":5}"), std::string::npos) << list.out;
    // The third column is the limit from --max-uses, which is a dash for GIFT because none was
    // given.
    EXPECT_NE(list.out.find("MORE\t0\t2\t"), std::string::npos) << list.out;
    // This file in the working folder would mean that a --db after the command was ignored and the
    // default database used.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "tangle-server.db"));

    struct Refused {
        std::string args, message;
    };
    // Each row breaks one rule: an option given twice, an option without its value, an argument
    // too many and an unknown command.
    const Refused refused[] = {
        {"--db " + db + " codes list --db " + db, "--db is given more than once"},
        {"codes list --db", "--db needs a value"},
        {"codes list extra --db " + db, "codes list takes no arguments, got 'extra'"},
        {"codes frobnicate --db " + db,
         "unknown command 'codes frobnicate'; the admin commands are codes add, codes list"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args);
        auto run = in(r.args);
        EXPECT_EQ(run.exit, 2) << run.out;
        EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
        // Exactly one line break means that the refusal is a single line without the whole help
        // text after it.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
    // Checked again after the refusals, since a --db without its value must not fall back to the
    // default database either.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "tangle-server.db"));
}

TEST(TangleServerProgram, RefusesToStartWithoutEverySecret) {
    TempDir dir;
    // Everything but app_secret is in place, so the refusal can only be about that key.
    WriteSettings(dir.path / "settings.json", "app_secret");
    auto run = Program("--listen 127.0.0.1:0 --db " + (dir.path / "db").string() + " --settings " +
                       (dir.path / "settings.json").string());
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("\"app_secret\" is missing"), std::string::npos) << run.out;
    // A missing --settings is a usage error and ends with 2, while the incomplete file above was
    // read first and ends with 1.
    auto none = Program("--listen 127.0.0.1:0 --db " + (dir.path / "db").string());
    EXPECT_EQ(none.exit, 2);
    EXPECT_NE(none.out.find("--settings FILE is required"), std::string::npos) << none.out;
}

// The program on either backend: admin commands and serving on the database --db names.
class TangleServerProgramOn : public servertest::BackendTest {};

TEST_P(TangleServerProgramOn, AdminCommandsAndServingUseTheDatabaseOfDb) {
    TempDir dir;
    WriteSettings(dir.path / "settings.json");
    // The quotes protect the database's text from the shell, where a connection URL may hold
    // special characters. The local name hides the fixture's member, hence the this-> in the rest
    // of the test.
    std::string db = "--db '" + this->db.Text() + "'";
    EXPECT_EQ(Program(db + " codes add GIFT '{\"coins\":5}'").exit, 0);
    auto list = Program(db + " codes list");
    EXPECT_EQ(list.exit, 0) << list.out;
    EXPECT_NE(list.out.find("GIFT\t0\t-\t-\t{\"coins\":5}"), std::string::npos) << list.out;

    // Here the arguments are passed as a list, so the database text goes in without quotes. Port 0
    // lets the system pick a free port, and Port() tells which one it became.
    servertest::ServerProcess server({"--listen", "127.0.0.1:0", "--db", this->db.Text(),
                                      "--settings", (dir.path / "settings.json").string()},
                                     dir.path / "server.log");
    // Without a port there is no server to talk to, so the test stops here and shows the log.
    ASSERT_GT(server.Port(), 0) << server.Log();
    servertest::ApiClient client(server.Port());
    // The same app id and secret that WriteSettings put into the file, without which the signature
    // could not match.
    client.signing = {"prog-app", "prog-secret", nullptr};
    auto answer = client.Get("/api/v1/legal/login-bundle?locale=en-US");
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Code(), 0);
    // Stop gives the exit code of the program, and 0 means that it ended in an orderly way when
    // told to.
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.Log().find("sign-in accepts development"), std::string::npos) << server.Log();
    EXPECT_NE(server.Log().find("with database " + this->db.Location().Describe()),
              std::string::npos)
        << server.Log();
}

INSTANTIATE_FOR_EVERY_BACKEND(TangleServerProgramOn);

TEST(TangleServerProgram, AnUnknownDatabaseIsAUsageError) {
    TempDir dir;
    // The settings are complete, so only the database text can be the cause of the refusal.
    WriteSettings(dir.path / "settings.json");
    auto run = Program("--db 'mysql://u:hunter2@h/db' --settings " +
                       (dir.path / "settings.json").string());
    EXPECT_EQ(run.exit, 2);
    EXPECT_NE(run.out.find("use sqlite:PATH or postgresql://"), std::string::npos) << run.out;
    // The message must not repeat the password from the URL, since such output often ends up in
    // logs.
    EXPECT_EQ(run.out.find("hunter2"), std::string::npos) << run.out;
}
