/*
 * Maps each game server operation to a path, an authorization flag and an answer cap, then sends
 * it down one shared route. Post and Get check the configuration, Start asks for a runner and some
 * remaining budget, and only then is the request built and handed to the Exchange task. Refusals
 * on that route call back before the public method returns, while the outcome of a sent request
 * comes from the task. The shared token is read as a request is built and dropped when its answer
 * is a 401.
 */
#include "GameServerApi.h"

#include "bus/server/UrlEscape.h"
#include "bus/views/Utility.h"
#include "host/Log.h"
#include "wire/RequestSigner.h"

namespace Bus {

GameServerApi::GameServerApi(const GoogleSdkLocalConfig& config, INetworkClient& networkClient,
                             JwtSession& jwtSession)
    : config_(config), networkClient_(networkClient), jwtSession_(jwtSession) {}

NetworkRequest GameServerApi::BuildRequest(const std::string& path, const std::string& method,
                                           const std::string& body, bool requiresAuth) const {
    // Read once, because the header and the signature must carry the same value; two reads could
    // differ.
    std::string timestamp = std::to_string(Utility::GetCurTimeStamp());
    const std::string& appId = StrOrEmpty(config_.appId);
    NetworkRequest request;
    request.Headers.Set("X-App-Id", appId);
    request.Headers.Set("X-Timestamp", timestamp);
    request.Headers.Set("X-Sign",
                        RequestSigner::BuildSign(appId, timestamp, StrOrEmpty(config_.appSecret)));
    if (method == "POST") request.Headers.Set("Content-Type", "application/json");
    // With no token held the request still goes out, only without this header; nothing here
    // rejects it.
    if (requiresAuth && !jwtSession_.Token.empty())
        request.Headers.Set("Authorization", "Bearer " + jwtSession_.Token);

    // The operations' paths begin with a slash, so trailing ones are cut from a copy of the base:
    // "base//" and "/api/v1/redeem" join as "base/api/v1/redeem".
    std::string base = StrOrEmpty(config_.gameServerBaseUrl);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    request.Url = base + path;
    request.Method = method;
    request.Body = body;
    // Start replaces this with the budget's figure, so it stands only when BuildRequest is called
    // directly.
    request.TimeoutSeconds = config_.timeoutSeconds;
    return request;
}

void GameServerApi::ForgetTokenAfterUnauthorized(int64_t statusCode) {
    // Other failures, such as a 500 or status 0 for no answer, keep the token. ParseResponse asks
    // here both after a failed transport and after a nonzero envelope code.
    if (statusCode != 401) return;
    jwtSession_.Clear();
    // Saving after clearing keeps the stored copy in step; otherwise the rejected token could come
    // back on the next run.
    jwtSession_.Save();
}

void GameServerApi::LogFailure(const std::string& path, int64_t statusCode,
                               const std::string& message) {
    host::Log::Warning("GameServerApi: request failed. path=" + path +
                       " statusCode=" + std::to_string(statusCode) +
                       " error=" + (message.empty() ? "<empty>" : message));
}

// Takes the callback by reference, so after true the caller can still move it onward. After false
// the failure has already been reported, and the caller must simply return.
template <class TResponse>
bool GameServerApi::EnsureConfig(const ServiceCallback<TResponse>& callback) const {
    if (config_.HasGameServerConfig()) return true;
    if (callback) callback(ServiceResult<TResponse>::Fail(ConfigMissingMessage, 0, ""));
    return false;
}

// This coroutine outlives the stack frame of Start, so its parameters are taken by value; a
// reference to a local there would dangle once the task is suspended.
template <class TResponse>
host::Task GameServerApi::Exchange(std::string logPath, NetworkRequest request,
                                   ServiceCallback<TResponse> callback) {
    // Lives in the coroutine frame, so the transport's callback can fill it by reference during
    // the wait. If it is still empty afterwards, ParseResponse gets null and reports
    // NoResponseMessage.
    std::optional<NetworkResponse> response;
    double startedAt = budget_.Now();
    co_await networkClient_.Send(std::move(request),
                                 [&response](const NetworkResponse& r) { response = r; });
    // Charged before parsing and before the callback, so their time does not count as waiting for
    // the server.
    budget_.Spend(startedAt);
    auto result = ParseResponse<TResponse>(response ? &*response : nullptr);
    // Logging comes first because the next step moves the result away.
    if (!result.Success) LogFailure(logPath, result.StatusCode, StrOrEmpty(result.ErrorMessage));
    if (callback) callback(std::move(result));
}

template <class TResponse>
void GameServerApi::Start(host::Component* runner, const std::string& path,
                          const std::string& method, const std::string& body, bool requiresAuth,
                          size_t maxAnswerBytes, ServiceCallback<TResponse> callback) {
    if (!runner) {
        host::Log::Error("GameServerApi: no runner for the request. path=" + path);
        if (callback) callback(ServiceResult<TResponse>::Fail(NoResponseMessage, 0, ""));
        return;
    }
    // Asked before anything is built, so a spent budget sends nothing. With 10 seconds configured
    // and 3.7 left the request gets 3; with 0.9 left it is refused.
    std::optional<int> timeout = budget_.TimeoutFor(config_.timeoutSeconds);
    if (!timeout) {
        // Cuts the query off for the log: "/api/v1/gamedata/load?key=a" becomes
        // "/api/v1/gamedata/load". Without a question mark, find gives npos and substr keeps the
        // whole path.
        LogFailure(path.substr(0, path.find('?')), 0, BudgetSpentMessage);
        if (callback) callback(ServiceResult<TResponse>::Fail(BudgetSpentMessage, 0, ""));
        return;
    }
    NetworkRequest request = BuildRequest(path, method, body, requiresAuth);
    request.TimeoutSeconds = *timeout;
    request.MaxAnswerBytes = maxAnswerBytes;
    runner->StartTask(Exchange<TResponse>(path.substr(0, path.find('?')), std::move(request),
                                          std::move(callback)));
}

// The record is written to JSON before this returns, so the caller's request need not outlive the
// call.
template <class TResponse, class TRequest>
void GameServerApi::Post(host::Component* runner, const std::string& path, const TRequest& request,
                         bool requiresAuth, ServiceCallback<TResponse> callback) {
    if (!EnsureConfig(callback)) return;
    Start<TResponse>(runner, path, "POST", WriteJson(request), requiresAuth,
                     NetworkRequest::DefaultMaxAnswerBytes, std::move(callback));
}

template <class TResponse>
void GameServerApi::Get(host::Component* runner, const std::string& path, bool requiresAuth,
                        size_t maxAnswerBytes, ServiceCallback<TResponse> callback) {
    if (!EnsureConfig(callback)) return;
    Start<TResponse>(runner, path, "GET", "", requiresAuth, maxAnswerBytes, std::move(callback));
}

void GameServerApi::AuthenticateWithGoogle(host::Component* runner,
                                           const GoogleAuthRequest& request,
                                           ServiceCallback<AuthResponseData> callback) {
    Post(runner, "/api/v1/auth/google", request, false, std::move(callback));
}

void GameServerApi::CreateRechargeOrder(host::Component* runner,
                                        const RechargeCreateRequest& request,
                                        ServiceCallback<RechargeCreateResponseData> callback) {
    Post(runner, "/api/v1/recharge/create", request, true, std::move(callback));
}

void GameServerApi::SubmitRechargePurchase(host::Component* runner,
                                           const RechargeSubmitRequest& request,
                                           ServiceCallback<RechargeSubmitResponseData> callback) {
    Post(runner, "/api/v1/recharge/submit", request, true, std::move(callback));
}

void GameServerApi::RecoverRechargeOrder(host::Component* runner,
                                         const RechargeRecoverRequest& request,
                                         ServiceCallback<RechargeRecoverResponseData> callback) {
    Post(runner, "/api/v1/recharge/recover", request, true, std::move(callback));
}

// Escaping keeps an order number from altering the query: "A&1" travels as "A%261".
void GameServerApi::QueryRechargeOrder(host::Component* runner, const std::string& orderNo,
                                       ServiceCallback<RechargeQueryResponseData> callback) {
    Get(runner, "/api/v1/recharge/query?order_no=" + EscapeDataString(orderNo), true,
        NetworkRequest::DefaultMaxAnswerBytes, std::move(callback));
}

void GameServerApi::SaveCloudData(host::Component* runner, const CloudSaveRequest& request,
                                  ServiceCallback<AnyJson> callback) {
    Post(runner, "/api/v1/gamedata/save", request, true, std::move(callback));
}

void GameServerApi::LoadCloudData(host::Component* runner, const std::string& key,
                                  ServiceCallback<CloudSaveLoadData> callback) {
    Get(runner, "/api/v1/gamedata/load?key=" + EscapeDataString(key), true, MaxSnapshotAnswerBytes,
        std::move(callback));
}

void GameServerApi::Redeem(host::Component* runner, const RedeemRequest& request,
                           ServiceCallback<RedeemResponseData> callback) {
    Post(runner, "/api/v1/redeem", request, true, std::move(callback));
}

void GameServerApi::SendLevelEvents(host::Component* runner, const LevelEventsRequest& request,
                                    ServiceCallback<LevelEventsResponseData> callback) {
    Post(runner, "/api/v1/events", request, true, std::move(callback));
}

void GameServerApi::GetLoginLegalBundle(host::Component* runner, const std::string& locale,
                                        ServiceCallback<LoginLegalBundleResponseData> callback) {
    std::string path = "/api/v1/legal/login-bundle";
    // An empty locale is left out of the query, not sent as a blank value.
    if (!locale.empty()) path += "?locale=" + EscapeDataString(locale);
    Get<LoginLegalBundleResponseData>(
        runner, path, false, MaxLegalAnswerBytes,
        [callback = std::move(callback)](ServiceResult<LoginLegalBundleResponseData> result) {
            // Failed results pass through unchanged. Data can be absent even on success, so the
            // normalizer takes the optional itself.
            if (result.Success) Bus::NormalizeLoginLegalBundle(result.Data);
            if (callback) callback(std::move(result));
        });
}

} // namespace Bus
