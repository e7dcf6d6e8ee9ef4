// The gift-code half of the bootstrap flow: the redeem request once the player holds a usable
// server token, and the simple redeem that grants the answer by the purchase reward rules.
#include <optional>
#include <utility>

#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/giftcode/GiftCodeRedeemService.h"
#include "host/Log.h"

namespace Bus {

// Failures found before the request carry status 0, and each path that runs to its end calls the
// callback once. The code is taken by value because the coroutine still needs it after the first
// suspension.
host::Task GoogleSdkBootstrapFlow::RedeemDetailedRoutine(std::string code,
                                                         RedeemDetailedCallback callback) {
    using Result = ServiceResult<RedeemResponseData>;
    if (code.empty()) {
        if (callback) callback(Result::Fail(GiftCodeRedeemService::EmptyCodeMessage, 0, ""));
        co_return;
    }
    bool ready = false;
    std::function<void(bool)> onReady = [&](bool r) { ready = r; };
    // A sign-in screen may appear here, since interactive sign-in is allowed. The last argument
    // lets a token that is valid and not yet due for refresh be used as it is.
    co_await EnsureJwtSessionReadyRoutine(true, onReady, false);
    if (!ready) {
        if (callback) callback(Result::Fail(GiftCodeRedeemService::LoginRequiredMessage, 0, ""));
        co_return;
    }
    RedeemRequest request;
    request.code = code;
    std::optional<Result> result;
    bool answered = false;
    gameServerApi->Redeem(this, request, [&](Result r) {
        result = std::move(r);
        answered = true;
    });
    // The answer may already have arrived inside the call above; only a later one needs the wait.
    if (!answered) co_await host::Wait::Until([&] { return answered; });
    if (!result) result = Result::Fail(GiftCodeRedeemService::RequestFailedMessage, 0, "");
    host::Log::Info(std::string("GoogleSdkBootstrapFlow: redeem answered. success=") +
                    (result->Success ? "True" : "False") +
                    " status=" + std::to_string(result->StatusCode));
    if (callback) callback(*result);
}

host::Task GoogleSdkBootstrapFlow::RedeemRoutine(std::string code, RedeemCallback callback) {
    std::optional<ServiceResult<RedeemResponseData>> result;
    RedeemDetailedCallback onResult = [&](const ServiceResult<RedeemResponseData>& r) {
        result = r;
    };
    // The detailed routine reports before it finishes, so result is filled by the time this await
    // returns.
    co_await RedeemDetailedRoutine(std::move(code), onResult);
    if (!result || !result->Success) {
        if (callback)
            callback(false, result ? StrOrEmpty(result->ErrorMessage)
                                   : GiftCodeRedeemService::RequestFailedMessage);
        co_return;
    }
    // A successful answer without data counts as not applied; the short circuit also keeps the
    // empty Data from being read.
    const bool applied = result->Data && rewardService->ApplyReward(result->Data->reward.value);
    if (!applied) {
        if (callback) callback(false, GiftCodeRedeemService::InvalidPayloadMessage);
        co_return;
    }
    // The save comes after the reward is applied, so a failed or rejected code triggers none.
    SaveCloudSaveNow("redeem_reward");
    if (callback) callback(true, "");
}

} // namespace Bus
