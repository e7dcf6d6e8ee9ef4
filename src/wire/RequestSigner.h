// The signature of a game server request: MD5 of appId + timestamp + appSecret as 32
// lower-case hex digits. Only the signature travels; the secret never leaves the device.
#pragma once

#include <string>
#include <string_view>

namespace Bus {

class RequestSigner {
  public:
    static std::string BuildSign(std::string_view appId, std::string_view timestamp,
                                 std::string_view appSecret);
};

} // namespace Bus
