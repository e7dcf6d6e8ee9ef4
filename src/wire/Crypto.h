// Small cryptographic helpers shared by the client and the server: digests as lower-case hex
// (MD5 signs requests and fingerprints legal documents; SHA-256 for everything that must
// resist forgery), HMAC-SHA256, secure random bytes and texts, and a comparison whose time
// does not depend on where inputs differ. Base64 lives in base/Base64.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Bus::Crypto {

std::string Md5Hex(std::string_view data);
std::string Sha256(std::string_view data); // 32 raw bytes
std::string Sha256Hex(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data); // 32 raw bytes
std::string HmacSha256Hex(std::string_view key, std::string_view data);
std::string ToHex(std::string_view bytes);

// From the operating system's secure random source; aborts the process if it fails, as no
// caller could go on safely without it.
std::string RandomBytes(size_t count);
std::string RandomHex(size_t byteCount);     // 2 × byteCount hex digits
std::string RandomUrlSafe(size_t byteCount); // base64url of byteCount random bytes

bool ConstantTimeEquals(std::string_view a, std::string_view b);

} // namespace Bus::Crypto
