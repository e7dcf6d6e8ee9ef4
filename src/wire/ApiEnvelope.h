// The envelope every game server answer carries: {"code":0,"message":…,"data":…}. A body
// without "code" reads as 0 (success); "data" may be absent or null.
#pragma once

#include "Record.h"

namespace Bus {

template <class T> struct ApiEnvelope {
    int32_t code = 0;
    NullableString message;
    std::optional<T> data;
    TANGLE_RECORD(ApiEnvelope, code, message, data)
};

} // namespace Bus
