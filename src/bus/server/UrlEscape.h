// Percent-encoding for a URI data component: every byte outside the unreserved set
// (letters, digits, "-", ".", "_", "~") becomes %XX of its UTF-8 byte.
#pragma once

#include <string>
#include <string_view>

namespace Bus {

std::string EscapeDataString(std::string_view text);

} // namespace Bus
