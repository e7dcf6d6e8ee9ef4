/*
 * Compresses a block of bytes into gzip form in one pass, and decides from an Accept-Encoding
 * value whether a client may be sent that form. The decision splits the value at commas, then each
 * coding at its semicolons, and hands the parameters to the weight check. The functions share no
 * state, so they can be called in any order.
 */
#include "server/web/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace tangle::server {

std::optional<std::string> GzipCompress(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits, plus 16: a gzip header and trailer rather than zlib's own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return std::nullopt;
    // The bound is the worst case for this stream's settings, so the single Z_FINISH call below
    // has room to end the stream and no loop is needed. It depends on the initialized stream,
    // hence its place after deflateInit2.
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    int result = deflate(&stream, Z_FINISH);
    size_t written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    // The buffer was sized for the worst case; this cuts it to the bytes really written.
    out.resize(written);
    return out;
}

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a coding's parameters ("q=0.5") leave it acceptable: only a weight of zero refuses.
bool WeightAllows(std::string_view parameters) {
    while (!parameters.empty()) {
        size_t semicolon = parameters.find(';');
        std::string_view parameter = Trim(parameters.substr(0, semicolon));
        parameters = semicolon == std::string_view::npos ? "" : parameters.substr(semicolon + 1);
        if (parameter.size() < 2 || std::tolower(static_cast<unsigned char>(parameter[0])) != 'q' ||
            parameter[1] != '=')
            continue;
        std::string_view weight = Trim(parameter.substr(2));
        // A weight made only of zeros and dots refuses: "0" and "0.000" give false, while "0.5"
        // gives true because of its 5. An empty weight, as in "q=", refuses too.
        return !weight.empty() && weight.find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
}

} // namespace

bool AcceptsGzip(std::string_view acceptEncoding) {
    bool viaStar = false;
    while (!acceptEncoding.empty()) {
        size_t comma = acceptEncoding.find(',');
        std::string_view coding = acceptEncoding.substr(0, comma);
        acceptEncoding = comma == std::string_view::npos ? "" : acceptEncoding.substr(comma + 1);
        size_t semicolon = coding.find(';');
        std::string_view name = Trim(coding.substr(0, semicolon));
        std::string_view parameters =
            semicolon == std::string_view::npos ? "" : coding.substr(semicolon + 1);
        // A coding named for itself decides, whatever "*" says.
        if (SameIgnoringCase(name, "gzip") || SameIgnoringCase(name, "x-gzip"))
            return WeightAllows(parameters);
        // Only remembered, since gzip may still be named later: "*, gzip;q=0" ends in false.
        if (name == "*") viaStar = WeightAllows(parameters);
    }
    return viaStar;
}

} // namespace tangle::server
