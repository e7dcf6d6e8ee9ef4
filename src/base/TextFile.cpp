/*
 * Reads a file in chunks and stops once the text passes the limit, so memory use is bound by the
 * limit and not by the file's length.
 */
#include "base/TextFile.h"

#include <fstream>

namespace base {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string* fault) {
    auto fail = [fault](std::string why) -> std::optional<std::string> {
        if (fault) *fault = std::move(why);
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::string text;
    char chunk[64 * 1024];
    // The last chunk is often short, which sets the stream's fail state, so gcount decides whether
    // its bytes are kept.
    while (text.size() <= maxBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return fail("cannot be read");
    if (text.size() <= maxBytes) return text;
    // The size serves the message alone, as the limit was already enforced by reading; a pipe may
    // report none.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const std::string limit = std::to_string(maxBytes);
    if (!ec && size > maxBytes)
        return fail("the text is " + std::to_string(size) + " bytes, more than the limit of " +
                    limit);
    return fail("the text goes on past the limit of " + limit + " bytes");
}

} // namespace base
