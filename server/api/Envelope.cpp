#include "server/api/Envelope.h"

#include <wire/ApiEnvelope.h>

namespace tangle::server {

namespace {

// Written through the wire record the client reads, so both sides share one envelope.
HttpResponse Answer(int httpStatus, const Bus::ApiEnvelope<Bus::AnyJson>& envelope) {
    // Replace invalid UTF-8 (echoed input) rather than fail to answer.
    return HttpResponse{httpStatus, Bus::ToJsonValue(envelope).dump(
                                        -1, ' ', false, Json::error_handler_t::replace)};
}

} // namespace

HttpResponse OkEnvelope(const Json& data) {
    Bus::ApiEnvelope<Bus::AnyJson> envelope;
    envelope.data = Bus::AnyJson{data};
    return Answer(200, envelope);
}

HttpResponse ErrorEnvelope(const ApiError& error) {
    Bus::ApiEnvelope<Bus::AnyJson> envelope;
    envelope.code = static_cast<int32_t>(error.code);
    envelope.message = error.what();
    return Answer(error.httpStatus, envelope);
}

} // namespace tangle::server
