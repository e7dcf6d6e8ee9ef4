// Orders and purchases: create, submit, recover, query; genuine tokens only, granted once.
#include <set>
#include <thread>

#include "ServerFixture.h"

using servertest::ApiAnswer;
using servertest::ApiClient;
using servertest::Keys;
using servertest::ServerFixture;
using Json = nlohmann::json;

// Wraps the three recharge calls that follow the creation of an order, so that a test names just
// the order, product and token it varies. The client is a parameter because some tests sign in two
// players, and one gives each thread a client of its own.
class GameApiRecharge : public ServerFixture {
  protected:
    // The order_id is the same text in each submit, even for different purchases, so the answers
    // the tests expect have to come from the order number, the product and the token.
    ApiAnswer Submit(ApiClient& client, const std::string& orderNo, const std::string& productId,
                     const std::string& token) {
        return client.Post("/api/v1/recharge/submit", Json{{"order_no", orderNo},
                                                           {"product_id", productId},
                                                           {"purchase_token", token},
                                                           {"order_id", "GPA.x"}});
    }
    // Sends no order number: the server has to find the order from the token, or make one. The
    // order_id goes out as an explicit JSON null, which the successful recovers below show to be
    // accepted.
    ApiAnswer Recover(ApiClient& client, const std::string& productId, const std::string& token) {
        return client.Post("/api/v1/recharge/recover", Json{{"product_id", productId},
                                                            {"purchase_token", token},
                                                            {"order_id", nullptr},
                                                            {"client_trace_id", "trace-1"}});
    }
    // The escaping matters for the order number with quotes and spaces in
    // QueryAnswersTheQueryRecord, which would otherwise not form a valid request target.
    ApiAnswer Query(ApiClient& client, const std::string& orderNo) {
        return client.Get("/api/v1/recharge/query?order_no=" + servertest::Escape(orderNo));
    }
};

TEST_F(GameApiRecharge, CreateGivesUniqueUnguessableOrderNumbersForKnownProducts) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    auto answer = client->Post("/api/v1/recharge/create", Json{{"product_id", "coins_pack_1"}});
    ASSERT_EQ(answer.Code(), 0) << answer.body;
    EXPECT_EQ(Keys(answer.Data()), (std::vector<std::string>{"order_no"}));
    // A set drops duplicates, so 20 entries after 20 inserts mean that no order number came twice.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i)
        seen.insert(CreateOrder(*client, "coins_pack_2"));
    EXPECT_EQ(seen.size(), 20u);
    for (const auto& orderNo : seen)
        EXPECT_GE(orderNo.size(), 32u) << orderNo;

    auto unknown = client->Post("/api/v1/recharge/create", Json{{"product_id", "coins_pack_99"}});
    // A refusal by the recharge rules still travels as HTTP 200; the client has to read the code
    // in the body to see that no order was made.
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.Code(), 3001);
    EXPECT_EQ(unknown.Message(), "unknown product");
}

TEST_F(GameApiRecharge, SubmitGrantsTheProductBonusOnceAndRepeatsPaid) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    std::string orderNo = CreateOrder(*client, "coins_pack_3");
    // The token names the order it was bought for as well as the product, and a submit has to
    // agree with both.
    std::string token = PurchaseToken("coins_pack_3", orderNo);

    auto first = Submit(*client, orderNo, "coins_pack_3", token);
    ASSERT_EQ(first.Code(), 0) << first.body;
    // Comparing vectors is strict: a missing, an extra or a reordered field fails here, so a
    // change to the record has to be made in this list too.
    EXPECT_EQ(Keys(first.Data()),
              (std::vector<std::string>{"verified", "status", "is_first_purchase", "reward"}));
    EXPECT_EQ(first.Data()["verified"], true);
    EXPECT_EQ(first.Data()["status"], "paid");
    EXPECT_EQ(first.Data()["is_first_purchase"], true);
    // The parentheses around the JSON keep the preprocessor from splitting the macro's argument at
    // the commas inside the braces.
    EXPECT_EQ(first.Data()["reward"], (Json{{"items", {{"shuffle", 1}}}}));

    // Repeats the same request. Just is_first_purchase changes; the reward is answered again from
    // the first grant, so a client that never received the first answer can still learn what was
    // granted.
    auto second = Submit(*client, orderNo, "coins_pack_3", token);
    ASSERT_EQ(second.Code(), 0) << second.body;
    EXPECT_EQ(second.Data()["status"], "paid");
    EXPECT_EQ(second.Data()["is_first_purchase"], false);
    EXPECT_EQ(second.Data()["reward"], first.Data()["reward"]);

    // A later purchase of a pack without bonus answers a null reward: the client grants the
    // pack's coins itself.
    std::string plainOrder = CreateOrder(*client, "coins_pack_1");
    auto plain =
        Submit(*client, plainOrder, "coins_pack_1", PurchaseToken("coins_pack_1", plainOrder));
    EXPECT_EQ(plain.Data()["status"], "paid");
    // False although this order is submitted for the first time: the flag is about the player, who
    // has already paid for coins_pack_3, and not about the order.
    EXPECT_EQ(plain.Data()["is_first_purchase"], false);
    EXPECT_TRUE(plain.Data()["reward"].is_null());
}

