// The online client against the real game server, in-process over loopback: every
// GameServerApi operation, signed by the client and checked by the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "../bus_client/ClientWorld.h"
#include "LoopbackGameServer.h"
#include "bus/config/LoginLegalConsentStore.h"
#include "bus/server/GameServerApi.h"
#include "bus/views/Utility.h"
#include "host/Log.h"
#include "server/Server.h"
#include "server/admin/AdminCommands.h"
#include "server/http/ServerLog.h"
#include "server/store/SqliteStore.h"
#include "wire/DevIdentityToken.h"
#include "wire/PurchaseToken.h"

using namespace Bus;

namespace {

// Starts a server for each test and drives it through one client. The server base is constructed
// before the members, so its config exists when api is built from it.
class GameServerApiIntegration : public ::testing::Test,
                                 protected tangle::testing::LoopbackGameServer {
  protected:
    // A fatal failure here makes the test framework skip the test body, so no operation runs
    // without a server.
    void SetUp() override { ASSERT_TRUE(StartServer("integration")); }

    void TearDown() override { StopServer(); }

    // Runs one operation to its answer.
    template <class T, class Start> ServiceResult<T> Run(Start start) {
        // Start receives the callback that fills the result; the world is then pumped until it has
        // arrived. If no answer comes, the check fails and a failed result with status 0 is
        // returned, so callers can still read its message.
        std::optional<ServiceResult<T>> result;
        start([&](ServiceResult<T> r) { result = std::move(r); });
        EXPECT_TRUE(world.Pump([&] { return result.has_value(); }));
        return result ? std::move(*result) : ServiceResult<T>::Fail("no answer", 0, "");
    }

    // Mints a token with the audience and key from the server's own settings, valid for 600
    // seconds. The nonce is part of the signed claims, and the sign-in request carries the same
    // one beside the token.
    std::string IdToken(const std::string& subject, const std::string& nonce) {
        DevIdentityClaims claims;
        claims.aud = settings.webClientId;
        claims.sub = subject;
        claims.name = "Player " + subject;
        claims.nonce = nonce;
        claims.iat = Utility::GetCurTimeStamp();
        claims.exp = claims.iat + 600;
        return DevIdentityToken::Mint(claims, settings.identityKey);
    }

    std::string Purchase(const std::string& productId, const std::string& orderNo) {
        static int serial = 0;
        PurchasePayload payload;
        payload.product_id = productId;
        // The serial is static, so each purchase gets its own order id and nonce: the first call
        // gives GPA.integration-1 and n1.
        payload.order_id = "GPA.integration-" + std::to_string(++serial);
        payload.obfuscated_account_id = orderNo;
        payload.purchase_state = PurchaseToken::Purchased;
        // Seconds to milliseconds; the identity token above uses seconds.
        payload.purchase_time = Utility::GetCurTimeStamp() * 1000;
        payload.nonce = "n" + std::to_string(serial);
        return PurchaseToken::Issue(payload, settings.storeKey);
    }

    // Adds a code through the admin command, on a second connection to the database of the running
    // server. The fatal checks need a void function and leave only this helper, so after a failure
    // the test itself goes on.
    void AddGiftCode(const std::string& code, const std::string& reward) {
        std::string error;
        auto store = tangle::server::SqliteStore::Open(dir / "server.db", &error);
        ASSERT_TRUE(store) << error;
        std::ostringstream out, err;
        ASSERT_EQ(tangle::server::RunAdminCommand({"codes", "add", code, reward}, *store,
                                                  Utility::GetCurTimeStamp(), out, err),
                  0)
            << err.str();
    }

    // The order of these three matters: api is built from the transport and the session declared
    // before it.
    testing_client::ClientWorld world;
    JwtSession session;
    GameServerApi api{config, world.transport, session};
};

} // namespace

