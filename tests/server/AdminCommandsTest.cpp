// The operator's commands on the store of either backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestDatabase.h"
#include "server/Settings.h"
#include "server/admin/AdminCommands.h"
#include "server/admin/Printable.h"

using tangle::server::RunAdminCommand;
using tangle::server::Store;

namespace {

// What one command left behind: its exit code and the text it wrote to each stream.
struct Run {
    int exit;
    std::string out, err;
};

// Runs a command in-process against the open store, with string streams in place of the terminal.
// The clock is an argument, so results don't depend on the day of the run; the default is
// 2026-01-01T00:00:00Z.
Run Admin(Store& store, std::vector<std::string> args, int64_t now = 1767225600) {
    std::ostringstream out, err;
    int exit = RunAdminCommand(args, store, now, out, err);
    return Run{exit, out.str(), err.str()};
}

// Each TEST_P on this fixture runs once for every backend, through the instantiation below the
// tests.
class AdminCommands : public servertest::BackendTest {};

} // namespace

TEST_P(AdminCommands, CodesAddAndListWithLimitsAndExpiry) {
    auto store = db.Open();
    EXPECT_EQ(Admin(*store, {"codes", "add", "welcome", R"({"coins": 100})"}).exit, 0);
    auto limited = Admin(*store, {"codes", "add", "VIP", R"([{"item_type":2,"count":1}])",
                                  "--max-uses", "3", "--expires", "2027-02-01T12:00:00Z"});
    EXPECT_EQ(limited.exit, 0) << limited.err;
    auto list = Admin(*store, {"codes", "list"});
    EXPECT_EQ(list.exit, 0);
    // Codes are listed in the order added and in upper case, so "welcome" comes back as WELCOME,
    // ahead of VIP. A dash stands for no limit or no expiry. The reward is printed as compact JSON
    // with its keys sorted, which is why count now precedes item_type.
    EXPECT_EQ(list.out, "WELCOME\t0\t-\t-\t{\"coins\":100}\n"
                        "VIP\t0\t3\t2027-02-01T12:00:00Z\t[{\"count\":1,\"item_type\":2}]\n");
}

TEST_P(AdminCommands, BadArgumentsAreExplainedAndChangeNothing) {
    auto store = db.Open();
    // Gives the "one" case below something to collide with, as codes are compared after folding to
    // upper case, and is the single code the final count expects.
    ASSERT_EQ(Admin(*store, {"codes", "add", "ONE", R"({"coins":1})"}).exit, 0);
    // Exit 2 means the arguments themselves were refused; exit 1 means they were well formed but
    // the store already had the code. `message` is a part of the error text, not all of it.
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    } cases[] = {
        {{"codes", "add", "TWO", "{not json"}, 2, "REWARD_JSON"},
        {{"codes", "add", "TWO", "42"}, 2, "REWARD_JSON"},
        {{"codes", "add", "TWO", R"({"coins":1})", "--max-uses", "zero"}, 2, "--max-uses"},
        {{"codes", "add", "TWO", R"({"coins":1})", "--max-uses", "0"}, 2, "--max-uses"},
        {{"codes", "add", "TWO", R"({"coins":1})", "--expires", "next week"}, 2, "--expires"},
        {{"codes", "add", "TWO", R"({"coins":1})", "--colour"}, 2, "--colour"},
        {{"codes", "add", "  "}, 2, "usage"},
        {{"codes", "add", "one", R"({"coins":1})"}, 1, "exists already"},
        // Payloads the game's gift-code screen would grant nothing for, by its own rules.
        {{"codes", "add", "GIFT4", R"({"foo":3})"}, 2, "REWARD_JSON grants nothing"},
        {{"codes", "add", "TWO", "{}"}, 2, "REWARD_JSON grants nothing"},
        {{"codes", "add", "TWO", R"({"coins":-5})"}, 2, "REWARD_JSON grants nothing"},
        {{"codes", "add", "TWO", R"([{"key":"coins","amount":5}])"}, 2, "grants nothing"},
        {{"codes", "add", "TWO", R"({"item_type":7,"amount":5})"}, 2, "grants nothing"},
        {{"codes", "add", "TWO", R"({"coins":20000000})"}, 2, "more coins than one reward"},
        {{"codes", "remove"}, 2, "codes add"},
        {{"players"}, 2, "players list"},
    };
    for (const auto& c : cases) {
        auto run = Admin(*store, c.args);
        // The last argument is printed on failure to tell which case it was.
        EXPECT_EQ(run.exit, c.exit) << c.args.back();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Still just ONE, so no refused command stored anything on its way to the error.
    EXPECT_EQ(store->Codes().size(), 1u);
}