TEST_F(GameApiRecharge, ForgedAlteredAndMismatchedTokensAreRefusedAndGrantNothing) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    std::string orderNo = CreateOrder(*client, "coins_pack_4");
    std::string otherOrder = CreateOrder(*client, "coins_pack_4");
    std::string genuine = PurchaseToken("coins_pack_4", orderNo);
    std::string altered = genuine;
    // Picks a replacement that differs from what is there: 'A' becomes 'B', and anything else
    // becomes 'A'. Writing a fixed letter could leave the token unchanged, and it would then be
    // accepted.
    altered[5] = altered[5] == 'A' ? 'B' : 'A';
    // Each row breaks one thing and expects the code for it: 3003 for a token that does not
    // verify, 3004 for a product that does not match, 3005 for a token tied to another order, 3002
    // for an order that is not found. In the row "token for another product" request and token
    // agree on coins_pack_5 and the order alone was made for coins_pack_4, so comparing request
    // with token is not enough.
    struct Case {
        const char* name;
        std::string orderNo;
        std::string productId;
        std::string token;
        int code;
    } cases[] = {
        {"wrong key", orderNo, "coins_pack_4", PurchaseToken("coins_pack_4", orderNo, 1, "guess"),
         3003},
        {"altered payload", orderNo, "coins_pack_4", altered, 3003},
        {"not a token", orderNo, "coins_pack_4", "garbage", 3003},
        {"request names another product", orderNo, "coins_pack_5", genuine, 3004},
        {"token for another product", orderNo, "coins_pack_5",
         PurchaseToken("coins_pack_5", orderNo), 3004},
        {"token of another order", otherOrder, "coins_pack_4", genuine, 3005},
        {"unknown order", "TOnothing", "coins_pack_4", genuine, 3002},
    };
    for (const auto& c : cases) {
        auto answer = Submit(*client, c.orderNo, c.productId, c.token);
        EXPECT_EQ(answer.status, 200) << c.name;
        EXPECT_EQ(answer.Code(), c.code) << c.name << ": " << answer.body;
        EXPECT_FALSE(answer.Message().empty()) << c.name;
    }
    // Looks at both orders after all seven refusals: a submit that was refused but had already
    // changed an order would show here as a status other than "created".
    for (const auto& order : {orderNo, otherOrder}) {
        auto query = Query(*client, order);
        EXPECT_EQ(query.Data()["status"], "created") << order;
        EXPECT_EQ(query.Data()["verified"], false);
    }
}

TEST_F(GameApiRecharge, ATokenReplayedByAnotherPlayerIsRefused) {
    auto alice = NewClient();
    auto mallory = NewClient();
    SignIn(*alice, "alice");
    SignIn(*mallory, "mallory");
    std::string aliceOrder = CreateOrder(*alice, "coins_pack_6");
    std::string token = PurchaseToken("coins_pack_6", aliceOrder);
    // Has to be paid before the rest makes sense, hence the ASSERT: the refusals below are about a
    // token that already has an owner.
    ASSERT_EQ(Submit(*alice, aliceOrder, "coins_pack_6", token).Data()["status"], "paid");

    EXPECT_EQ(Submit(*mallory, aliceOrder, "coins_pack_6", token).Code(), 3002)
        << "someone else's order is not found";
    std::string malloryOrder = CreateOrder(*mallory, "coins_pack_6");
    // With an order of the second player's own, the order is found, and the refusal comes from the
    // token, which names the first player's order.
    EXPECT_EQ(Submit(*mallory, malloryOrder, "coins_pack_6", token).Code(), 3005);
    // Recover names no order, so neither 3002 nor 3005 applies; what refuses it is that the
    // purchase was granted to someone else.
    EXPECT_EQ(Recover(*mallory, "coins_pack_6", token).Code(), 3006);
    EXPECT_EQ(Query(*mallory, aliceOrder).Code(), 3002);
    EXPECT_EQ(Query(*mallory, malloryOrder).Data()["status"], "created");

    // A token without an account id is bound by its first grant.
    std::string loose = PurchaseToken("coins_pack_6", "");
    ASSERT_EQ(Recover(*alice, "coins_pack_6", loose).Data()["status"], "paid");
    EXPECT_EQ(Recover(*mallory, "coins_pack_6", loose).Code(), 3006);
    // The same submit as above gave 3005 with the first token. This token names no order that
    // could mismatch, so the owner recorded by the first grant decides, and the code is 3006.
    EXPECT_EQ(Submit(*mallory, malloryOrder, "coins_pack_6", loose).Code(), 3006);
}

