/*
 * Checks the game server API from the request it builds to the result it hands back, mostly by
 * running real HTTP exchanges against a scripted local server. One table of operations feeds the
 * tests whose rule must hold across endpoints, and those tests build a new world per operation, so
 * request counts and sign-in state never carry over. A typical test sets the session, the
 * configuration and the scripted reply first, then starts the call and steps frames until its
 * callback raises a flag. Time limits are tested on a clock that the test moves itself, and some
 * parsing rules by calling the parser directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ApiWorld.h"
#include "host/Log.h"
#include "host/store/Prefs.h"
#include "wire/Crypto.h"

using namespace Bus;
using testing_client::ApiWorld;
using testing_http::RecordedRequest;
using testing_http::ScriptedReply;

namespace {

// What each operation sends, and a way to start it whose callback reports success and text.
struct Operation {
    // Shown in failure traces, and also compared by the answer-limit test to choose the expected
    // limit, so a renamed entry has to be renamed there too.
    std::string name;
    std::function<void(ApiWorld&, std::function<void(bool, std::string)>)> start;
    std::string method;
    // Path and query as the server receives them, already percent-encoded.
    std::string target;
    // Compared byte for byte, so key order, spacing and explicit nulls all count; empty for a GET.
    std::string body;
    // Whether a signed-in session adds its Authorization header. Signed out, no operation is
    // expected to send one.
    bool sendsToken;
};

// Adapts a typed result to the untyped callback, so operations with different data types fit in
// one table. It captures done by value because the answer comes in a later frame, after the start
// function has returned.
template <class T> auto Report(std::function<void(bool, std::string)> done) {
    return [done](ServiceResult<T> r) { done(r.Success, StrOrEmpty(r.ErrorMessage)); };
}

// Each entry gives its expected body as literal text instead of building it with the serializer
// under test, so a changed field name or field order shows up as a difference.
std::vector<Operation> Operations() {
    return {
        {"AuthenticateWithGoogle",
         [](ApiWorld& w, auto done) {
             w.api.AuthenticateWithGoogle(w.runner, {"id-1", "n-1", "Ann", true},
                                          Report<AuthResponseData>(done));
         },
         "POST", "/api/v1/auth/google",
         R"({"id_token":"id-1","nonce":"n-1","display_name":"Ann","accepted_terms":true})", false},
        {"CreateRechargeOrder",
         [](ApiWorld& w, auto done) {
             w.api.CreateRechargeOrder(w.runner, {"coins_100"},
                                       Report<RechargeCreateResponseData>(done));
         },
         "POST", "/api/v1/recharge/create", R"({"product_id":"coins_100"})", true},
        {"SubmitRechargePurchase",
         [](ApiWorld& w, auto done) {
             // The absent order id must still be written, as "order_id":null, and not be left out
             // of the object.
             w.api.SubmitRechargePurchase(w.runner, {"ord-1", "coins_100", "pt-1", std::nullopt},
                                          Report<RechargeSubmitResponseData>(done));
         },
         "POST", "/api/v1/recharge/submit",
         R"({"order_no":"ord-1","product_id":"coins_100","purchase_token":"pt-1","order_id":null})",
         true},
        {"RecoverRechargeOrder",
         [](ApiWorld& w, auto done) {
             w.api.RecoverRechargeOrder(w.runner, {"coins_100", "pt-1", "GPA.1", "trace-1"},
                                        Report<RechargeRecoverResponseData>(done));
         },
         "POST", "/api/v1/recharge/recover",
         R"({"product_id":"coins_100","purchase_token":"pt-1","order_id":"GPA.1","client_trace_id":"trace-1"})",
         true},
        {"QueryRechargeOrder",
         [](ApiWorld& w, auto done) {
             // The order number holds characters that would break a query if sent raw: an
             // unescaped & would start a new parameter. The é becomes its two UTF-8 bytes, %C3%A9,
             // while ~ is unreserved and stays as it is.
             w.api.QueryRechargeOrder(w.runner, "ord 1/é&x=~",
                                      Report<RechargeQueryResponseData>(done));
         },
         "GET", "/api/v1/recharge/query?order_no=ord%201%2F%C3%A9%26x%3D~", "", true},
        {"SaveCloudData",
         [](ApiWorld& w, auto done) {
             // The saved value is JSON text carried as a string, not as a nested object, so its
             // quotes arrive escaped: {"Level":3} travels as "{\"Level\":3}".
             w.api.SaveCloudData(w.runner, {"com.tangle.game.player_data", R"({"Level":3})"},
                                 Report<AnyJson>(done));
         },
         "POST", "/api/v1/gamedata/save",
         R"({"key":"com.tangle.game.player_data","value":"{\"Level\":3}"})", true},
        {"LoadCloudData",
         [](ApiWorld& w, auto done) {
             w.api.LoadCloudData(w.runner, "com.tangle.game.player_data",
                                 Report<CloudSaveLoadData>(done));
         },
         "GET", "/api/v1/gamedata/load?key=com.tangle.game.player_data", "", true},
        {"Redeem",
         [](ApiWorld& w, auto done) {
             w.api.Redeem(w.runner, {"GIFT-2024"}, Report<RedeemResponseData>(done));
         },
         "POST", "/api/v1/redeem", R"({"code":"GIFT-2024"})", true},
        {"GetLoginLegalBundle",
         [](ApiWorld& w, auto done) {
             // Like the Google sign-in, this goes without a token even when the session holds one.
             w.api.GetLoginLegalBundle(w.runner, "en-US",
                                       Report<LoginLegalBundleResponseData>(done));
         },
         "GET", "/api/v1/legal/login-bundle?locale=en-US", "", false},
    };
}

// Keeps the headers of interest in the order they arrived and drops the rest, such as those the
// transport adds. Names match in any case but are stored in the spelling listed here, so the
// comparison tests order and not case. A header sent twice is listed twice and fails the
// comparison.
std::vector<std::string> SignedHeaderOrder(const RecordedRequest& r) {
    std::vector<std::string> order;
    for (const auto& [name, value] : r.headers)
        for (const char* known :
             {"X-App-Id", "X-Timestamp", "X-Sign", "Content-Type", "Authorization"})
            if (strcasecmp(name.c_str(), known) == 0) order.push_back(known);
    return order;
}

} // namespace

// Runs the table twice, signed out and signed in, since the token header is the one part of a
// request that depends on the session.
TEST(GameServerApi, EveryOperationSendsItsMethodPathHeadersAndBody) {
    for (bool signedIn : {false, true}) {
        for (const auto& op : Operations()) {
            SCOPED_TRACE(op.name + (signedIn ? " signed in" : " signed out"));
            ApiWorld w;
            if (signedIn) w.SignIn();
            bool ok = false;
            ASSERT_TRUE(w.RunCall([&](bool& done) {
                op.start(w, [&](bool success, std::string) {
                    ok = success;
                    done = true;
                });
            }));
            EXPECT_TRUE(ok);
            // Stops the test here if nothing was sent, because the next line indexes the first
            // request. It also catches an operation that sends more than one.
            ASSERT_EQ(w.server.RequestCount(), 1u);
            RecordedRequest r = w.server.Requests()[0];
            EXPECT_EQ(r.method, op.method);
            EXPECT_EQ(r.target, op.target);
            EXPECT_EQ(r.body, op.body);

            // Both conditions are needed: a signed-in world still expects no token on the sign-in
            // and legal operations.
            bool withToken = signedIn && op.sendsToken;
            std::vector<std::string> expected{"X-App-Id", "X-Timestamp", "X-Sign"};
            if (op.method == "POST") expected.push_back("Content-Type");
            if (withToken) expected.push_back("Authorization");
            EXPECT_EQ(SignedHeaderOrder(r), expected);
            EXPECT_EQ(r.Header("X-App-Id"), testing_client::TestAppId);
            if (op.method == "POST") {
                EXPECT_EQ(r.Header("Content-Type"), "application/json");
            }
            if (withToken) {
                EXPECT_EQ(r.Header("Authorization"),
                          std::string("Bearer ") + testing_client::TestToken);
            }
            // The signature is recomputed from the timestamp the server received, so the check
            // doesn't depend on when the request was built.
            EXPECT_EQ(r.Header("X-Sign"),
                      Crypto::Md5Hex(std::string(testing_client::TestAppId) +
                                     r.Header("X-Timestamp") + testing_client::TestSecret));
        }
    }
}

// A snapshot and the legal bundle have limits well below the transport's: an answer of
// 1.5 MB (an envelope with a long string) fails those two and passes every other operation.
TEST(GameServerApi, SnapshotAndLegalAnswersHaveTheirOwnSmallerLimit) {
    // 1536 * 1024 letters plus 30 bytes of envelope make 1,572,894 bytes.
    const std::string answer =
        R"({"code":0,"data":{"value":")" + std::string(1536 * 1024, 'v') + R"("}})";
    for (const auto& op : Operations()) {
        SCOPED_TRACE(op.name);
        ApiWorld w;
        w.SignIn();
        w.server.Reply(ScriptedReply::Json(answer));
        // Starts as true, so the later check for failure holds only if the callback really
        // reported one.
        bool ok = true;
        std::string message;
        ASSERT_TRUE(w.RunCall([&](bool& done) {
            op.start(w, [&](bool success, std::string text) {
                ok = success;
                message = text;
                done = true;
            });
        }));
        // Zero marks an operation without a limit of its own.
        size_t limit = op.name == "LoadCloudData"         ? GameServerApi::MaxSnapshotAnswerBytes
                       : op.name == "GetLoginLegalBundle" ? GameServerApi::MaxLegalAnswerBytes
                                                          : 0;
        // These operations may still fail, since the data was not shaped for their types. The only
        // claim is that size was not the reason, so ok is not checked.
        if (limit == 0 || limit >= answer.size()) {
            EXPECT_EQ(message.find("larger than"), std::string::npos) << message;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, "Answer refused: larger than " + std::to_string(limit) + " bytes.");
    }
}

// Follows one budget of 20 s on a hand-moved clock: 12.5 s spent leaves 7.5, then 6.5 s leaves 1,
// then 0.5 s leaves 0.5.
TEST(RequestBudget, TimeoutsShareWhatIsLeftAndNothingIsSentOnceItIsSpent) {
    double now = 100;
    // The budget reads the time through this function, so time passes only where the test adds to
    // now.
    RequestBudget budget([&] { return now; });
    EXPECT_EQ(budget.TimeoutFor(30), 30) << "no budget open: the configured timeout";
    budget.Open(20);
    EXPECT_EQ(budget.TimeoutFor(30), 20);
    // The smaller of the two wins: a configured 5 s is not stretched to the 20 s left.
    EXPECT_EQ(budget.TimeoutFor(5), 5);
    EXPECT_EQ(budget.TimeoutFor(0), 20) << "no configured timeout: the budget still ends it";
    double started = budget.Now();
    now += 12.5;
    // Spend charges the time between the given start and the clock's present reading, so the start
    // has to be taken before the clock moves.
    budget.Spend(started);
    // 7.5 s are left and timeouts are whole seconds, so the value is rounded down; rounding up
    // would let a request outlast the budget.
    EXPECT_EQ(budget.TimeoutFor(30), 7);
    started = budget.Now();
    now += 6.5;
    budget.Spend(started);
    EXPECT_EQ(budget.TimeoutFor(30), 1);
    started = budget.Now();
    now += 0.5;
    budget.Spend(started);
    // Half a second would round down to 0, which as a configured timeout means no limit. The
    // budget therefore answers with no value at all, which tells the caller not to send.
    EXPECT_EQ(budget.TimeoutFor(30), std::nullopt) << "less than a second left";
    // Closing lifts the bound even though the budget was spent: the configured 30 applies again.
    budget.Close();
    EXPECT_EQ(budget.TimeoutFor(30), 30);
}

// A transport whose every exchange lasts its whole timeout on a clock the test owns.
class TimingOutTransport final : public INetworkClient {
  public:
    explicit TimingOutTransport(double& now) : now_(now) {}
    // Moves the clock before calling back, so whoever measures the exchange sees its full length.
    // No real time passes, as the coroutine never waits on anything.
    host::Task Send(NetworkRequest request, NetworkCallback callback) override {
        timeouts.push_back(request.TimeoutSeconds);
        now_ += request.TimeoutSeconds;
        NetworkResponse response;
        response.ErrorMessage = "Operation timed out";
        callback(response);
        co_return;
    }
    // One entry per request that reached the transport, in order; a request refused by the budget
    // leaves none.
    std::vector<int32_t> timeouts;

  private:
    // Refers to the test's own clock variable, which must outlive the transport.
    double& now_;
};

// With 8 s configured and 20 s open, the first two requests use 8 s each and the third gets the
// remaining 4. The fourth finds nothing left and must fail without reaching the transport.
TEST(GameServerApi, AnOpenBudgetBoundsTheTimeOfAllRequestsTogether) {
    testing_client::ClientWorld world;
    double now = 0;
    TimingOutTransport transport(now);
    GoogleSdkLocalConfig config;
    // Nothing connects to this address, because the transport above answers by itself.
    config.gameServerBaseUrl = "http://127.0.0.1:9";
    config.appId = "a";
    config.appSecret = "s";
    config.timeoutSeconds = 8;
    JwtSession session;
    GameServerApi api(config, transport, session);
    // Replaces the budget with one on the test's clock, the same one the transport advances. This
    // has to come before Open, or the opened budget would be thrown away.
    api.Budget() = RequestBudget([&] { return now; });
    api.Budget().Open(20);
    std::vector<std::string> messages;
    for (int i = 0; i < 4; ++i) {
        std::optional<ServiceResult<LoginLegalBundleResponseData>> result;
        // The result is moved into an optional, whose has_value() then serves as the signal that
        // the callback ran.
        api.GetLoginLegalBundle(world.runner, "en-US", [&](auto r) { result = std::move(r); });
        ASSERT_TRUE(world.Pump([&] { return result.has_value(); }, 5));
        EXPECT_EQ(result->StatusCode, 0);
        messages.push_back(StrOrEmpty(result->ErrorMessage));
    }
    // Three entries for four calls show that the last one was refused before sending.
    EXPECT_EQ(transport.timeouts, (std::vector<int32_t>{8, 8, 4})) << "20 s in all";
    EXPECT_EQ(messages.back(), GameServerApi::BudgetSpentMessage);
    EXPECT_EQ(now, 20);
}

// The two requests differ in path and body, so equal signatures for equal timestamps show that
// neither is part of what is signed.
TEST(GameServerApi, SignatureCoversAppIdTimestampAndSecretOnly) {
    ApiWorld w;
    auto a = w.api.BuildRequest("/api/v1/redeem", "POST", R"({"code":"A"})", true);
    auto b = w.api.BuildRequest("/api/v1/other", "POST", R"({"code":"B"})", true);
    const std::string& ts = *a.Headers.Find("X-Timestamp");
    EXPECT_EQ(ts.find_first_not_of("0123456789"), std::string::npos);
    // The clock may tick between the two calls, so the stamps may differ by one. The signatures
    // are compared only when the stamps came out equal.
    EXPECT_NEAR(std::stoll(ts), std::stoll(*b.Headers.Find("X-Timestamp")), 1);
    if (ts == *b.Headers.Find("X-Timestamp")) {
        EXPECT_EQ(*a.Headers.Find("X-Sign"), *b.Headers.Find("X-Sign"));
    }
    EXPECT_EQ(*a.Headers.Find("X-Sign"), Crypto::Md5Hex(std::string(testing_client::TestAppId) +
                                                        ts + testing_client::TestSecret));
    EXPECT_EQ(a.TimeoutSeconds, 10);
}

TEST(GameServerApi, BaseUrlTrailingSlashesCollapseAndPrefixStays) {
    struct Case {
        std::string base, url;
    };
    const Case cases[] = {
        {"http://h", "http://h/api/v1/redeem"},
        {"http://h/", "http://h/api/v1/redeem"},
        {"http://h///", "http://h/api/v1/redeem"},
        {"http://h/game/v2//", "http://h/game/v2/api/v1/redeem"},
    };
    for (const auto& c : cases) {
        ApiWorld w;
        // The API object already exists at this point, so the case relies on it reading the
        // configuration at each call and not keeping a copy from construction.
        w.config.gameServerBaseUrl = c.base;
        EXPECT_EQ(w.api.BuildRequest("/api/v1/redeem", "GET", "", false).Url, c.url);
    }

    // Repeats the rule over a real exchange, to see that the prefix reaches the server's request
    // line.
    ApiWorld w;
    w.config.gameServerBaseUrl = w.server.BaseUrl() + "/prefix//";
    ASSERT_TRUE(
        w.RunCall([&](bool& done) { w.api.Redeem(w.runner, {"X"}, [&](auto) { done = true; }); }));
    EXPECT_EQ(w.server.Requests().at(0).target, "/prefix/api/v1/redeem");
}

// A missing secret must be reported from inside the call itself, before any frame is stepped, and
// only once.
TEST(GameServerApi, MissingConfigurationAnswersAtOnceAndSendsNothing) {
    for (const auto& op : Operations()) {
        SCOPED_TRACE(op.name);
        ApiWorld w;
        w.config.appSecret = "";
        int calls = 0;
        std::string message;
        op.start(w, [&](bool success, std::string text) {
            ++calls;
            EXPECT_FALSE(success);
            message = text;
        });
        EXPECT_EQ(calls, 1); // synchronously
        EXPECT_EQ(message, "Game server config is missing.");
        // Gives a stray request or a second callback some frames to appear before the counts are
        // checked again.
        w.engine.RunFor(0.2f);
        EXPECT_EQ(w.server.RequestCount(), 0u);
        EXPECT_EQ(calls, 1);
    }
    ApiWorld w;
    // A secret that is absent counts as missing just like the empty one above.
    w.config.appSecret = std::nullopt;
    std::optional<ServiceResult<RedeemResponseData>> result;
    w.api.Redeem(w.runner, {"X"}, [&](auto r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->StatusCode, 0);
    EXPECT_EQ(result->RawBody, "");
}

// Each row sends one scripted reply through the real transport and states the whole outcome:
// result, text, data and whether the session survives. A status outside the success range takes
// its text from the status line, so the 500 row expects "HTTP/1.1 500" and not the envelope's
// "boom". A 200 with a non-zero code takes the envelope's message, or a fixed text when that is
// missing or empty.
TEST(GameServerApi, ParseResponseTableOverHttp) {
    struct Row {
        const char* what;
        ScriptedReply reply;
        bool success;
        std::string message; // exact, or a prefix when it ends with '*'
        bool dataPresent;
        // True just for the 401 row; a business error or an unreadable answer must not sign the
        // player out.
        bool tokenCleared;
    };
    const Row rows[] = {
        {"code 0 only", ScriptedReply::Json(R"({"code":0})"), true, "", false, false},
        {"empty object", ScriptedReply::Json("{}"), true, "", false, false},
        {"data", ScriptedReply::Json(R"({"code":0,"data":{"order_no":"o-9"}})"), true, "", true,
         false},
        {"business error", ScriptedReply::Json(R"({"code":7})"), false,
         "Server returned a business error.", false, false},
        {"business error, empty message", ScriptedReply::Json(R"({"code":7,"message":""})"), false,
         "Server returned a business error.", false, false},
        {"business message", ScriptedReply::Json(R"({"code":7,"message":"Sold out"})"), false,
         "Sold out", false, false},
        {"empty body", ScriptedReply::Json(""), false, "Response payload is empty.", false, false},
        {"null body", ScriptedReply::Json("null"), false, "Response payload is empty.", false,
         false},
        {"not json", ScriptedReply::Json("<html>ok</html>"), false, "Response parse failed: *",
         false, false},
        {"wrong code type", ScriptedReply::Json(R"({"code":"zero"})"), false,
         "Response parse failed: *", false, false},
        {"wrong data type", ScriptedReply::Json(R"({"code":0,"data":{"order_no":5}})"), false,
         "Response parse failed: *", false, false},
        {"answer nested past the wire limit",
         ScriptedReply::Json(std::string(100000, '[') + std::string(100000, ']')), false,
         "Response parse failed: JSON nests deeper than 64 levels*", false, false},
        {"data nested past the wire limit",
         ScriptedReply::Json(R"({"code":0,"data":{"order_no":)" + std::string(50000, '[') +
                             std::string(50000, ']') + "}}"),
         false, "Response parse failed: JSON nests deeper than 64 levels*", false, false},
        {"server error with envelope", ScriptedReply::Json(R"({"code":1,"message":"boom"})", 500),
         false, "HTTP/1.1 500*", false, false},
        {"not found page", ScriptedReply::Html("<h1>404</h1>", 404), false, "HTTP/1.1 404*", false,
         false},
        {"unauthorized", ScriptedReply::Json(R"({"code":401,"message":"expired"})", 401), false,
         "HTTP/1.1 401*", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new signed-in world per row, because a row that clears the token would otherwise
        // affect the rows after it.
        ApiWorld w;
        w.SignIn();
        w.server.Reply(row.reply);
        std::optional<ServiceResult<RechargeCreateResponseData>> result;
        ASSERT_TRUE(w.RunCall([&](bool& done) {
            w.api.CreateRechargeOrder(w.runner, {"coins_100"}, [&](auto r) {
                result = r;
                done = true;
            });
        }));
        EXPECT_EQ(result->Success, row.success);
        EXPECT_EQ(result->StatusCode, row.reply.status);
        // The raw body is kept on failures too, including answers that could not be parsed.
        EXPECT_EQ(result->RawBody, row.reply.body);
        EXPECT_EQ(result->Data.has_value(), row.dataPresent);
        // Success rows carry an empty message, so they must be handled before the branch that
        // calls back() on it.
        if (row.success) {
            EXPECT_FALSE(result->ErrorMessage);
        } else if (row.message.back() == '*') {
            // Drops the trailing '*'; the rfind with position 0 then matches only at the very
            // start of the text.
            std::string prefix = row.message.substr(0, row.message.size() - 1);
            EXPECT_EQ(StrOrEmpty(result->ErrorMessage).rfind(prefix, 0), 0u)
                << StrOrEmpty(result->ErrorMessage);
        } else {
            EXPECT_EQ(result->ErrorMessage, row.message);
        }
        if (row.dataPresent) {
            EXPECT_EQ(result->Data->order_no, "o-9");
        }
        EXPECT_EQ(w.session.Token.empty(), row.tokenCleared);
        // Loads the session again from storage, so the token must be gone there as well and not
        // only from memory.
        EXPECT_EQ(JwtSession::Load().Token.empty(), row.tokenCleared);
        if (row.tokenCleared) {
            // The fallback "x" would come back if the key did not exist, so this shows that an
            // empty value was stored.
            EXPECT_EQ(host::PlayerPrefs::GetString(JwtSession::TokenKey, "x"), "");
            EXPECT_EQ(host::PlayerPrefs::GetString(JwtSession::ExpireAtKey), "0");
        }
    }
}

// Both calls use the same world: the first answer's 401 clears the token, and the second request
// must reflect that.
TEST(GameServerApi, AfterUnauthorizedLaterCallsGoWithoutToken) {
    ApiWorld w;
    w.SignIn();
    w.server.Reply(ScriptedReply::Json(R"({"code":401})", 401));
    ASSERT_TRUE(
        w.RunCall([&](bool& done) { w.api.Redeem(w.runner, {"A"}, [&](auto) { done = true; }); }));
    w.server.Reply(ScriptedReply::Json(R"({"code":0})"));
    ASSERT_TRUE(
        w.RunCall([&](bool& done) { w.api.Redeem(w.runner, {"B"}, [&](auto) { done = true; }); }));
    auto requests = w.server.Requests();
    EXPECT_TRUE(requests[0].HasHeader("Authorization"));
    EXPECT_FALSE(requests[1].HasHeader("Authorization"));
}

// Feeds the parser directly with responses that the HTTP tests above don't produce.
TEST(GameServerApi, ParseResponseRowsATransportCanReachOnly) {
    ApiWorld w;
    w.SignIn();
    auto none = w.api.ParseResponse<RedeemResponseData>(nullptr);
    EXPECT_FALSE(none.Success);
    EXPECT_EQ(none.ErrorMessage, "Network layer returned no response.");
    EXPECT_EQ(none.StatusCode, 0);

    // Failed, with status 0 and no text from the transport, so the parser has to supply a message
    // of its own.
    NetworkResponse silent{false, 0, "", ""};
    EXPECT_EQ(w.api.ParseResponse<RedeemResponseData>(&silent).ErrorMessage,
              "Network request failed.");
    // Neither failure so far was a 401, so the token must still be there; this also makes the
    // clearing below meaningful.
    EXPECT_FALSE(w.session.Token.empty());

    // A transport that reports a 401 as a success still loses the token on the error envelope.
    NetworkResponse lenient{true, 401, R"({"code":401,"message":"token expired"})", ""};
    auto r = w.api.ParseResponse<RedeemResponseData>(&lenient);
    EXPECT_FALSE(r.Success);
    // The transport claimed success, so the text comes from the envelope, unlike the 401 row over
    // HTTP, which reports the status line.
    EXPECT_EQ(r.ErrorMessage, "token expired");
    EXPECT_TRUE(w.session.Token.empty());
    EXPECT_TRUE(JwtSession::Load().Token.empty());
}

TEST(GameServerApi, UnreachableServerAndTimeoutFailWithStatusZero) {
    ApiWorld w;
    int port;
    {
        // Borrows a port from a server that is gone at the end of this block, leaving a port where
        // nothing listens.
        testing_http::ScriptedHttpServer gone;
        port = gone.port();
    }
    w.config.gameServerBaseUrl = "http://127.0.0.1:" + std::to_string(port);
    std::optional<ServiceResult<RedeemResponseData>> result;
    ASSERT_TRUE(w.RunCall([&](bool& done) {
        w.api.Redeem(w.runner, {"A"}, [&](auto r) {
            result = r;
            done = true;
        });
    }));
    EXPECT_FALSE(result->Success);
    EXPECT_EQ(result->StatusCode, 0);
    EXPECT_FALSE(StrOrEmpty(result->ErrorMessage).empty());

    ApiWorld slow;
    // One second is well under the wait given to RunCall below, so the request's own timeout is
    // what ends the call.
    slow.config.timeoutSeconds = 1;
    slow.server.Reply(ScriptedReply::Hang());
    std::optional<ServiceResult<RedeemResponseData>> late;
    ASSERT_TRUE(slow.RunCall(
        [&](bool& done) {
            slow.api.Redeem(slow.runner, {"A"}, [&](auto r) {
                late = r;
                done = true;
            });
        },
        5));
    EXPECT_FALSE(late->Success);
    EXPECT_EQ(late->StatusCode, 0);
}

TEST(GameServerApi, DestroyedRunnerMidRequestCallsNothing) {
    ApiWorld w;
    w.server.Reply(ScriptedReply::Hang());
    int calls = 0;
    w.api.Redeem(w.runner, {"A"}, [&](auto) { ++calls; });
    // Waits until the server has the request, so the runner is destroyed in the middle of the
    // exchange and not before it began.
    ASSERT_TRUE(w.Pump([&] { return w.server.RequestCount() == 1; }));
    w.engine.Destroy(w.runnerObject);
    // Leaves half a second of frames in which a late callback would show itself.
    w.engine.RunFor(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.transport.ActiveTransfers(), 0);
}

// An empty locale drops the query entirely instead of sending "locale=" with no value. The reply
// has a single terms_of_service object, which must come back as a list of one document with
// derived ids.
TEST(GameServerApi, LegalBundleQueryAndNormalization) {
    struct Case {
        std::string locale, target;
    };
    const Case cases[] = {
        {"", "/api/v1/legal/login-bundle"},
        {"en-US", "/api/v1/legal/login-bundle?locale=en-US"},
        {"zh Hant", "/api/v1/legal/login-bundle?locale=zh%20Hant"},
    };
    for (const auto& c : cases) {
        ApiWorld w;
        // Signed in on purpose: otherwise the missing Authorization header would prove nothing.
        w.SignIn();
        w.server.Reply(ScriptedReply::Json(
            R"({"code":0,"data":{"terms_of_service":{"title":"Terms","raw_text":"Be kind."}}})"));
        std::optional<ServiceResult<LoginLegalBundleResponseData>> result;
        ASSERT_TRUE(w.RunCall([&](bool& done) {
            w.api.GetLoginLegalBundle(w.runner, c.locale, [&](auto r) {
                result = r;
                done = true;
            });
        }));
        auto request = w.server.Requests().at(0);
        EXPECT_EQ(request.target, c.target);
        EXPECT_FALSE(request.HasHeader("Authorization"));
        ASSERT_TRUE(result->Success);
        const auto& bundle = *result->Data;
        ASSERT_EQ(bundle.documents->size(), 1u);
        const auto& doc = *bundle.documents->at(0);
        EXPECT_EQ(doc.document_id, "terms_of_service");
        // The checksum is the MD5 of this exact JSON text. The reply had no blocks, so they enter
        // as null, and any change in key order or spacing would give another checksum.
        std::string checksum = Crypto::Md5Hex(
            R"({"document_type":"terms_of_service","raw_text":"Be kind.","blocks":null})");
        EXPECT_EQ(doc.checksum, checksum);
        // The set id hashes "id|checksum;" for the one document here, so it changes whenever the
        // document's text does.
        EXPECT_EQ(bundle.policy_set_id,
                  "compat_" + Crypto::Md5Hex("terms_of_service|" + checksum + ";"));
    }
}

TEST(GameServerApi, LogOfEveryOperationHoldsNoSecretAndNoFullToken) {
    // Must exist before the worlds below, so that it sees what they log from the start.
    host::LogCapture capture;
    for (const char* reply : {R"({"code":0})", R"({"code":3,"message":"nope"})"}) {
        for (const auto& op : Operations()) {
            ApiWorld w;
            w.SignIn();
            w.server.Reply(ScriptedReply::Json(reply));
            ASSERT_TRUE(w.RunCall(
                [&](bool& done) { op.start(w, [&](bool, std::string) { done = true; }); }));
        }
    }
    // The 401 path clears the session, which is another place where a token could end up in the
    // log.
    ApiWorld failing;
    failing.SignIn();
    failing.server.Reply(ScriptedReply::Json(R"({"code":401})", 401));
    ASSERT_TRUE(failing.RunCall([&](bool& done) {
        failing.api.Redeem(failing.runner, {"A"}, [&](auto) { done = true; });
    }));
    // With no lines captured, the checks for absence below would pass without testing anything.
    EXPECT_GT(capture.Lines().size(), 0u);
    EXPECT_FALSE(capture.ContainsSubstring(testing_client::TestSecret));
    EXPECT_FALSE(capture.ContainsSubstring(testing_client::TestToken));
    // A shortened token may be logged, but not as much as its first 24 characters.
    EXPECT_FALSE(capture.ContainsSubstring(std::string(testing_client::TestToken).substr(0, 24)));
}