TEST_P(AdminCommands, PlayersAndOrdersListWhatTheServerStored) {
    auto store = db.Open();
    bool isNew = false;
    auto player = store->SignIn("sub-1", "Ada\tLovelace", true, 1767225600, &isNew);
    // TO1 is never granted, so it stays "created" and its payment and bonus columns show a dash.
    ASSERT_TRUE(store->AddOrder(
        {"TO1", player.id, "coins_pack_1", "created", "", false, 1767225600, 1767225600}));
    auto players = Admin(*store, {"players", "list"});
    // The tab inside the name is escaped, so the columns stay readable.
    EXPECT_EQ(players.out, player.id + "\tsub-1\tAda\\tLovelace\taccepted\t2026-01-01T00:00:00Z\t"
                                       "2026-01-01T00:00:00Z\n");
    // Paid orders show the bonus granted with them, and why the game could not grant it.
    for (const auto& [orderNo, bonus] :
         {std::pair{"TO2", R"({"coins":50})"}, std::pair{"TO3", R"({"coins":20000000})"}}) {
        ASSERT_TRUE(store->AddOrder(
            {orderNo, player.id, "coins_pack_2", "created", "", false, 1767225600, 1767225600}));
        // Granting turns the order to paid and attaches the GPA number. The bonus of TO2 is within
        // the limit of 10000000 coins; that of TO3, 20000000, is over it, yet the order is still
        // paid and the listing adds the reason.
        store->Grant({std::string("token-") + orderNo, orderNo, player.id, "coins_pack_2", bonus,
                      1767225600},
                     std::string("GPA.") + orderNo);
    }
    auto orders = Admin(*store, {"orders", "list"});
    EXPECT_EQ(orders.out,
              "TO1\t" + player.id + "\tcoins_pack_1\tcreated\t-\t2026-01-01T00:00:00Z\t-\n" +
                  "TO2\t" + player.id +
                  "\tcoins_pack_2\tpaid\tGPA.TO2\t2026-01-01T00:00:00Z\t{\"coins\":50}\n" +
                  "TO3\t" + player.id +
                  "\tcoins_pack_2\tpaid\tGPA.TO3\t2026-01-01T00:00:00Z\t{\"coins\":20000000} "
                  "(not granted: coins 20000000 over the limit of 10000000)\n");
}

// Whatever reached the database, a listing never writes a byte the terminal acts on.
TEST_P(AdminCommands, ListingsEscapeWhatATerminalWouldActOn) {
    auto store = db.Open();
    bool isNew = false;
    // An identity and a name full of terminal control sequences, a right-to-left override (U+202E)
    // and a C1 control (U+009B). The name is split into pieces because a hex escape takes every
    // hex digit after it: joined up, \xae would swallow the "e" of "evil".
    auto player = store->SignIn("sub-\x1b]0;owned\x07",
                                "\x1b[2J\xe2\x80\xae"
                                "evil\\\xc2\x9b",
                                true, 1767225600, &isNew);
    auto players = Admin(*store, {"players", "list"});
    EXPECT_EQ(players.out, player.id +
                               "\tsub-\\x1b]0;owned\\x07\t\\x1b[2J\\u{202e}evil\\\\\\u{009b}\t"
                               "accepted\t2026-01-01T00:00:00Z\t2026-01-01T00:00:00Z\n");
    // A flagged account's record, whatever its text.
    store->Flag({player.id, 1767225600, "snapshot_\x1b[31m", "level=\x07\t1", 0}, 3600);
    auto flagged = Admin(*store, {"accounts", "flagged"});
    EXPECT_EQ(flagged.out,
              "2026-01-01T00:00:00Z\t" + player.id + "\tsnapshot_\\x1b[31m\t0\tlevel=\\x07\\t1\n");
    // The bytes are read as unsigned, or those from 0x80 up would turn negative where char is
    // signed. Requiring plain ASCII works because these records hold no ordinary accented letters,
    // which Printable lets through unchanged.
    for (const std::string& listing : {players.out, flagged.out})
        for (unsigned char c : listing)
            EXPECT_TRUE(c == '\t' || c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
}

// TEST_P bodies run only through an instantiation; new ones on this fixture are picked up here.
INSTANTIATE_FOR_EVERY_BACKEND(AdminCommands);

TEST(Settings, ParseNeedsEverySecretAndChecksTypes) {
    std::string full =
        R"({"app_id":"a","app_secret":"s","identity_key":"i","store_key":"k",)"
        R"("web_client_id":"w","token_lifetime_seconds":600,"products_file":"p.json"})";
    std::string error;
    // The second argument is the folder that a relative products_file is resolved against, so
    // "p.json" becomes /etc/tangle/p.json.
    auto settings = tangle::server::Settings::Parse(full, "/etc/tangle", &error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->tokenLifetimeSeconds, 600);
    // The text doesn't set the timestamp window, so this is the default.
    EXPECT_EQ(settings->timestampWindowSeconds, 300);
    EXPECT_EQ(settings->productsFile, std::filesystem::path("/etc/tangle/p.json"));
    // Each case swaps one piece of the valid text for a bad one, so the error can come from that
    // change alone.
    struct Case {
        std::string replace, with, message;
    } cases[] = {
        {R"("app_secret":"s",)", "", "\"app_secret\" is missing"},
        {R"("store_key":"k")", R"("store_key":"")", "\"store_key\" is empty"},
        {R"("identity_key":"i")", R"("identity_key":7)", "\"identity_key\" must be a string"},
        {R"("token_lifetime_seconds":600)", R"("token_lifetime_seconds":"600")", "whole number"},
        {R"("token_lifetime_seconds":600)", R"("token_lifetime_seconds":0)", "positive"},
        {full, "[]", "JSON object"},
    };
    for (const auto& c : cases) {
        std::string text = full;
        // `replace` must occur in `full` to the letter: if it isn't found, find gives npos and
        // replace throws out_of_range. Keep the cases in step when editing `full`.
        text.replace(text.find(c.replace), c.replace.size(), c.with);
        EXPECT_FALSE(tangle::server::Settings::Parse(text, "", &error)) << text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Printable, EscapesWhatATerminalActsOnAndKeepsTheRest) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plain text", "plain text"},     {"Zoë 李雷", "Zoë 李雷"},
        {"a\tb\nc", "a\\tb\\x0ac"},       {std::string("n\0ul", 4), "n\\x00ul"},
        {"\x1b[2J", "\\x1b[2J"},          {"\x7f", "\\x7f"},
        {"\xc2\x9b", "\\u{009b}"},        {"\xe2\x80\xae", "\\u{202e}"},
        {"back\\slash", "back\\\\slash"}, {"\xff\xfe", "\\xff\\xfe"},
        {"\xe2\x80", "\\xe2\\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tangle::server::Printable(c.text), c.shown);
}