TEST_F(GameApiRecharge, PendingPurchasesAreNotPaidUntilPurchased) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    std::string orderNo = CreateOrder(*client, "coins_pack_2");
    std::string pending = PurchaseToken("coins_pack_2", orderNo, Bus::PurchaseToken::Pending);
    auto waiting = Submit(*client, orderNo, "coins_pack_2", pending);
    // A pending purchase is a successful answer with code 0, not an error; the status tells the
    // client to wait.
    ASSERT_EQ(waiting.Code(), 0) << waiting.body;
    EXPECT_EQ(waiting.Data()["status"], "pending");
    EXPECT_TRUE(waiting.Data()["reward"].is_null());
    EXPECT_EQ(Query(*client, orderNo).Data()["status"], "pending");
    EXPECT_EQ(Submit(*client, orderNo, "coins_pack_2", pending).Data()["status"], "pending");

    // The same order gets a second token, now in the default state, which is the one that pays. An
    // order that has been pending must therefore still accept a different token.
    std::string purchased = PurchaseToken("coins_pack_2", orderNo);
    EXPECT_EQ(Submit(*client, orderNo, "coins_pack_2", purchased).Data()["status"], "paid");
    auto query = Query(*client, orderNo);
    EXPECT_EQ(query.Data()["status"], "paid");
    // The stale pending token does not make the order pay a second time.
    EXPECT_NE(Submit(*client, orderNo, "coins_pack_2", pending).Data()["status"], "paid");
    // This has to be another token than the one that paid, since resubmitting that one would
    // answer "paid" again. An order takes one payment, however many valid tokens name it.
    EXPECT_NE(Submit(*client, orderNo, "coins_pack_2", PurchaseToken("coins_pack_2", orderNo))
                  .Data()["status"],
              "paid");
}

TEST_F(GameApiRecharge, RecoverFindsTheOrderOrMakesOneAndAnswersTheRecoverRecord) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    std::string orderNo = CreateOrder(*client, "coins_pack_7");
    std::string token = PurchaseToken("coins_pack_7", orderNo);
    // Nothing was submitted before this call, so the order can be found just through the number
    // inside the token.
    auto recovered = Recover(*client, "coins_pack_7", token);
    ASSERT_EQ(recovered.Code(), 0) << recovered.body;
    EXPECT_EQ(Keys(recovered.Data()),
              (std::vector<std::string>{"verified", "order_no", "status", "is_first_purchase",
                                        "recovery_mode", "reward"}));
    EXPECT_EQ(recovered.Data()["order_no"], orderNo);
    EXPECT_EQ(recovered.Data()["status"], "paid");
    // nlohmann::json sorts its keys and would put force_collect before shuffle; ordered_json keeps
    // them as written here. With a single key, as in the bonus of coins_pack_3, the two are alike.
    EXPECT_EQ(recovered.Data()["reward"],
              (nlohmann::ordered_json{{"items", {{"shuffle", 3}, {"force_collect", 3}}}}));
    // Recover and submit after a grant both answer paid with the recorded grant.
    EXPECT_EQ(Recover(*client, "coins_pack_7", token).Data()["order_no"], orderNo);
    EXPECT_EQ(Submit(*client, orderNo, "coins_pack_7", token).Data()["status"], "paid");

    // Bought without an account id: a new order is made for the purchase.
    auto loose = Recover(*client, "coins_pack_1", PurchaseToken("coins_pack_1", ""));
    ASSERT_EQ(loose.Code(), 0) << loose.body;
    // Converting JSON that is not a string to std::string throws, so the ASSERT above ends the
    // test first, with the body, if the recover was refused.
    std::string made = loose.Data()["order_no"];
    EXPECT_FALSE(made.empty());
    EXPECT_NE(made, orderNo);
    EXPECT_EQ(Query(*client, made).Data()["status"], "paid");
    // The token is issued like the others and fails just on its product, with the same code 3001
    // that create answers for an unknown product.
    EXPECT_EQ(Recover(*client, "gems_pack", PurchaseToken("gems_pack", "")).Code(), 3001)
        << "no order is made for a product the server does not sell";
}

