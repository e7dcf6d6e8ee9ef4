// Compression of the files the server hands to browsers: gzip, the one encoding every browser
// takes, and the reading of a request's Accept-Encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tangle::server {

// The bytes as one gzip member; nullopt when the compressor fails (it runs out of memory).
std::optional<std::string> GzipCompress(std::string_view bytes);

// Whether an Accept-Encoding value takes gzip: named (or "*") without "q=0".
bool AcceptsGzip(std::string_view acceptEncoding);

} // namespace tangle::server
