// Reading a whole text file whose length the file itself cannot be trusted to keep modest.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace base {

// The file's text, read no further than maxBytes + 1 bytes (so a huge file, a device or a pipe
// that never ends costs no more). nullopt when it cannot be read or is longer than maxBytes,
// with the reason in *fault, e.g. "the text is 2000000 bytes, more than the limit of 1048576"
// (the caller names the file).
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string* fault);

} // namespace base
