// The sign-in bridge and provider against a platform class registered in the engine's native
// plugins, answering through messages as the platform does.
#include <gtest/gtest.h>

#include <set>

#include "bus/auth/EditorSignInStub.h"
#include "bus/auth/GoogleIdSignInBridge.h"
#include "bus/auth/GoogleLoginProvider.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/plugins/NativePlugins.h"

using namespace Bus;

namespace {

// Has to equal the bridge's default class name, which the test with an empty Configure name
// checks; otherwise sign-in would not reach the fake.
constexpr const char* ClassName = "com.template.googleauth.GoogleCredentialBridge";

// A platform class that records its calls and answers only when told to.
struct FakePlatform {
    // Both registered methods only store their arguments, so a request stays open until the test
    // calls Answer or AnswerSignOut. The lambdas capture this, so the object must stay at one
    // address while the engine can call them.
    explicit FakePlatform(host::Engine& engine) : send(host::NativePlugins::Of(engine).Sender()) {
        host::NativePlugins::Of(engine).RegisterClass(
            ClassName,
            host::NativeClass()
                .Static("signIn", [this](const host::NativeArgs& args) { calls.push_back(args); })
                .Static("clearCredentialState",
                        [this](const host::NativeArgs& args) { signOuts.push_back(args); }));
    }
    // Addresses the message by object and method name. The JSON goes out unchanged, which lets
    // tests send broken payloads too.
    void Answer(const std::string& json) {
        send(GoogleIdSignInBridge::ObjectName, "OnGoogleSignInResult", json);
    }
    void AnswerSignOut(const std::string& json) {
        send(GoogleIdSignInBridge::ObjectName, "OnGoogleSignOutResult", json);
    }
    host::NativeMessageSender send;
    std::vector<host::NativeArgs> calls, signOuts;
};

// One complete set-up per test or table row. Member order matters: platform is built from engine,
// and provider receives the address of config, so both must come after what they use.
struct BridgeWorld {
    host::Engine engine;
    host::LogCapture log;
    FakePlatform platform{engine};
    GoogleSdkLocalConfig config = [] {
        GoogleSdkLocalConfig c;
        c.googleWebClientId = "web-client.apps.example";
        return c;
    }();
    GoogleLoginProvider provider{&config};
    std::vector<PlatformSignInResult> results;
    // Copies the result out of the pointer so that it can be examined after the callback has
    // returned.
    SignInCallback record = [this](const PlatformSignInResult* r) { results.push_back(*r); };
    // Advances the engine by one sixtieth of a second; the platform's queued messages are
    // delivered during such a step.
    void Frame() { engine.Step(1 / 60.f); }
};

} // namespace

TEST(GoogleIdSignInBridge, NoncesAre32UrlSafeCharactersAndNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string nonce = GoogleIdSignInBridge::GenerateNonce();
        // The allowed alphabet has 26 + 26 + 10 + 2 = 64 symbols, or 6 bits each, so 32 characters
        // can carry up to 192 bits.
        ASSERT_EQ(nonce.size(), 32u);
        EXPECT_EQ(nonce.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << nonce;
        // insert() reports false in second when the value is already in the set, so each nonce is
        // compared with all the earlier ones.
        EXPECT_TRUE(seen.insert(nonce).second) << "repeated nonce " << nonce;
    }
}

TEST(GoogleLoginProvider, InteractiveSignInCallsThePlatformAndCarriesTheNonce) {
    BridgeWorld w;
    w.provider.SignInInteractively(nullptr, w.record);
    ASSERT_EQ(w.platform.calls.size(), 1u);
    const host::NativeArgs& args = w.platform.calls[0];
    // The order is a contract with the platform's method: activity, name of the object to answer,
    // client id, nonce, silent flag. Moving one breaks the native side without a compile error.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<host::NativeActivity>(args[0]));
    EXPECT_EQ(host::NativeArg<std::string>(args, 1), "GoogleIdSignInBridge");
    EXPECT_EQ(host::NativeArg<std::string>(args, 2), "web-client.apps.example");
    // Kept for the last check. The answer's JSON carries no nonce, so the result can match only if
    // the value sent with the request was remembered.
    std::string nonce = host::NativeArg<std::string>(args, 3);
    EXPECT_EQ(nonce.size(), 32u);
    EXPECT_FALSE(host::NativeArg<bool>(args, 4, true)) << "interactive: silent is false";

    w.platform.Answer(R"({"success":true,"idToken":"id.token.sig","displayName":"Ada"})");
    EXPECT_TRUE(w.results.empty()) << "answers arrive through the frame's messages";
    w.Frame();
    ASSERT_EQ(w.results.size(), 1u);
    EXPECT_TRUE(w.results[0].Success);
    EXPECT_EQ(w.results[0].IdToken, "id.token.sig");
    EXPECT_TRUE(w.results[0].HasIdToken);
    EXPECT_EQ(w.results[0].DisplayName, "Ada");
    EXPECT_EQ(w.results[0].Nonce, nonce);
}

