// The operator's web console over real HTTP on loopback, beside an in-process game server on
// the same store: sign-in and its lock-out on the server's clock, form tokens, what each page
// shows (escaped), gift codes made and disabled as the game reads them, the audit trail.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "ServerFixture.h"
#include "server/GameService.h"
#include "server/admin/AdminCommands.h"
#include "server/console/Console.h"
#include "server/console/ConsoleForms.h"
#include "server/console/LevelDesign.h"
#include "server/console/PasswordHash.h"

using servertest::ApiAnswer;
using servertest::ApiClient;
using tangle::server::AuditRecord;
using tangle::server::Console;
using tangle::server::ConsoleOptions;
using tangle::server::DefaultConsoleOptions;
using tangle::server::GameService;
using tangle::server::HashPassword;
using tangle::server::LevelEventRecord;
using tangle::server::OperatorRecord;
using tangle::server::PasswordMatches;
using tangle::server::ScryptCost;

namespace {

// SetUp stores the hash of this text for operator ada and the sign-ins send the text itself, so
// both must use this constant.
const char* const kPassword = "correct horse battery";

// A browser's part: keeps the console's cookies and the form token of the last page.
class ConsoleBrowser {
  public:
    explicit ConsoleBrowser(uint16_t port) : client_(port) {}

    // The answer passes through Keep before the test sees it, so the next request already carries
    // any new cookie or form token.
    ApiAnswer Get(const std::string& target) { return Keep(Send("GET", target, "")); }
    // Sends the form with the last page's form token unless `fields` names its own "csrf".
    ApiAnswer Post(const std::string& target, std::map<std::string, std::string> fields,
                   bool withToken = true) {
        // Before any page with a form has been read, csrf_ is empty and an empty token is sent.
        // With withToken false the field is left out altogether.
        if (withToken && !fields.count("csrf")) fields["csrf"] = csrf_;
        std::string body;
        // The values are escaped but the names go as they are, so field names must need no
        // escaping. The map sorts the fields, giving for example csrf=..&name=ada&password=..
        for (const auto& [name, value] : fields)
            body += (body.empty() ? "" : "&") + name + "=" + servertest::Escape(value);
        return Keep(Send("POST", target, body));
    }
    // The page is fetched first because the sign-in form has its own token, which Keep picks up
    // for the post. A test that wants a sign-in without that token calls Post directly.
    ApiAnswer SignIn(const std::string& name, const std::string& password) {
        Get("/sign-in");
        return Post("/sign-in", {{"name", name}, {"password", password}});
    }
    const std::string& Cookie(const std::string& name) { return cookies_[name]; }
    // The lines are kept whole and never cleared, since cookies_ drops the attributes (HttpOnly,
    // SameSite, Secure) that the tests look for.
    std::vector<std::string> setCookies; // every Set-Cookie line seen

