// Base64 (RFC 4648): the printable form of binary data, in its two alphabets. The standard
// form ("+", "/", "=" padding) seals stored secrets; the URL-safe form ("-", "_", no padding)
// carries token segments in URLs and headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

std::string Base64Encode(std::string_view bytes);
// nullopt for text that is not canonical padded standard base64.
std::optional<std::string> Base64Decode(std::string_view text);

std::string Base64UrlEncode(std::string_view bytes);
// nullopt for text that is not canonical unpadded URL-safe base64 (padding is refused).
std::optional<std::string> Base64UrlDecode(std::string_view text);

} // namespace base
