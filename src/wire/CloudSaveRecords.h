// Wire records of the cloud save endpoints: one snapshot text under one key.
#pragma once

#include "Record.h"

namespace Bus {

struct CloudSaveRequest {
    NullableString key;
    NullableString value;
    TANGLE_RECORD(CloudSaveRequest, key, value)
};

struct CloudSaveLoadData {
    NullableString value; // absent or empty when nothing is stored
    NullableString updated_at;
    TANGLE_RECORD(CloudSaveLoadData, value, updated_at)
};

} // namespace Bus