  private:
    ApiAnswer Send(const std::string& method, const std::string& target, const std::string& body) {
        // Joins the cookies as "a=1; b=2". One that the server has set to an empty value is left
        // out, which stands in for a browser dropping a cleared cookie; expiry attributes are not
        // read.
        std::string cookie;
        for (const auto& [name, value] : cookies_)
            if (!value.empty()) cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        std::map<std::string, std::string> headers;
        if (!cookie.empty()) headers["Cookie"] = cookie;
        if (method == "POST") headers["Content-Type"] = "application/x-www-form-urlencoded";
        return client_.Raw(method, target, body, headers);
    }
    ApiAnswer Keep(ApiAnswer answer) {
        for (const auto& value : answer.setCookies) {
            setCookies.push_back(value);
            // From "tangle_console=abc; HttpOnly" this takes "tangle_console=abc", and the next
            // line files abc under tangle_console. A line without attributes has no semicolon, so
            // substr takes all of it. A later cookie of the same name replaces the earlier one.
            std::string pair = value.substr(0, value.find(';'));
            cookies_[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        }
        // Takes the first token on the page and relies on name standing directly before value in
        // the input tag. A page without a form leaves the previous token in place.
        std::smatch token;
        if (std::regex_search(answer.body, token, std::regex("name=\"csrf\" value=\"([^\"]+)\"")))
            csrf_ = token[1];
        return answer;
    }

    ApiClient client_;
    std::map<std::string, std::string> cookies_;
    std::string csrf_;
};

// Puts a console beside the fixture's game server, on that server's store and with the clock from
// its settings. Tests move time by adding to now and never wait.
class ConsoleTest : public servertest::ServerFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use a server that may not have started.
        if (HasFatalFailure()) return;
        // The operator is written straight to the store, which leaves no audit record; the tests
        // count on the trail beginning with their own sign-ins.
        Store().AddOperator(OperatorRecord{"ada", HashPassword(kPassword), now->load()});
        StartConsole(DefaultConsoleOptions());
    }
    // ASSERT_TRUE needs a function returning void and ends just this function, so a test that
    // calls it goes on after a failed start.
    void StartConsole(ConsoleOptions options) {
        std::string error;
        GameService& service = server->Service();
        console = Console::Start(options, service.Database(), &service.Products(), settings.clock,
                                 &error);
        ASSERT_TRUE(console) << error;
    }
    tangle::server::Store& Store() { return server->Service().Database(); }
    // Reduces the trail to strings such as "ada sign_in", dropping time and details. The order of
    // the records is kept, and tests that compare the whole list depend on it.
    std::vector<std::string> Actions() {
        std::vector<std::string> actions;
        for (const AuditRecord& r : Store().AuditRecords())
            actions.push_back(r.operatorName + " " + r.action);
        return actions;
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. If the sign-in
    // fails the browser is returned all the same and the test's later checks fail too.
    std::unique_ptr<ConsoleBrowser> SignedIn() {
        auto browser = std::make_unique<ConsoleBrowser>(console->Port());
        auto answer = browser->SignIn("ada", kPassword);
        EXPECT_EQ(answer.status, 303) << answer.body;
        return browser;
    }
    // The console was started with the server's database and product list, so it has to be gone
    // before the fixture takes the server down.
    void TearDown() override {
        console.reset();
        ServerFixture::TearDown();
    }

    std::unique_ptr<Console> console;
};

} // namespace

TEST(PasswordHash, MatchesOnlyItsPasswordAndRefusesHashesItCannotRead) {
    // A cost of 2^10 = 1024 keeps the several hashes in this test quick.
    ScryptCost quick{1 << 10, 8, 1};
    std::string hash = HashPassword("a long enough password", quick);
    // rfind with position 0 tests for a prefix. The cost is written into the hash, so a stored
    // password can be checked without knowing which cost was in use when it was made.
    EXPECT_EQ(hash.rfind("scrypt$1024$8$1$", 0), 0u) << hash;
    EXPECT_TRUE(PasswordMatches("a long enough password", hash));
    EXPECT_FALSE(PasswordMatches("a long enough passwore", hash));
    EXPECT_NE(HashPassword("a long enough password", quick), hash) << "each hash has its salt";
    // Each entry must give a plain false, not an exception or a long computation. A cost of
    // 1073741824 is 2^30; with block size 8 scrypt would need 128 * 8 * 2^30 bytes, which is 1
    // TiB, so the cost has to be refused before any hashing.
    std::string tampered[] = {
        "",
        "plain text",
        std::regex_replace(hash, std::regex("^scrypt\\$1024"), "scrypt$1000"),       // not 2^k
        std::regex_replace(hash, std::regex("^scrypt\\$1024"), "scrypt$1073741824"), // too dear
        hash.substr(0, hash.size() - 2),
        std::regex_replace(hash, std::regex("^scrypt"), "bcrypt"),
    };
    for (const auto& stored : tampered)
        EXPECT_FALSE(PasswordMatches("a long enough password", stored)) << stored;
}

