#include "server/api/Envelope.h"

namespace tangle::server {

HttpResponse OkEnvelope(const Json& data) {
    Json envelope = {{"code", 0}, {"message", nullptr}, {"data", data}};
    return HttpResponse{200, envelope.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

HttpResponse ErrorEnvelope(const ApiError& error) {
    Json envelope = {
        {"code", static_cast<int>(error.code)}, {"message", error.what()}, {"data", nullptr}};
    // Replace invalid UTF-8 (echoed input) rather than fail to answer.
    return HttpResponse{error.httpStatus,
                        envelope.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

} // namespace tangle::server
