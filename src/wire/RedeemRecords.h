// Wire records of gift code redemption; the reward stays raw JSON for the gift code service.
#pragma once

#include "Record.h"

namespace Bus {

struct RedeemRequest {
    NullableString code;
    TANGLE_RECORD(RedeemRequest, code)
};

struct RedeemResponseData {
    AnyJson reward;
    TANGLE_RECORD(RedeemResponseData, reward)
};

} // namespace Bus