TEST(ConsoleForms, FieldsAndCookiesAreDecoded) {
    // One body holds the edge cases: %20 and + both become a space, a field may be empty, the
    // first of two equal names wins, a broken escape drops its field, and %3D in a value turns
    // into = without splitting it again.
    auto form = tangle::server::ParseForm("a=1&b=x%20y+z&c=&a=2&bad=%zz&csrf=t%3D");
    EXPECT_EQ(form["a"], "1") << "the first of a repeated name";
    EXPECT_EQ(form["b"], "x y z");
    EXPECT_EQ(form["c"], "");
    EXPECT_EQ(form.count("bad"), 0u);
    EXPECT_EQ(form["csrf"], "t=");
    EXPECT_EQ(tangle::server::CookieValue("x=1; tangle_console=abc; y=2", "tangle_console"), "abc");
    // The cookie's name must match whole: tangle_console is just the beginning of
    // tangle_console_form, so nothing is found.
    EXPECT_EQ(tangle::server::CookieValue("tangle_console_form=abc", "tangle_console"), "");
}

// Follows one browser from the redirect of a visitor without a session, through sign-in and the
// pages, to the session's end.
TEST_F(ConsoleTest, PagesNeedASignInAndTheSessionCookieStaysWithThisSite) {
    ConsoleBrowser browser(console->Port());
    auto away = browser.Get("/players");
    EXPECT_EQ(away.status, 303);
    EXPECT_EQ(away.Header("Location"), "/sign-in");
    EXPECT_NE(away.Header("Content-Security-Policy").find("script-src 'self'"), std::string::npos);

    auto in = browser.SignIn("ada", kPassword);
    EXPECT_EQ(in.status, 303) << in.body;
    EXPECT_EQ(in.Header("Location"), "/");
    std::string session;
    // The equals sign in the prefix keeps out other cookies whose names begin alike, such as
    // tangle_console_form. If several lines match, the last one is checked.
    for (const auto& line : browser.setCookies)
        if (line.rfind("tangle_console=", 0) == 0) session = line;
    EXPECT_NE(session.find("HttpOnly"), std::string::npos) << session;
    EXPECT_NE(session.find("SameSite=Strict"), std::string::npos) << session;
    // The default options do not set behindTls. Browsers may refuse to keep or send a Secure
    // cookie over plain HTTP, so the attribute must be absent here.
    EXPECT_EQ(session.find("Secure"), std::string::npos) << "no TLS in front: " << session;

    // Looking for "Sign out" as well as status 200 shows that the page was made for a signed-in
    // operator.
    for (const char* page : {"/", "/players", "/orders", "/codes", "/levels", "/audit"}) {
        auto answer = browser.Get(page);
        EXPECT_EQ(answer.status, 200) << page;
        EXPECT_NE(answer.body.find("Sign out"), std::string::npos) << page;
    }
    EXPECT_EQ(browser.Get("/player?id=p_nobody").status, 404);
    EXPECT_EQ(browser.Get("/no-such-page").status, 404);

    // The session idles out after eight hours without a request.
    now->fetch_add(8 * 3600 + 1);
    // The clock has moved 8 * 3600 + 1 = 28801 seconds, one past the limit, so the old cookie gets
    // the same redirect as no cookie.
    EXPECT_EQ(browser.Get("/").status, 303);
    // Neither the redirects, the missing pages nor the expiry of the session adds to the audit
    // trail.
    EXPECT_EQ(Actions(), (std::vector<std::string>{"ada sign_in"}));
}

