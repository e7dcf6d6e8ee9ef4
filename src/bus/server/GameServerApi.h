// The client of the game server's HTTP API: each operation becomes one signed request run
// through the transport as a frame task on the caller's runner, and its answer envelope
// becomes one ServiceResult for the callback. The callback runs exactly once while the runner
// lives (at once when the configuration is missing); a runner destroyed mid-request ends the
// task silently. A 401 answer clears and saves the shared token. The API object, like the
// configuration, transport and token it shares, lives for the whole run: requests in flight
// refer to it.
#pragma once

#include <functional>
#include <string>

#include "bus/config/GoogleSdkLocalConfig.h"
#include "bus/config/JwtSession.h"
#include "bus/network/INetworkClient.h"
#include "bus/server/RequestBudget.h"
#include "bus/server/ServiceResult.h"
#include "host/objects/Component.h"
#include "wire/ApiEnvelope.h"
#include "wire/AuthRecords.h"
#include "wire/CloudSaveRecords.h"
#include "wire/LegalBundleNormalizer.h"
#include "wire/LegalRecords.h"
#include "wire/LevelEventRecords.h"
#include "wire/RechargeRecords.h"
#include "wire/RedeemRecords.h"

namespace Bus {

template <class T> using ServiceCallback = std::function<void(ServiceResult<T>)>;

class GameServerApi {
  public:
    static constexpr const char* ConfigMissingMessage = "Game server config is missing.";
    static constexpr const char* NoResponseMessage = "Network layer returned no response.";
    static constexpr const char* RequestFailedMessage = "Network request failed.";
    static constexpr const char* EmptyPayloadMessage = "Response payload is empty.";
    static constexpr const char* BusinessErrorMessage = "Server returned a business error.";
    static constexpr const char* ParseFailedPrefix = "Response parse failed: ";
    static constexpr const char* BudgetSpentMessage =
        "Request not sent: the time for waiting on the server is spent.";
    // The largest answers taken: a snapshot (the server stores at most a 256 KiB request, so
    // twice that leaves room for escaping) and the legal bundle; every other answer takes the
    // transport's default.
    static constexpr size_t MaxSnapshotAnswerBytes = 512 * 1024;
    static constexpr size_t MaxLegalAnswerBytes = 1024 * 1024;

    // All three are shared and must outlive the API object.
    GameServerApi(const GoogleSdkLocalConfig& config, INetworkClient& networkClient,
                  JwtSession& jwtSession);

    void AuthenticateWithGoogle(host::Component* runner, const GoogleAuthRequest& request,
                                ServiceCallback<AuthResponseData> callback);
    void CreateRechargeOrder(host::Component* runner, const RechargeCreateRequest& request,
                             ServiceCallback<RechargeCreateResponseData> callback);
    void SubmitRechargePurchase(host::Component* runner, const RechargeSubmitRequest& request,
                                ServiceCallback<RechargeSubmitResponseData> callback);
    void RecoverRechargeOrder(host::Component* runner, const RechargeRecoverRequest& request,
                              ServiceCallback<RechargeRecoverResponseData> callback);
    void QueryRechargeOrder(host::Component* runner, const std::string& orderNo,
                            ServiceCallback<RechargeQueryResponseData> callback);
    void SaveCloudData(host::Component* runner, const CloudSaveRequest& request,
                       ServiceCallback<AnyJson> callback);
    void LoadCloudData(host::Component* runner, const std::string& key,
                       ServiceCallback<CloudSaveLoadData> callback);
    void Redeem(host::Component* runner, const RedeemRequest& request,
                ServiceCallback<RedeemResponseData> callback);
    void SendLevelEvents(host::Component* runner, const LevelEventsRequest& request,
                         ServiceCallback<LevelEventsResponseData> callback);
    // The bundle comes back normalized (LegalBundleNormalizer.h).
    void GetLoginLegalBundle(host::Component* runner, const std::string& locale,
                             ServiceCallback<LoginLegalBundleResponseData> callback);

    // While open, requests share its time (RequestBudget.h); a refused request fails with
    // status 0, as when nothing answers.
    RequestBudget& Budget() { return budget_; }

    // The signed request for a path; public so the wire contract can be checked directly.
    NetworkRequest BuildRequest(const std::string& path, const std::string& method,
                                const std::string& body, bool requiresAuth) const;

    // The answer table: transport failure, empty payload, envelope code, parse failure.
    template <class T> ServiceResult<T> ParseResponse(const NetworkResponse* response);

    static void NormalizeLoginLegalBundle(std::optional<LoginLegalBundleResponseData>& bundle) {
        Bus::NormalizeLoginLegalBundle(bundle);
    }
    static std::string BuildPolicySetId(const std::optional<LegalDocumentList>& documents) {
        return Bus::BuildPolicySetId(documents);
    }
    static std::string BuildMd5Hex(const NullableString& text) { return Bus::BuildMd5Hex(text); }

  private:
    template <class TResponse, class TRequest>
    void Post(host::Component* runner, const std::string& path, const TRequest& request,
              bool requiresAuth, ServiceCallback<TResponse> callback);
    template <class TResponse>
    void Get(host::Component* runner, const std::string& path, bool requiresAuth,
             size_t maxAnswerBytes, ServiceCallback<TResponse> callback);
    template <class TResponse>
    void Start(host::Component* runner, const std::string& path, const std::string& method,
               const std::string& body, bool requiresAuth, size_t maxAnswerBytes,
               ServiceCallback<TResponse> callback);
    template <class TResponse>
    // logPath: the path without its query, which may carry a player's key.
    host::Task Exchange(std::string logPath, NetworkRequest request,
                        ServiceCallback<TResponse> callback);
    // When the configuration is missing, calls back with the failure and returns false.
    template <class TResponse> bool EnsureConfig(const ServiceCallback<TResponse>& callback) const;
    void ForgetTokenAfterUnauthorized(int64_t statusCode);
    static void LogFailure(const std::string& path, int64_t statusCode, const std::string& message);

    const GoogleSdkLocalConfig& config_;
    INetworkClient& networkClient_;
    JwtSession& jwtSession_;
    RequestBudget budget_;
};

template <class T> ServiceResult<T> GameServerApi::ParseResponse(const NetworkResponse* response) {
    using Result = ServiceResult<T>;
    if (!response) return Result::Fail(NoResponseMessage, 0, "");
    if (!response->Success) {
        ForgetTokenAfterUnauthorized(response->StatusCode);
        return Result::Fail(response->ErrorMessage.empty() ? RequestFailedMessage
                                                           : response->ErrorMessage,
                            response->StatusCode, response->Body);
    }
    auto envelope = ReadJson<ApiEnvelope<T>>(response->Body);
    if (envelope.Failed())
        return Result::Fail(ParseFailedPrefix + envelope.error, response->StatusCode,
                            response->Body);
    if (!envelope.value)
        return Result::Fail(EmptyPayloadMessage, response->StatusCode, response->Body);
    if (envelope.value->code == 0)
        return Result::Ok(std::move(envelope.value->data), response->StatusCode, response->Body);
    ForgetTokenAfterUnauthorized(response->StatusCode);
    return Result::Fail(IsNullOrEmpty(envelope.value->message) ? BusinessErrorMessage
                                                               : *envelope.value->message,
                        response->StatusCode, response->Body);
}

} // namespace Bus
