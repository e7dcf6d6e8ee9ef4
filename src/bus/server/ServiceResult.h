// The outcome of one game server call, built only through Ok and Fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wire/Record.h"

namespace Bus {

template <class T> struct ServiceResult {
    bool Success = false;
    int64_t StatusCode = 0;      // 0 when no answer arrived or nothing was sent
    NullableString ErrorMessage; // absent on success
    std::string RawBody;         // the body as received; "" when nothing was sent
    std::optional<T> Data;       // the envelope's data on success (may be absent)

    static ServiceResult Ok(std::optional<T> data, int64_t statusCode, std::string rawBody) {
        ServiceResult r;
        r.Success = true;
        r.Data = std::move(data);
        r.StatusCode = statusCode;
        r.RawBody = std::move(rawBody);
        return r;
    }

    static ServiceResult Fail(std::string errorMessage, int64_t statusCode, std::string rawBody) {
        ServiceResult r;
        r.ErrorMessage = std::move(errorMessage);
        r.StatusCode = statusCode;
        r.RawBody = std::move(rawBody);
        return r;
    }

  private:
    ServiceResult() = default;
};

} // namespace Bus