// The requests are otherwise well formed, with a valid reward and the right password, so the
// missing or wrong token is the reason left for the 403.
TEST_F(ConsoleTest, AFormWithoutItsTokenIsRefusedWith403AndChangesNothing) {
    auto browser = SignedIn();
    ConsoleBrowser stranger(console->Port()); // no session, no sign-in form
    // With withToken false no csrf field is sent. A case that names its own csrf keeps it, because
    // Post does not overwrite it. The stranger has read no page when its code is posted, so its
    // token is empty.
    struct Case {
        const char* what;
        ConsoleBrowser* from;
        const char* path;
        std::map<std::string, std::string> fields;
        bool withToken;
    } cases[] = {
        {"a code without a token",
         browser.get(),
         "/codes",
         {{"code", "FREE"}, {"reward", R"({"coins":5})"}},
         false},
        {"a code with another token",
         browser.get(),
         "/codes",
         {{"code", "FREE"}, {"reward", R"({"coins":5})"}, {"csrf", "guessed"}},
         true},
        {"a sign-out without a token", browser.get(), "/sign-out", {}, false},
        {"a code from no session",
         &stranger,
         "/codes",
         {{"code", "FREE"}, {"reward", R"({"coins":5})"}},
         true},
        {"a sign-in without the form's token",
         &stranger,
         "/sign-in",
         {{"name", "ada"}, {"password", kPassword}},
         false},
    };
    for (auto& c : cases) {
        auto answer = c.from->Post(c.path, c.fields, c.withToken);
        EXPECT_EQ(answer.status, 403) << c.what;
    }
    EXPECT_TRUE(Store().Codes().empty());
    // The sign-out without a token must not have ended the session either.
    EXPECT_EQ(browser->Get("/").status, 200) << "still signed in";
    // A sign-in refused for its token is not recorded as a failed one, even though it named ada.
    EXPECT_EQ(Actions(), (std::vector<std::string>{"ada sign_in"}));
}

// The tenth wrong password is still answered 401 like the others; the lock shows from the next
// attempt on, as 429.
TEST_F(ConsoleTest, TenWrongPasswordsLockTheNameUntilTheLockRunsOut) {
    ConsoleBrowser browser(console->Port());
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(browser.SignIn("ada", "wrong password " + std::to_string(i)).status, 401);
    auto tenth = browser.SignIn("ada", "wrong password 10");
    EXPECT_EQ(tenth.status, 401);
    auto locked = browser.SignIn("ada", kPassword);
    EXPECT_EQ(locked.status, 429) << "the right password waits too";
    EXPECT_NE(locked.body.find("locked until"), std::string::npos);

    // 15 * 60 - 1 = 899 seconds after the lock the name is still shut, and one second more opens
    // it. The attempts refused in between, at 0 and 899 seconds, must not have pushed the end
    // back.
    now->fetch_add(15 * 60 - 1);
    EXPECT_EQ(browser.SignIn("ada", kPassword).status, 429);
    now->fetch_add(1);
    EXPECT_EQ(browser.SignIn("ada", kPassword).status, 303);

    // Unknown names lock alike, so guessing names gains nothing.
    for (int i = 0; i < 10; ++i)
        browser.SignIn("mallory", "whatever it is");
    EXPECT_EQ(browser.SignIn("mallory", "whatever it is").status, 429);
    auto actions = Actions();
    // The ten wrong passwords count as failed. The two attempts during the lock, made with the
    // right password, count as refused, and the one after it as a sign-in. Mallory's records do
    // not match these strings.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "ada sign_in_failed"), 10);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "ada sign_in_refused"), 2);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "ada sign_in"), 1);
}

