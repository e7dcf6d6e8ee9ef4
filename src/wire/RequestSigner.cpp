/*
 * Joins the three parts with no separator before hashing, so both sides need the same order and
 * the identical timestamp text.
 */
#include "RequestSigner.h"

#include "Crypto.h"

namespace Bus {

std::string RequestSigner::BuildSign(std::string_view appId, std::string_view timestamp,
                                     std::string_view appSecret) {
    std::string material;
    material.reserve(appId.size() + timestamp.size() + appSecret.size());
    material.append(appId).append(timestamp).append(appSecret);
    return Crypto::Md5Hex(material);
}

} // namespace Bus
