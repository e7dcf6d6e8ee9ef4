// Everything the client reads from the game server, on any bytes: each endpoint's answer
// through the client's own answer table (envelope, data record, the legal bundle's
// normalisation), the signed tokens the client and server pass around, and the client's local
// configuration text. The first byte picks what the rest is read as.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "bus/server/GameServerApi.h"
#include "wire/DevIdentityToken.h"
#include "wire/PurchaseToken.h"

namespace {

class NoNetwork final : public Bus::INetworkClient {
  public:
    host::Task Send(Bus::NetworkRequest, Bus::NetworkCallback) override { return {}; }
};

template <class T> Bus::ServiceResult<T> Answer(Bus::GameServerApi& api, const std::string& body) {
    Bus::NetworkResponse response;
    response.Success = true;
    response.StatusCode = 200;
    response.Body = body;
    return api.ParseResponse<T>(&response);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Bus::GoogleSdkLocalConfig config;
    static NoNetwork network;
    static Bus::JwtSession session;
    static Bus::GameServerApi api(config, network, session);
    std::string body = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 12) {
    case 0:
        Answer<Bus::AuthResponseData>(api, body);
        break;
    case 1:
        Answer<Bus::RechargeCreateResponseData>(api, body);
        break;
    case 2:
        Answer<Bus::RechargeSubmitResponseData>(api, body);
        break;
    case 3:
        Answer<Bus::RechargeRecoverResponseData>(api, body);
        break;
    case 4:
        Answer<Bus::RechargeQueryResponseData>(api, body);
        break;
    case 5:
        Answer<Bus::AnyJson>(api, body); // the cloud save's answer
        break;
    case 6:
        Answer<Bus::CloudSaveLoadData>(api, body);
        break;
    case 7:
        Answer<Bus::RedeemResponseData>(api, body);
        break;
    case 8: {
        auto bundle = Answer<Bus::LoginLegalBundleResponseData>(api, body);
        Bus::NormalizeLoginLegalBundle(bundle.Data);
        break;
    }
    case 9:
        Bus::PurchaseToken::Verify(body, "fuzz-store-key", nullptr);
        break;
    case 10:
        Bus::DevIdentityToken::Verify(body, "fuzz-identity-key", "fuzz.apps.example", 1767225600,
                                      nullptr);
        break;
    default:
        Bus::GoogleSdkLocalConfig::Parse(body);
        break;
    }
    return 0;
}