TEST(GoogleLoginProvider, BridgeAnswersBecomeResults) {
    // The four flags are, in order, success, cancelled, noCredential and hasToken. The error is
    // compared exactly, so "" means that no message may be set.
    struct Case {
        const char* name;
        std::string json;
        bool success, cancelled, noCredential, hasToken;
        std::string error;
        bool logsParseFailure;
    };
    // Three groups: valid answers, where a missing key counts as false and a success may lack a
    // token; empty payloads ("" and null), which fail without a log line; and unreadable ones,
    // which fail with the same message but also log. In the last row the JSON is well formed, yet
    // a string where a bool belongs still counts as a parse failure.
    const Case cases[] = {
        {"cancelled", R"({"userCancelled":true})", false, true, false, false, "", false},
        {"no credential", R"({"noCredentialAvailable":true,"errorMessage":"none"})", false, false,
         true, false, "none", false},
        {"success without token", R"({"success":true})", true, false, false, false, "", false},
        {"keys in any case", R"({"SUCCESS":true,"IdToken":"t"})", true, false, false, true, "",
         false},
        {"empty text", "", false, false, false, false, GoogleIdSignInBridge::InvalidSignInPayload,
         false},
        {"json null", "null", false, false, false, false,
         GoogleIdSignInBridge::InvalidSignInPayload, false},
        {"not json", "{oops", false, false, false, false,
         GoogleIdSignInBridge::InvalidSignInPayload, true},
        {"wrong type", R"({"success":"yes"})", false, false, false, false,
         GoogleIdSignInBridge::InvalidSignInPayload, true},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps results and log lines of earlier rows out of the checks.
        BridgeWorld w;
        // Uses the silent route, so the fifth argument must be true here, where the interactive
        // test expects false. Both routes share the same answer handling.
        w.provider.TrySilentSignIn(nullptr, w.record);
        EXPECT_TRUE(host::NativeArg<bool>(w.platform.calls.at(0), 4)) << "silent flag";
        w.platform.Answer(c.json);
        w.Frame();
        ASSERT_EQ(w.results.size(), 1u) << c.name;
        const PlatformSignInResult& r = w.results[0];
        EXPECT_EQ(r.Success, c.success) << c.name;
        EXPECT_EQ(r.UserCancelled, c.cancelled) << c.name;
        EXPECT_EQ(r.NoCredentialAvailable, c.noCredential) << c.name;
        EXPECT_EQ(r.HasIdToken, c.hasToken) << c.name;
        EXPECT_EQ(r.ErrorMessage, c.error) << c.name;
        // Compares the presence of the line with the expected flag, so a log line in a row that
        // should be quiet fails as well.
        EXPECT_EQ(w.log.ContainsSubstring("GoogleIdSignInBridge parse failed: "),
                  c.logsParseFailure)
            << c.name;
    }
}

TEST(GoogleLoginProvider, MissingClientIdAnswersAtOnceWithoutThePlatform) {
    BridgeWorld w;
    // Cleared after the provider was built, so this also requires the provider to read the config
    // at the time of the call and not keep an early copy.
    w.config.googleWebClientId = "";
    EXPECT_FALSE(w.provider.IsAvailable());
    w.provider.SignInInteractively(nullptr, w.record);
    EXPECT_TRUE(w.platform.calls.empty());
    // No Frame() has run: the callback must have been called before SignInInteractively returned.
    ASSERT_EQ(w.results.size(), 1u);
    EXPECT_FALSE(w.results[0].Success);
    EXPECT_EQ(w.results[0].ErrorMessage, "Google Web Client ID is not configured.");
}

