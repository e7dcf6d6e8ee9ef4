// Orders and purchases. An order is created per purchase attempt; a purchase token is
// accepted only when the store stand-in signed it, when it names the order's product and
// (when it carries one) the order's number as its account id; it is granted exactly once.
#include <wire/Crypto.h>
#include <wire/PurchaseToken.h>
#include <wire/RechargeRecords.h>

#include "server/api/Endpoints.h"
#include "server/http/RequestBody.h"
#include "server/http/ServerLog.h"

namespace tangle::server::endpoints {

namespace {

// What Settle decided, copied by submit and recover into their answers. The status is "paid",
// "pending" or "duplicate", and the reward is JSON null unless the status is "paid". A refused
// purchase never gets this far, since it throws, so verified is true in each Settlement made here.
struct Settlement {
    std::string status;
    bool verified = true;
    bool firstPurchase = false;
    Json reward;
};

// Checks the signature before it reads the payload, so the product comparison already works on
// signed data. This ties the token to the product the request names; CheckOrderMatches later ties
// it to the order's product.
Bus::PurchasePayload VerifyPurchase(const ApiContext& ctx, const std::string& token,
                                    const std::string& productId) {
    std::string why;
    auto payload = Bus::PurchaseToken::Verify(token, ctx.settings.storeKey, &why);
    if (!payload) {
        ctx.refusals.Refused("purchase refused: " + why,
                             "purchase refused: " + why + " token=" + MaskToken(token));
        throw ApiError::Business(ErrorCode::PurchaseNotGenuine, "purchase token is not genuine");
    }
    if (payload->product_id != productId) {
        throw ApiError::Business(ErrorCode::ProductMismatch,
                                 "purchase is for another product than the request names");
    }
    return *payload;
}

// An unknown order and another player's order give the same error, so the answer does not tell the
// caller that a foreign order number exists.
OrderRecord PlayerOrder(const ApiContext& ctx, const ApiCall& call, const std::string& orderNo) {
    auto order = ctx.store.FindOrder(orderNo);
    if (!order || order->playerId != call.playerId) {
        throw ApiError::Business(ErrorCode::OrderNotFound, "order not found");
    }
    return *order;
}

// An empty account id passes, because such a purchase names no order. One that is set must equal
// the order number: a purchase made for "TO1" cannot settle "TO2".
void CheckOrderMatches(const OrderRecord& order, const Bus::PurchasePayload& payload) {
    if (order.productId != payload.product_id) {
        throw ApiError::Business(ErrorCode::ProductMismatch,
                                 "purchase is for another product than the order");
    }
    if (!payload.obfuscated_account_id.empty() && payload.obfuscated_account_id != order.orderNo) {
        throw ApiError::Business(ErrorCode::AccountMismatch, "purchase belongs to another order");
    }
}

// The text "null", which Settle stores when the catalogue has no bonus for the product, becomes a
// JSON null here.
Json ParseReward(const std::string& rewardJson) {
    return Json::parse(rewardJson);
}

// A token granted before may only be presented again by its player, for its order.
void CheckEarlierGrant(const ApiCall& call, const std::optional<GrantRecord>& earlier,
                       const std::string& orderNo) {
    if (earlier && (earlier->playerId != call.playerId || earlier->orderNo != orderNo)) {
        throw ApiError::Business(ErrorCode::PurchaseUsed,
                                 "purchase token was already used for another order");
    }
}

// A granted purchase is consumed before "paid" is answered (PurchaseConsumption.h).
void Consume(const ApiContext& ctx, const std::string& productId, const std::string& token) {
    if (ctx.consumers) ctx.consumers->ConsumeOrThrow(productId, token);
}

// Pending purchases wait; purchased ones are granted once, in one transaction.
Settlement Settle(const ApiContext& ctx, const ApiCall& call, const OrderRecord& order,
                  const Bus::PurchasePayload& payload, const std::string& token) {
    // Comes before the purchase state is looked at, so a token already granted to another player
    // or order is refused whatever state it claims. A token with no grant yet passes.
    CheckEarlierGrant(call, ctx.store.FindGrantByToken(token), order.orderNo);
    if (payload.purchase_state == Bus::PurchaseToken::Pending) {
        // A paid order must not fall back to pending because a second, unfinished purchase names
        // it, so the order is left untouched.
        if (order.status == "paid") return Settlement{"duplicate", true, false, nullptr};
        ctx.store.MarkOrderPending(order.orderNo, payload.order_id, call.now);
        return Settlement{"pending", true, false, nullptr};
    }
    if (payload.purchase_state != Bus::PurchaseToken::Purchased) {
        throw ApiError::Business(ErrorCode::PurchaseStateUnknown,
                                 "purchase state " + std::to_string(payload.purchase_state) +
                                     " is not supported");
    }
    // The bonus is written into the grant as JSON text. The answers below read the reward from the
    // grant the store returns, not from the catalogue, so a repeated request gets what was
    // recorded.
    GrantRecord grant{token,
                      order.orderNo,
                      call.playerId,
                      order.productId,
                      ctx.products.BonusJson(order.productId).value_or("null"),
                      call.now};
    GrantResult result = ctx.store.Grant(grant, payload.order_id);
    switch (result.status) {
    case GrantStatus::Granted:
        // The grant is already recorded at this point. If consumption throws its 503, neither the
        // log line nor "paid" follows, and the client's retry arrives in the AlreadyGranted case
        // below.
        Consume(ctx, order.productId, token);
        LogLine("purchase granted order_no=" + order.orderNo + " product_id=" + order.productId +
                " player=" + call.playerId + " token=" + MaskToken(token));
        return Settlement{"paid", true, result.firstForPlayer,
                          ParseReward(result.grant.rewardJson)};
    case GrantStatus::AlreadyGranted:
        // Another request may have granted this token between the lookup at the top and the call
        // to Grant, so the owner is checked again, this time against the grant that the store
        // returned.
        CheckEarlierGrant(call, result.grant, order.orderNo);
        // Repeats the consumption for a retry whose first attempt failed after the grant. A
        // consumer answers true for a purchase consumed before, so a second call does no harm.
        Consume(ctx, order.productId, token);
        return Settlement{"paid", true, false, ParseReward(result.grant.rewardJson)};
    case GrantStatus::OrderPaid:
        // Another genuine token for an order paid already: no second grant, and no "paid"
        // that would make the client credit the pack twice.
        return Settlement{"duplicate", true, false, nullptr};
    }
    // Catches a status without a case. It answers "duplicate", so that the client is not told
    // "paid" without a grant to back it.
    return Settlement{"duplicate", true, false, nullptr};
}

// The number is random, so nothing here rules out one that is already taken; CreateOrder deals
// with that.
std::string NewOrderNo() {
    return "TO" + Bus::Crypto::RandomHex(16);
}

// A recovered order remembers the store's order id, so that retries find it again.
OrderRecord CreateOrder(const ApiContext& ctx, const ApiCall& call, const std::string& productId,
                        bool recovered, const std::string& storeOrderId = "") {
    // When AddOrder returns false, the loop draws a new number and tries again. It ends only with
    // an order that was added, or with an exception.
    for (;;) {
        OrderRecord order{NewOrderNo(), call.playerId, productId, "created",
                          storeOrderId, recovered,     call.now,  call.now};
        if (ctx.store.AddOrder(order)) {
            LogLine("order created order_no=" + order.orderNo + " product_id=" + productId +
                    " player=" + call.playerId + (recovered ? " recovered=true" : ""));
            return order;
        }
    }
}

} // namespace

Json RechargeCreate(const ApiContext& ctx, const ApiCall& call) {
    auto request = ReadBody<Bus::RechargeCreateRequest>(call.request.body);
    std::string productId = Required(request.product_id, "product_id");
    // Refusing unknown products here means that a new order names a product of the catalogue, in
    // which Settle later looks up the bonus.
    if (!ctx.products.Has(productId)) {
        throw ApiError::Business(ErrorCode::UnknownProduct, "unknown product");
    }
    Bus::RechargeCreateResponseData answer;
    answer.order_no = CreateOrder(ctx, call, productId, false).orderNo;
    return Bus::ToJsonValue(answer);
}

// The token is verified first, then the order is found and compared with it. Each of these steps
// throws on failure and none changes an order or a grant; only Settle writes them.
Json RechargeSubmit(const ApiContext& ctx, const ApiCall& call) {
    auto request = ReadBody<Bus::RechargeSubmitRequest>(call.request.body);
    std::string orderNo = Required(request.order_no, "order_no");
    std::string productId = Required(request.product_id, "product_id");
    std::string token = Required(request.purchase_token, "purchase_token");

    auto payload = VerifyPurchase(ctx, token, productId);
    OrderRecord order = PlayerOrder(ctx, call, orderNo);
    CheckOrderMatches(order, payload);
    Settlement s = Settle(ctx, call, order, payload, token);
    Bus::RechargeSubmitResponseData answer;
    answer.verified = s.verified;
    answer.status = s.status;
    answer.is_first_purchase = s.firstPurchase;
    answer.reward.value = s.reward;
    return Bus::ToJsonValue(answer);
}

// Finds the order by the strongest evidence first: an earlier grant of the token, then the account
// id, then an order that an earlier recover made for the same store order id. Only when all three
// give nothing is a new order created. For example, a pending purchase with store order id "A1"
// and no account id creates an order on the first call; the second call finds that order through
// "A1" instead of making another.
Json RechargeRecover(const ApiContext& ctx, const ApiCall& call) {
    auto request = ReadBody<Bus::RechargeRecoverRequest>(call.request.body);
    std::string productId = Required(request.product_id, "product_id");
    std::string token = Required(request.purchase_token, "purchase_token");

    auto payload = VerifyPurchase(ctx, token, productId);
    OrderRecord order;
    if (auto earlier = ctx.store.FindGrantByToken(token)) {
        // The grant's own order number is passed in, so the order comparison cannot fail and only
        // the player is checked.
        CheckEarlierGrant(call, earlier, earlier->orderNo);
        order = PlayerOrder(ctx, call, earlier->orderNo);
    } else if (!payload.obfuscated_account_id.empty()) {
        // The account id holds an order number. If that order is unknown or belongs to another
        // player, the call ends with "order not found" and does not go on to create a new one.
        order = PlayerOrder(ctx, call, payload.obfuscated_account_id);
    } else if (auto made = payload.order_id.empty()
                               ? std::nullopt
                               : ctx.store.FindRecoveredOrder(call.playerId, payload.order_id)) {
        order = *made; // an earlier recover of this purchase (still pending) made it
    } else {
        // Bought without an account id: the genuine token alone proves the purchase.
        if (!ctx.products.Has(productId)) {
            throw ApiError::Business(ErrorCode::UnknownProduct, "unknown product");
        }
        // Only this branch asks the catalogue. An order found by one of the ways above goes on to
        // settlement even if its product has left the catalogue since.
        order = CreateOrder(ctx, call, productId, true, payload.order_id);
    }
    // An order just created passes, because VerifyPurchase has tied the payload to its product and
    // this branch requires an empty account id. The check matters for the orders that were looked
    // up.
    CheckOrderMatches(order, payload);
    Settlement s = Settle(ctx, call, order, payload, token);
    LogLine("recover order_no=" + order.orderNo + " status=" + s.status);
    Bus::RechargeRecoverResponseData answer;
    answer.verified = s.verified;
    answer.order_no = order.orderNo;
    answer.status = s.status;
    answer.is_first_purchase = s.firstPurchase;
    answer.recovery_mode = true;
    answer.reward.value = s.reward;
    return Bus::ToJsonValue(answer);
}

// Reads only and settles nothing. Apart from status, which repeats the order's own field, the
// answer is derived from whether a grant exists for the order: with one it reads "granted", 1, 1
// and no retry; without one "not_granted", 0, 0 and a retry allowed.
Json RechargeQuery(const ApiContext& ctx, const ApiCall& call) {
    std::string orderNo = call.request.Query("order_no");
    if (orderNo.empty()) throw ApiError::BadRequest("query parameter \"order_no\" is required");
    OrderRecord order = PlayerOrder(ctx, call, orderNo);
    // PlayerOrder has thrown by now if the order is not the caller's, so another player's grant is
    // not looked up.
    auto grant = ctx.store.FindGrantByOrder(orderNo);
    bool paid = grant.has_value();
    Bus::RechargeQueryResponseData answer;
    answer.verified = paid;
    answer.status = order.status;
    answer.grant_status = paid ? "granted" : "not_granted";
    answer.acknowledgement_state = paid ? 1 : 0;
    answer.consumption_state = paid ? 1 : 0;
    answer.can_retry = !paid;
    if (paid) answer.reward.value = ParseReward(grant->rewardJson);
    return Bus::ToJsonValue(answer);
}

} // namespace tangle::server::endpoints