TEST_F(GameApiRecharge, RetriedRecoversOfAPendingPurchaseReuseTheirOrder) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    // Builds the payload by hand so that the pending and the purchased token below carry the same
    // order_id, as two states of one purchase.
    Bus::PurchasePayload payload;
    payload.product_id = "coins_pack_2";
    payload.order_id = "GPA.pending-1";
    payload.purchase_state = Bus::PurchaseToken::Pending;
    std::string pending = Bus::PurchaseToken::Issue(payload, settings.storeKey);
    auto first = Recover(*client, "coins_pack_2", pending);
    ASSERT_EQ(first.Code(), 0) << first.body;
    EXPECT_EQ(first.Data()["status"], "pending");
    // The token names no order of the server, so a recover that did not remember its earlier order
    // would make a new one on each retry.
    for (int retry = 0; retry < 3; ++retry) {
        EXPECT_EQ(Recover(*client, "coins_pack_2", pending).Data()["order_no"],
                  first.Data()["order_no"]);
    }
    // Changing the state and issuing again gives a different token text for the same purchase.
    // Recognising purchases by the whole token would miss the pending order and make a second one.
    payload.purchase_state = Bus::PurchaseToken::Purchased;
    auto paid =
        Recover(*client, "coins_pack_2", Bus::PurchaseToken::Issue(payload, settings.storeKey));
    EXPECT_EQ(paid.Data()["status"], "paid");
    EXPECT_EQ(paid.Data()["order_no"], first.Data()["order_no"]);
}

TEST_F(GameApiRecharge, QueryAnswersTheQueryRecord) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    std::string orderNo = CreateOrder(*client, "coins_pack_8");
    auto created = Query(*client, orderNo);
    ASSERT_EQ(created.Code(), 0) << created.body;
    EXPECT_EQ(Keys(created.Data()),
              (std::vector<std::string>{"verified", "status", "is_first_purchase", "grant_status",
                                        "acknowledgement_state", "consumption_state", "can_retry",
                                        "reward"}));
    EXPECT_EQ(created.Data()["status"], "created");
    EXPECT_EQ(created.Data()["grant_status"], "not_granted");
    // Retrying makes sense until the grant: can_retry is true for the created order and false
    // below, once grant_status is "granted".
    EXPECT_EQ(created.Data()["can_retry"], true);
    EXPECT_TRUE(created.Data()["reward"].is_null());

    Submit(*client, orderNo, "coins_pack_8", PurchaseToken("coins_pack_8", orderNo));
    auto paid = Query(*client, orderNo);
    EXPECT_EQ(paid.Data()["verified"], true);
    EXPECT_EQ(paid.Data()["status"], "paid");
    EXPECT_EQ(paid.Data()["grant_status"], "granted");
    EXPECT_EQ(paid.Data()["acknowledgement_state"], 1);
    EXPECT_EQ(paid.Data()["can_retry"], false);
    EXPECT_EQ(paid.Data()["reward"],
              (nlohmann::ordered_json{{"items", {{"shuffle", 5}, {"force_collect", 5}}}}));

    // Without the parameter the request itself is malformed and answers HTTP 400, unlike an order
    // number that is given but not found, which answers code 3002.
    EXPECT_EQ(client->Get("/api/v1/recharge/query").status, 400);
    // Pasted into an SQL text, this value would turn the condition true for every row; it has to
    // be looked up as a plain order number that does not exist.
    EXPECT_EQ(Query(*client, "' OR '1'='1").Code(), 3002);
}

TEST_F(GameApiRecharge, ConcurrentSubmitsOfOneTokenGrantOnce) {
    auto client = NewClient();
    SignIn(*client, "buyer");
    std::string orderNo = CreateOrder(*client, "coins_pack_5");
    std::string token = PurchaseToken("coins_pack_5", orderNo);
    // Read once before the threads start; each thread's own client takes it over, so the eight
    // submits come from one signed-in player.
    std::string bearer = client->bearer;
    // Atomic because the eight threads count into them at the same time.
    std::atomic<int> paid{0}, firsts{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            auto own = NewClient();
            own->bearer = bearer;
            auto answer = Submit(*own, orderNo, "coins_pack_5", token);
            if (answer.Data()["status"] == "paid") ++paid;
            if (answer.Data()["is_first_purchase"] == true) ++firsts;
        });
    }
    // The threads use the counters, the order and the token by reference, so they have to end
    // before the counts are read and these locals go away.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(paid.load(), 8) << "every submit of the granted token answers paid";
    EXPECT_EQ(firsts.load(), 1) << "but only one of them made the grant";
}