// The steps build on each other: consent before sign-in, a session before the order, an order
// before its purchase, and a saved value before the load. That is why the successes are checked
// with ASSERT.
TEST_F(GameServerApiIntegration, EveryOperationAgainstTheRealServer) {
    // Capturing starts before the first request, so the search at the end covers the log of all
    // operations.
    host::LogCapture log;
    auto* runner = world.runner;

    auto bundle = Run<LoginLegalBundleResponseData>(
        [&](auto done) { api.GetLoginLegalBundle(runner, "en-US", done); });
    ASSERT_TRUE(bundle.Success) << StrOrEmpty(bundle.ErrorMessage) << bundle.RawBody;
    ASSERT_TRUE(bundle.Data && bundle.Data->documents);
    EXPECT_FALSE(bundle.Data->documents->empty());
    EXPECT_FALSE(IsNullOrEmpty(bundle.Data->policy_set_id));
    for (const auto& doc : *bundle.Data->documents) {
        ASSERT_TRUE(doc);
        EXPECT_FALSE(IsNullOrEmpty(doc->document_id));
        // The server's checksum is the one the client would compute from the same document.
        EXPECT_EQ(doc->checksum, LegalDocumentChecksum(*doc));
    }
    // The sign-in below reads its consent flag back from this store for the same bundle, so the
    // acceptance has to be recorded first.
    LoginLegalConsentStore::SetAccepted(&*bundle.Data, true);

    auto auth = Run<AuthResponseData>([&](auto done) {
        api.AuthenticateWithGoogle(runner,
                                   {IdToken("alice", "nonce-1"), "nonce-1", "Alice",
                                    LoginLegalConsentStore::IsAccepted(&*bundle.Data)},
                                   done);
    });
    ASSERT_TRUE(auth.Success) << StrOrEmpty(auth.ErrorMessage) << auth.RawBody;
    // Puts the issued token into the session that api was built with, which the calls below then
    // use.
    session.UpdateFromAuth(&*auth.Data);
    session.Save();
    EXPECT_TRUE(session.HasValidToken());
    EXPECT_FALSE(session.UserId.empty());

    auto order = Run<RechargeCreateResponseData>(
        [&](auto done) { api.CreateRechargeOrder(runner, {"coins_pack_3"}, done); });
    ASSERT_TRUE(order.Success) << StrOrEmpty(order.ErrorMessage) << order.RawBody;
    std::string orderNo = StrOrEmpty(order.Data->order_no);
    ASSERT_FALSE(orderNo.empty());

    // The same token is used for the submission and for the recovery further down, so the server
    // sees one purchase twice.
    std::string token = Purchase("coins_pack_3", orderNo);
    auto submit = Run<RechargeSubmitResponseData>([&](auto done) {
        api.SubmitRechargePurchase(runner, {orderNo, "coins_pack_3", token, std::nullopt}, done);
    });
    ASSERT_TRUE(submit.Success) << StrOrEmpty(submit.ErrorMessage) << submit.RawBody;
    EXPECT_TRUE(IsPaidStatus(submit.Data->status));
    EXPECT_FALSE(submit.Data->reward.IsNull());

    // Asks again after the submission, so the paid status must have been kept with the order and
    // not only returned once.
    auto query = Run<RechargeQueryResponseData>(
        [&](auto done) { api.QueryRechargeOrder(runner, orderNo, done); });
    ASSERT_TRUE(query.Success) << StrOrEmpty(query.ErrorMessage) << query.RawBody;
    EXPECT_TRUE(IsPaidStatus(query.Data->status));

    // The request names the product and the token but no order; the server has to lead back to the
    // order already paid.
    auto recover = Run<RechargeRecoverResponseData>([&](auto done) {
        api.RecoverRechargeOrder(runner, {"coins_pack_3", token, std::nullopt, "trace-1"}, done);
    });
    ASSERT_TRUE(recover.Success) << StrOrEmpty(recover.ErrorMessage) << recover.RawBody;
    EXPECT_EQ(recover.Data->order_no, orderNo);
    EXPECT_TRUE(IsPaidStatus(recover.Data->status));

    const std::string key = config.GetCloudSaveKey();
    // The snapshot is itself JSON sent as a string value, so its quotes must be escaped and
    // restored on the way. The accented letter and the check mark make sure that text beyond ASCII
    // returns byte for byte.
    const std::string snapshot = R"({"Level":12,"CoinsAmount":340,"note":"é ✓"})";
    auto save = Run<AnyJson>([&](auto done) { api.SaveCloudData(runner, {key, snapshot}, done); });
    ASSERT_TRUE(save.Success) << StrOrEmpty(save.ErrorMessage) << save.RawBody;
    auto load = Run<CloudSaveLoadData>([&](auto done) { api.LoadCloudData(runner, key, done); });
    ASSERT_TRUE(load.Success) << StrOrEmpty(load.ErrorMessage) << load.RawBody;
    EXPECT_EQ(load.Data->value, snapshot);

    // The code is added while the server runs, so the redemption has to find it without a restart.
    AddGiftCode("WELCOME", R"({"coins":100})");
    auto redeem =
        Run<RedeemResponseData>([&](auto done) { api.Redeem(runner, {"WELCOME"}, done); });
    ASSERT_TRUE(redeem.Success) << StrOrEmpty(redeem.ErrorMessage) << redeem.RawBody;
    EXPECT_FALSE(redeem.Data->reward.IsNull());
    // The same player and the same code a second time: the refusal must come with a message to
    // show.
    auto again = Run<RedeemResponseData>([&](auto done) { api.Redeem(runner, {"WELCOME"}, done); });
    EXPECT_FALSE(again.Success);
    EXPECT_FALSE(IsNullOrEmpty(again.ErrorMessage));

    // Neither the signing secret nor the session token may appear in a log line, whichever
    // operation wrote it.
    for (const auto& line : log.Texts()) {
        EXPECT_EQ(line.find(settings.appSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(session.Token), std::string::npos) << line;
    }
}

TEST_F(GameServerApiIntegration, RefusedTokenIsForgottenAndWrongSecretIsRefused) {
    session.Token = "not-a-token-the-server-issued";
    // An expiry an hour ahead makes the made-up token look usable to the client, so it is the
    // server that refuses it.
    session.ExpiresAt = Utility::GetCurTimeStamp() + 3600;
    // Stored as well, so the checks below can tell whether the refusal clears the saved copy along
    // with the one in memory.
    session.Save();
    auto refused = Run<RechargeCreateResponseData>(
        [&](auto done) { api.CreateRechargeOrder(world.runner, {"coins_pack_1"}, done); });
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.StatusCode, 401);
    EXPECT_TRUE(session.Token.empty());
    EXPECT_TRUE(JwtSession::Load().Token.empty());

    // Changed after api was built, so the client has to read the secret from config when it signs
    // a request.
    config.appSecret = "a-different-secret";
    // The legal bundle needs no sign-in, as the test above fetches it before having a session. The
    // refusal is therefore due to the signature and not to the forgotten token.
    auto unsigned_ = Run<LoginLegalBundleResponseData>(
        [&](auto done) { api.GetLoginLegalBundle(world.runner, "", done); });
    EXPECT_FALSE(unsigned_.Success);
    // A status of 400 or more shows that the server answered; Run reports 0 when no answer came.
    EXPECT_GE(unsigned_.StatusCode, 400);
}