// Runs a code through its life: refused forms, creation, use by a player, disabling, and the trail
// all this leaves.
TEST_F(ConsoleTest, GiftCodesAreCheckedAsTheGameReadsThemAndADisabledCodeIsExpired) {
    auto browser = SignedIn();
    // The redirect after sign-in is not followed, so the token held so far came from the sign-in
    // form. Loading a page of the session gives the posts below a token that fits it.
    browser->Get("/codes");
    // The message is a fragment that must appear on the page answered with 400, which shows that
    // the intended check refused the form. A code of one space counts as empty.
    struct Refused {
        std::map<std::string, std::string> fields;
        const char* message;
    } refused[] = {
        {{{"code", "X"}, {"reward", "{not json"}}, "The reward must be a JSON object"},
        {{{"code", "X"}, {"reward", R"({"coins":0})"}}, "The reward"},
        {{{"code", "X"}, {"reward", R"({"coins":20000000})"}}, "The reward"},
        {{{"code", " "}, {"reward", R"({"coins":5})"}}, "The code must not be empty"},
        {{{"code", "X"}, {"reward", R"({"coins":5})"}, {"max_uses", "-1"}}, "Max uses"},
        {{{"code", "X"}, {"reward", R"({"coins":5})"}, {"expires", "soon"}}, "The expiry"},
    };
    for (auto& r : refused) {
        auto answer = browser->Post("/codes", r.fields);
        EXPECT_EQ(answer.status, 400) << r.message;
        EXPECT_NE(answer.body.find(r.message), std::string::npos) << answer.body;
    }
    EXPECT_TRUE(Store().Codes().empty());

    // The code is entered in lower case and listed as SPRING. The next post spells it in capitals
    // and must meet the existing code, so case does not tell two codes apart.
    auto made = browser->Post(
        "/codes",
        {{"code", "spring"}, {"reward", R"({"coins":500,"shuffle":2})"}, {"max_uses", "3"}});
    EXPECT_EQ(made.status, 303) << made.body;
    EXPECT_EQ(browser->Post("/codes", {{"code", "SPRING"}, {"reward", R"({"coins":5})"}}).status,
              400)
        << "the code exists already";
    auto player = NewClient();
    std::string playerId = SignIn(*player, "redeemer");
    EXPECT_EQ(player->Post("/api/v1/redeem", nlohmann::json{{"code", "spring"}}).Code(), 0);

    auto list = browser->Get("/codes");
    EXPECT_NE(list.body.find("SPRING"), std::string::npos);
    // One use out of the max_uses of 3 given above: the redemption made through the game's API
    // shows in the console at once.
    EXPECT_NE(list.body.find("1 / 3"), std::string::npos);
    auto uses = browser->Get("/code?code=spring");
    EXPECT_NE(uses.body.find(playerId), std::string::npos);
    EXPECT_NE(browser->Get("/player?id=" + playerId).body.find("SPRING"), std::string::npos);

    EXPECT_EQ(browser->Post("/codes/disable", {{"code", "SPRING"}}).status, 303);
    // A new player is needed here: the first has already used the code and could be refused for
    // that instead.
    auto late = NewClient();
    SignIn(*late, "late");
    EXPECT_EQ(late->Post("/api/v1/redeem", nlohmann::json{{"code", "SPRING"}}).Message(),
              "This gift code has expired.");
    EXPECT_EQ(browser->Post("/codes/disable", {{"code", "NOPE"}}).status, 404);
    // The refused forms, the duplicate and the unknown code leave no record; the player's
    // redemption is not an operator's action and is missing too.
    EXPECT_EQ(Actions(),
              (std::vector<std::string>{"ada sign_in", "ada code_created", "ada code_disabled"}));
}

// Puts markup into each text that reaches a page from outside: display name, flag details, search
// and notice.
TEST_F(ConsoleTest, WhatPlayersWroteShowsAsText) {
    bool isNew;
    // Goes straight to the store, so no check in the sign-in API stands between this name and the
    // page. The name holds all five characters that HTML escaping has to replace.
    auto player =
        Store().SignIn("sub-x", "<img src=x onerror=alert(1)>&\"'", true, now->load(), &isNew);
    Store().SaveGameData(player.id, "save", R"({"level":12,"coins_amount":340})", now->load());
    auto browser = SignedIn();
    // The explicit std::string gives both list elements one type; a bare literal beside a
    // std::string would not compile in this loop.
    for (const std::string& page : {std::string("/players?q=onerror"), "/player?id=" + player.id}) {
        auto answer = browser->Get(page);
        EXPECT_EQ(answer.status, 200) << page;
        // This check alone would pass on a page that leaves the name out, so the next one asks for
        // the escaped form as well.
        EXPECT_EQ(answer.body.find("<img"), std::string::npos) << page;
        EXPECT_NE(answer.body.find("&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;"),
                  std::string::npos)
            << page;
    }
    Store().Flag({player.id, now->load(), "snapshot_coins_unearned", "coins <b>999999</b>", 0},
                 3600);
    // A flag for another player, to prove that the player's page filters by id.
    Store().Flag({"p_someone_else", now->load(), "snapshot_level_beyond_set", "level 900", 0},
                 3600);
    auto detail = browser->Get("/player?id=" + player.id);
    EXPECT_NE(detail.body.find("<h1>Player " + player.id + "</h1>"), std::string::npos);
    EXPECT_NE(detail.body.find("<td>12</td><td>340</td>"), std::string::npos) << detail.body;
    EXPECT_NE(detail.body.find("<td>snapshot_coins_unearned</td><td>0</td>"
                               "<td>coins &lt;b&gt;999999&lt;/b&gt;</td>"),
              std::string::npos)
        << detail.body;
    EXPECT_EQ(detail.body.find("snapshot_level_beyond_set"), std::string::npos)
        << "another player's refusal";
    // A search is echoed into the page's form, escaped as well.
    auto search = browser->Get("/players?q=%22%3E%3Cscript%3E");
    // The query decodes to a quote, a closing bracket and a script tag. Unescaped it would end the
    // input's value attribute and start an element.
    EXPECT_EQ(search.body.find("\"><script>"), std::string::npos);
    auto notice = browser->Get("/codes?done=%3Cb%3Ebold%3C%2Fb%3E");
    EXPECT_NE(notice.body.find("&lt;b&gt;bold&lt;/b&gt;"), std::string::npos) << notice.body;
}

