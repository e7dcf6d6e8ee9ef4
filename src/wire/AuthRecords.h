// Wire records of the Google authentication endpoint: the ID token goes in, the server's
// bearer token comes back.
#pragma once

#include "Record.h"

namespace Bus {

struct GoogleAuthRequest {
    NullableString id_token;
    NullableString nonce;
    NullableString display_name;
    bool accepted_terms = false;
    TANGLE_RECORD(GoogleAuthRequest, id_token, nonce, display_name, accepted_terms)
};

struct AuthResponseData {
    NullableString token;
    NullableString user_id;
    NullableString display_name;
    int64_t expires_at = 0; // Unix seconds; used when > 0
    int32_t expires_in = 0; // seconds from now; used otherwise
    bool is_new_user = false;
    TANGLE_RECORD(AuthResponseData, token, user_id, display_name, expires_at, expires_in,
                  is_new_user)
};

} // namespace Bus