TEST(GoogleIdSignInBridge, PendingRequestsAreReplacedAndExtraAnswersDropped) {
    BridgeWorld w;
    int first = 0, second = 0;
    auto* bridge = GoogleIdSignInBridge::EnsureInstance();
    // Goes to the bridge directly, so that two requests can overlap without an answer in between.
    // The second BeginSignIn takes the place of the first.
    bridge->BeginSignIn("client", "n1", false, [&](const GoogleSignInBridgeResult&) { ++first; });
    bridge->BeginSignIn("client", "n2", false, [&](const GoogleSignInBridgeResult&) { ++second; });
    w.platform.Answer(R"({"success":true})");
    w.platform.Answer(R"({"success":true})"); // a second answer to the same request
    // Both answers are delivered in this step. The first one completes request n2 and clears the
    // pending state, so the second finds nothing to call and the counter stays at 1.
    w.Frame();
    EXPECT_EQ(first, 0) << "the replaced request is never called";
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(bridge->HasPendingSignIn());
    w.platform.Answer(R"({"success":true})"); // nothing pending: dropped
    w.Frame();
    EXPECT_EQ(second, 1);
}

TEST(GoogleIdSignInBridge, MissingPlatformClassFailsWithItsMessageAndEmptyNameMeansDefault) {
    BridgeWorld w;
    auto* bridge = GoogleIdSignInBridge::EnsureInstance();
    // An empty name selects the default class and does not leave the bridge without one.
    bridge->Configure("");
    EXPECT_EQ(bridge->NativeClassName(), ClassName);
    // This name was never registered with the engine, so the lookup fails inside BeginSignIn.
    bridge->Configure("com.example.Absent");
    std::optional<GoogleSignInBridgeResult> answer;
    bridge->BeginSignIn("client", "n", true,
                        [&](const GoogleSignInBridgeResult& r) { answer = r; });
    // Checked without a Frame(): the failure is reported before BeginSignIn returns, and the
    // request must not remain pending, or a later answer could reach a finished caller.
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(StrOrEmpty(answer->errorMessage), "Native class not found: com.example.Absent");
    EXPECT_FALSE(bridge->HasPendingSignIn());
}

TEST(GoogleLoginProvider, SignOutClearsThePlatformCredentialAndParsesItsAnswer) {
    struct Case {
        std::string json;
        bool success;
        std::string error;
    };
    // The cases are a plain success, a refusal whose message is passed on as it is, and an
    // unreadable payload, which gets the bridge's own sign-out message.
    const Case cases[] = {
        {R"({"success":true})", true, ""},
        {R"({"success":false,"errorMessage":"busy"})", false, "busy"},
        {"not json", false, GoogleIdSignInBridge::InvalidSignOutPayload},
    };
    for (const Case& c : cases) {
        BridgeWorld w;
        std::optional<PlatformSignOutResult> result;
        w.provider.SignOut(nullptr, [&](const PlatformSignOutResult* r) { result = *r; });
        ASSERT_EQ(w.platform.signOuts.size(), 1u);
        // Argument 1 names the object that receives the answer, the same position as in signIn.
        EXPECT_EQ(host::NativeArg<std::string>(w.platform.signOuts[0], 1), "GoogleIdSignInBridge");
        w.platform.AnswerSignOut(c.json);
        // As with sign-in, the answer reaches the callback only when the frame delivers messages.
        w.Frame();
        ASSERT_TRUE(result) << c.json;
        EXPECT_EQ(result->Success, c.success) << c.json;
        EXPECT_EQ(result->ErrorMessage, c.error) << c.json;
    }
}

// Needs no engine and no frame, since the stub calls back before its methods return.
TEST(EditorSignInStub, AnswersWithTheConfiguredTokenOrNoCredential) {
    GoogleSdkLocalConfig config;
    EditorSignInStub stub(&config);
    std::optional<PlatformSignInResult> result;
    stub.TrySilentSignIn(nullptr, [&](const PlatformSignInResult* r) { result = *r; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->Success);
    EXPECT_TRUE(result->NoCredentialAvailable);
    EXPECT_EQ(result->ErrorMessage, "Editor fake id token is not configured.");
    // The stub was given the config's address, so a token set now is seen by the next call.
    config.editorFakeIdToken = "fake";
    stub.SignInInteractively(nullptr, [&](const PlatformSignInResult* r) { result = *r; });
    // result still held the earlier failure, so a true here also proves that the second callback
    // ran.
    EXPECT_TRUE(result->Success);
    EXPECT_EQ(result->IdToken, "fake");
    EXPECT_EQ(result->Nonce, "editor-nonce");
    EXPECT_EQ(result->DisplayName, "Editor Player");
}