// The events count levels from 0 and the page from 1, so index 0 below is the row of level 1.
TEST_F(ConsoleTest, TheLevelsPageMarksLevelsPlayedOffTheirDesign) {
    auto at = now->load();
    std::vector<LevelEventRecord> events;
    // Level 1 is designed to be won nearly always: players failing it stand out.
    for (int i = 0; i < 4; ++i) {
        // The number keeps the event ids distinct, s0 to s3 and f0 to f3, and spreads the attempts
        // over four players.
        std::string n = std::to_string(i);
        events.push_back({"s" + n, "p_" + n, "start", 0, at, 0, 0, 0, at});
        events.push_back({"f" + n, "p_" + n, "fail", 0, at, 50, 20, 0, at});
    }
    events.push_back({"w", "p_0", "win", 1, at, 30, 9, 0, at}); // level 2, as designed
    Store().AddLevelEvents(events);
    auto browser = SignedIn();
    auto page = browser->Get("/levels");
    ASSERT_EQ(page.status, 200);
    // Of the two levels played, level 1 alone is marked as off its design.
    EXPECT_NE(page.body.find("<strong>1</strong> differ"), std::string::npos);
    // Four starts and no win give a rate of 0.00. The shipped table's target for this level is
    // 1.0, so the difference checked below is 0.00 - 1.00 = -1.00.
    EXPECT_NE(page.body.find("<tr class=\"off-design\"><td>1</td><td>4</td><td>0.00</td>"),
              std::string::npos)
        << page.body;
    // Level 2 has a win but no start and still shows 1.00, so its rate cannot be a division by
    // starts. The row has no off-design class.
    EXPECT_NE(page.body.find("<tr><td>2</td><td>0</td><td>1.00</td>"), std::string::npos);
    EXPECT_NE(page.body.find("<td>-1.00</td>"), std::string::npos) << "real minus target, signed";
    EXPECT_NE(page.body.find("\"series\":[\"designed target\",\"person model\",\"real players\"]"),
              std::string::npos);
}

TEST_F(ConsoleTest, OffLoopbackOnlyBehindTlsAndThenTheCookiesAreSecure) {
    ConsoleOptions open = DefaultConsoleOptions();
    // Listens on all interfaces, with port 0 so that the system would choose a free one. Start has
    // to refuse this while behindTls is unset.
    open.listen = "0.0.0.0:0";
    std::string error;
    GameService& service = server->Service();
    EXPECT_FALSE(Console::Start(open, service.Database(), nullptr, settings.clock, &error));
    EXPECT_NE(error.find("only on loopback"), std::string::npos) << error;

    ConsoleOptions proxied = DefaultConsoleOptions();
    proxied.behindTls = true;
    // Assigning the new console would stop the old one just after the new one had started; the
    // reset makes sure that one runs at a time. The port is read again afterwards because the new
    // console has its own.
    console.reset();
    StartConsole(proxied);
    ConsoleBrowser browser(console->Port());
    browser.SignIn("ada", kPassword);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(browser.setCookies.empty());
    for (const auto& line : browser.setCookies)
        EXPECT_NE(line.find("; Secure"), std::string::npos) << line;
}

