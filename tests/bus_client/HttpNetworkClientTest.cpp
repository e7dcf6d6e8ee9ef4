/*
 * Drives the real HTTP transport against small local servers and checks what goes over the wire
 * and what comes back to the callback. Each test starts a request as a task on a runner object,
 * then steps frames until the callback has run or a wall-clock limit passes. Besides plain
 * exchanges, the tests cover the ways one can end early: timeout, oversized answer, closed port,
 * refused scheme or certificate, destroyed runner and throwing callback. In several of them the
 * count of active transfers must return to zero, which shows that the request was released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "host/Log.h"

#include "ClientWorld.h"
#include "ScriptedHttpServer.h"
#include "SelfSignedTlsServer.h"

using namespace Bus;
using testing_client::ClientWorld;
using testing_http::ScriptedHttpServer;
using testing_http::ScriptedReply;

namespace {

// Bundles a world, a server and the outcome of a request. The callback holds a pointer to this
// object, so it must stay where it is while a request is under way.
struct Exchange {
    ClientWorld world;
    ScriptedHttpServer server;
    std::optional<NetworkResponse> response;
    // A count and not a flag, so tests can tell one callback from two, or from none after a
    // destroyed runner.
    int calls = 0;

    // The runner owns the task, so destroying the runner's object ends the request as well.
    void Send(NetworkRequest request) {
        world.runner->StartTask(
            world.transport.Send(std::move(request), [this](const NetworkResponse& r) {
                response = r;
                ++calls;
            }));
    }
    // Returns at the first callback; to catch a later one, a test has to step more frames itself.
    bool Run(double seconds = 10) {
        return world.Pump([this] { return calls > 0; }, seconds);
    }
};

// Sets no headers and no answer limit, so tests see the transport's own behaviour unless they add
// to it.
NetworkRequest Request(const std::string& url, const std::string& method,
                       const std::string& body = "") {
    NetworkRequest r;
    r.Url = url;
    r.Method = method;
    r.Body = body;
    r.TimeoutSeconds = 10;
    return r;
}

} // namespace

TEST(HttpNetworkClient, GetSendsNoBodyAndHeadersInTheirOrder) {
    Exchange x;
    x.server.Reply(ScriptedReply::Json(R"({"code":0})"));
    // The query is already encoded, and the server must see it unchanged: encoding it again would
    // turn %20 into %2520.
    auto request = Request(x.server.BaseUrl() + "/a/b?q=1%202", "GET");
    request.Headers.Set("X-Zeta", "1");
    request.Headers.Set("X-Alpha", "2");
    request.Headers.Set("X-Mid", "3");
    request.Headers.Set("x-zeta", "4"); // replaces in place
    x.Send(request);
    ASSERT_TRUE(x.Run());
    EXPECT_EQ(x.calls, 1);
    EXPECT_TRUE(x.response->Success);
    EXPECT_EQ(x.response->StatusCode, 200);
    EXPECT_EQ(x.response->Body, R"({"code":0})");
    EXPECT_EQ(x.response->ErrorMessage, "");

    auto seen = x.server.Requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/a/b?q=1%202");
    EXPECT_EQ(seen.body, "");
    EXPECT_FALSE(seen.HasHeader("Content-Length"));
    EXPECT_FALSE(seen.HasHeader("Content-Type"));
    std::vector<std::string> custom;
    for (const auto& [name, value] : seen.headers)
        if (name.rfind("X-", 0) == 0 || name.rfind("x-", 0) == 0)
            custom.push_back(name + "=" + value);
    // Setting x-zeta kept the first spelling and the first place and changed only the value, hence
    // X-Zeta=4 in front.
    EXPECT_EQ(custom, (std::vector<std::string>{"X-Zeta=4", "X-Alpha=2", "X-Mid=3"}));
}

TEST(HttpNetworkClient, PostSendsExactlyTheBodyBytesWithoutAContentTypeOfItsOwn) {
    Exchange x;
    // Holds characters of several bytes each, so a length counted in characters would cut the body
    // short.
    const std::string body = "{\"name\":\"Zoë ✓\",\"n\":1}";
    x.Send(Request(x.server.BaseUrl() + "/p", "POST", body));
    ASSERT_TRUE(x.Run());
    auto seen = x.server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_FALSE(seen.HasHeader("Content-Type"));
    // An Expect header would ask the server to agree before the body is sent, which can hold up
    // the request.
    EXPECT_FALSE(seen.HasHeader("Expect"));

    Exchange typed;
    auto request = Request(typed.server.BaseUrl() + "/p", "POST", body);
    request.Headers.Set("Content-Type", "application/json");
    typed.Send(request);
    ASSERT_TRUE(typed.Run());
    EXPECT_EQ(typed.server.Requests().at(0).Header("Content-Type"), "application/json");
}

// An error status still counts as a complete answer: Success is false, but status and body are
// kept, unlike a timeout or a refused answer, which report status 0.
TEST(HttpNetworkClient, ErrorStatusKeepsTheBodyAndExplains) {
    Exchange x;
    x.server.Reply(ScriptedReply::Html("<html><body>Not here</body></html>", 404));
    x.Send(Request(x.server.BaseUrl() + "/missing", "GET"));
    ASSERT_TRUE(x.Run());
    EXPECT_FALSE(x.response->Success);
    EXPECT_EQ(x.response->StatusCode, 404);
    EXPECT_EQ(x.response->Body, "<html><body>Not here</body></html>");
    EXPECT_NE(x.response->ErrorMessage.find("404"), std::string::npos) << x.response->ErrorMessage;
}

TEST(HttpNetworkClient, EmptyBodyIsASuccess) {
    Exchange x;
    x.server.Reply(ScriptedReply::Json("", 200));
    x.Send(Request(x.server.BaseUrl() + "/", "GET"));
    ASSERT_TRUE(x.Run());
    EXPECT_TRUE(x.response->Success);
    EXPECT_EQ(x.response->StatusCode, 200);
    EXPECT_EQ(x.response->Body, "");
    EXPECT_EQ(x.response->ErrorMessage, "");
}

TEST(HttpNetworkClient, UnreachablePortFailsWithStatusZero) {
    int port;
    {
        ScriptedHttpServer closed; // a port that was free a moment ago and is closed now
        port = closed.port();
    }
    Exchange x;
    x.Send(Request("http://127.0.0.1:" + std::to_string(port) + "/", "GET"));
    ASSERT_TRUE(x.Run());
    EXPECT_FALSE(x.response->Success);
    EXPECT_EQ(x.response->StatusCode, 0);
    EXPECT_FALSE(x.response->ErrorMessage.empty());
    EXPECT_EQ(x.world.transport.ActiveTransfers(), 0);
}

// No answer, or headers at once and then a byte every 200 ms for ever: either way the
// exchange times out as if nothing had answered (status 0), which is what sends the start to
// its unreachable screen.
TEST(HttpNetworkClient, TimeoutEndsTheExchangeWithStatusZero) {
    for (const ScriptedReply& reply : {ScriptedReply::Hang(), ScriptedReply::Endless(" ", 200)}) {
        SCOPED_TRACE(reply.endless ? "endless answer" : "no answer");
        Exchange x;
        x.server.Reply(reply);
        auto request = Request(x.server.BaseUrl() + "/slow", "GET");
        // Shorter than the 5 s given to Run below, so the wait can only succeed through the
        // transport's own timeout.
        request.TimeoutSeconds = 1;
        x.Send(request);
        ASSERT_TRUE(x.Run(5));
        EXPECT_FALSE(x.response->Success);
        EXPECT_EQ(x.response->StatusCode, 0);
        // Leaves out the first letter so that both "Timed out" and "timed out" match.
        EXPECT_NE(x.response->ErrorMessage.find("imed out"), std::string::npos)
            << x.response->ErrorMessage;
    }
}

// An answer over the request's limit fails with a line that says so, and the client never
// holds more than the limit: a declared length, a chunked stream that never ends, and the
// default limit for a request that sets none.
TEST(HttpNetworkClient, AnswerOverItsLimitFailsAndIsNotHeld) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        size_t limit;
    };
    // At 64 KiB a chunk, 16 chunks fill the 1 MiB limit and the next one goes over it.
    const std::string chunk(64 * 1024, 'x');
    const Case cases[] = {
        {"declared length", ScriptedReply::Json(std::string(2 * 1024 * 1024, 'y')), 1024 * 1024},
        {"endless chunks", ScriptedReply::Endless(chunk, 0), 1024 * 1024},
        {"default limit", ScriptedReply::Endless(chunk, 0), NetworkRequest::DefaultMaxAnswerBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange x;
        x.server.Reply(c.reply);
        auto request = Request(x.server.BaseUrl() + "/big", "GET");
        request.MaxAnswerBytes = c.limit;
        x.Send(request);
        ASSERT_TRUE(x.Run());
        EXPECT_FALSE(x.response->Success);
        // The refused answer may leave part of its body behind, but never more than the limit.
        EXPECT_LE(x.response->Body.size(), c.limit);
        EXPECT_EQ(x.response->StatusCode, 0) << "no whole answer arrived";
        EXPECT_EQ(x.response->ErrorMessage,
                  "Answer refused: larger than " + std::to_string(c.limit) + " bytes.");
        EXPECT_EQ(x.world.transport.ActiveTransfers(), 0);
    }
}

// The limit is inclusive: 1000 bytes against a limit of 1000 pass, and only a larger answer is
// refused.
TEST(HttpNetworkClient, AnswerOfExactlyItsLimitIsTaken) {
    Exchange x;
    x.server.Reply(ScriptedReply::Json(std::string(1000, 'z')));
    auto request = Request(x.server.BaseUrl() + "/", "GET");
    request.MaxAnswerBytes = 1000;
    x.Send(request);
    ASSERT_TRUE(x.Run());
    EXPECT_TRUE(x.response->Success);
    EXPECT_EQ(x.response->Body.size(), 1000u);
}

// A file URL would otherwise read from the local disk, so the body must be empty as well as the
// result a failure.
TEST(HttpNetworkClient, RefusesSchemesOtherThanHttp) {
    Exchange x;
    x.Send(Request("file:///etc/passwd", "GET"));
    ASSERT_TRUE(x.Run());
    EXPECT_FALSE(x.response->Success);
    EXPECT_EQ(x.response->Body, "");
    EXPECT_FALSE(x.response->ErrorMessage.empty());
}

TEST(HttpNetworkClient, DestroyedRunnerCallsNothingAndReleasesTheRequest) {
    Exchange x;
    x.server.Reply(ScriptedReply::Hang());
    x.Send(Request(x.server.BaseUrl() + "/slow", "GET"));
    // Without this wait the runner could be destroyed before the request had reached the server.
    ASSERT_TRUE(x.world.Pump([&] { return x.server.RequestCount() == 1; }));
    EXPECT_EQ(x.world.transport.ActiveTransfers(), 1);
    x.world.engine.Destroy(x.world.runnerObject);
    // A single frame after the destruction has to be enough to release the transfer.
    x.world.engine.Step(1.f / 60.f);
    EXPECT_EQ(x.world.transport.ActiveTransfers(), 0);
    // The released request closes its connection, which the server sees.
    EXPECT_TRUE(x.world.Pump([&] { return x.server.ClosedConnections() == 1; }, 5));
    x.world.engine.RunFor(0.5f);
    EXPECT_EQ(x.calls, 0);
}

TEST(HttpNetworkClient, RequestsFromSeveralTasksRunSideBySide) {
    Exchange x;
    // Echoes the request's path as the body, so each answer can be matched to the request that
    // caused it.
    x.server.SetScript([](const testing_http::RecordedRequest& r) {
        return ScriptedReply::Json("\"" + r.target + "\"");
    });
    std::vector<std::string> bodies;
    for (int i = 0; i < 5; ++i)
        x.world.runner->StartTask(
            x.world.transport.Send(Request(x.server.BaseUrl() + "/" + std::to_string(i), "GET"),
                                   [&](const NetworkResponse& r) { bodies.push_back(r.Body); }));
    ASSERT_TRUE(x.world.Pump([&] { return bodies.size() == 5; }));
    // The requests overlap and may finish in any order, so the bodies are sorted before they are
    // compared.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"\"/0\"", "\"/1\"", "\"/2\"", "\"/3\"", "\"/4\""}));
    EXPECT_EQ(x.world.transport.ActiveTransfers(), 0);
}

// The callback runs inside the transport's task, so its exception passes through that task, and
// the transfer has to be released on that way out too.
TEST(HttpNetworkClient, ThrowingCallbackStillReleasesTheRequest) {
    host::LogCapture log;
    Exchange x;
    bool called = false;
    x.world.runner->StartTask(x.world.transport.Send(
        Request(x.server.BaseUrl() + "/", "GET"), [&](const NetworkResponse&) {
            called = true;
            throw std::runtime_error("callback failed");
        }));
    ASSERT_TRUE(x.world.Pump([&] { return called; }));
    EXPECT_EQ(x.world.transport.ActiveTransfers(), 0);
    EXPECT_TRUE(log.ContainsSubstring("callback failed")); // the failure still surfaces
}

// The server's certificate is signed by itself and not by a known authority, so the client must
// break off during the TLS handshake. Zero completed handshakes show that it stopped before any
// request could be sent.
TEST(HttpNetworkClient, RefusesAServerWhoseCertificateItCannotVerify) {
    testing_http::SelfSignedTlsServer tls;
    Exchange x;
    x.Send(Request(tls.BaseUrl() + "/", "GET"));
    ASSERT_TRUE(x.Run());
    EXPECT_FALSE(x.response->Success);
    EXPECT_EQ(x.response->StatusCode, 0);
    EXPECT_FALSE(x.response->ErrorMessage.empty());
    EXPECT_EQ(tls.CompletedHandshakes(), 0);
}
