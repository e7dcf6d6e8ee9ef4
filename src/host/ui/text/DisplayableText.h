// DisplayableText: text as the font can draw it. Text from outside (a server's documents, a
// player's name, a message) may carry characters that have no glyph of their own and would be
// drawn as a box: tabs become spaces; carriage returns and the line and paragraph separators
// become line breaks; other controls and the invisible format characters (zero-width spaces
// and joiners, soft hyphens, direction marks, byte-order marks) go; a byte that starts no valid
// UTF-8 sequence becomes U+FFFD, once.
#pragma once

#include <string>
#include <string_view>

namespace host::ui {

std::string DisplayableText(std::string_view utf8);

// Each code point of valid UTF-8 text, in order (for callers that check glyphs).
std::u32string CodePoints(std::string_view utf8);

} // namespace host::ui