TEST_F(ConsoleTest, OperatorsAreAddedAndTheAuditListedByCommand) {
    // Runs a command in this process, on the console's store and the test's clock, and returns the
    // exit code with both outputs.
    auto admin = [&](std::vector<std::string> args) {
        std::ostringstream out, err;
        int exit = tangle::server::RunAdminCommand(args, Store(), now->load(), out, err);
        return std::make_tuple(exit, out.str(), err.str());
    };
    std::filesystem::path file = dir / "password.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command reads it. Opening it again further down replaces the old content.
    std::ofstream(file) << "short\n";
    // The exit codes tell the cases apart: 2 for input that is unfit, here a short password or a
    // name with markup, 1 for a name already taken, and 0 for success.
    EXPECT_EQ(std::get<0>(admin({"operators", "add", "bob", "--password-file", file})), 2);
    std::ofstream(file) << "bob's long password\n";
    EXPECT_EQ(std::get<0>(admin({"operators", "add", "b<o>b", "--password-file", file})), 2);
    EXPECT_EQ(std::get<0>(admin({"operators", "add", "ada", "--password-file", file})), 1);
    EXPECT_EQ(std::get<0>(admin({"operators", "add", "bob", "--password-file", file})), 0);
    EXPECT_FALSE(Store().FindOperator("bob")->passwordHash.find("bob's") != std::string::npos);

    ConsoleBrowser browser(console->Port());
    // The running console accepts the new operator without a restart. The password is sent without
    // the newline that ends the file, so the command must have cut it off.
    EXPECT_EQ(browser.SignIn("bob", "bob's long password").status, 303);
    auto [exit, out, err] = admin({"audit", "list"});
    EXPECT_EQ(exit, 0) << err;
    // The fields of a line are separated by tabs, and a record without details shows a dash in the
    // last one.
    EXPECT_NE(out.find("\tbob\toperator_added\tby the operators add command\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\tbob\tsign_in\t-\n"), std::string::npos) << out;
}

TEST(LevelDesign, ReadsTheShippedTableAndRefusesMalformedOnesByLine) {
    using tangle::server::LevelDesign;
    LevelDesign shipped;
    std::string error;
    ASSERT_TRUE(LevelDesign::Load(DefaultConsoleOptions().difficultyTable, shipped, &error))
        << error;
    // An assertion that ends the test, because the next line reads the first row.
    ASSERT_EQ(shipped.rows.size(), 840u);
    EXPECT_DOUBLE_EQ(shipped.rows[0].target, 1.0);
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "line 1: no header"},
        {"index,file\n0,a\n", "line 1: the header needs"},
        {"index,target,win_rate\n0,1.0\n", "line 2"},
        {"index,target,win_rate\n0,1.0,high\n", "line 2"},
        {"index,target,win_rate\n0,1,1\n2,1,1\n", "line 3: levels must follow"},
    };
    for (const auto& c : cases) {
        LevelDesign design;
        EXPECT_FALSE(LevelDesign::Parse(c.text, design, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The table is read while the console starts, so a wrong path is reported then, by name, and not
// when someone opens the levels page. The console from SetUp keeps running beside this attempt.
TEST_F(ConsoleTest, AMissingDifficultyTableKeepsTheConsoleFromStarting) {
    ConsoleOptions options = DefaultConsoleOptions();
    options.difficultyTable = dir / "no-such.csv";
    std::string error;
    EXPECT_FALSE(
        Console::Start(options, server->Service().Database(), nullptr, settings.clock, &error));
    EXPECT_NE(error.find("no-such.csv"), std::string::npos) << error;
}
