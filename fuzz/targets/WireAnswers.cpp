// Everything the client reads from the game server, on any bytes: each endpoint's answer
// through the client's own answer table (envelope, data record, the legal bundle's
// normalisation), the signed tokens the client and server pass around, and the client's local
// configuration text, and an answer body arriving in pieces against its size limit. The first
// byte picks what the rest is read as.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "bus/network/AnswerBody.h"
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

// The rest split into pieces at each 0xff byte, taken against a limit set by its first byte:
// the body never holds more than the limit, and it is refused exactly when the pieces add up to
// more.
void AnswerInPieces(const uint8_t* data, size_t size) {
    if (size == 0) return;
    Bus::AnswerBody body(data[0] * 7u);
    size_t total = 0, start = 1;
    for (size_t i = 1; i <= size; ++i) {
        if (i < size && data[i] != 0xff) continue;
        total += i - start;
        body.Append(reinterpret_cast<const char*>(data + start), i - start);
        start = i + 1;
    }
    if (body.Bytes().size() > body.Limit() || body.TooLarge() != (total > body.Limit()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Bus::GoogleSdkLocalConfig config;
    static NoNetwork network;
    static Bus::JwtSession session;
    static Bus::GameServerApi api(config, network, session);
    std::string body = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 13) {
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
    case 11:
        AnswerInPieces(data + 1, size - 1);
        break;
    default:
        Bus::GoogleSdkLocalConfig::Parse(body);
        break;
    }
    return 0;
}
