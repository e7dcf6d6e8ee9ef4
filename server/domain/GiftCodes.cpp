/*
 * Brings a typed code into its normalized form and names what rules it out; normalizing comes
 * first, because blanks at the ends would otherwise count towards the length.
 */
#include "server/domain/GiftCodes.h"

#include <algorithm>
#include <cctype>

namespace tangle::server {

std::string NormalizeGiftCode(const std::string& code) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(code.begin(), code.end(), blank);
    // base() turns the backward search into the position just after the last non-blank. For a text
    // of blanks only, begin is then behind end, and the result is empty.
    auto end = std::find_if_not(code.rbegin(), code.rend(), blank).base();
    std::string out = begin < end ? std::string(begin, end) : std::string();
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string GiftCodeProblem(const std::string& code) {
    if (code.size() > MaxGiftCodeLength)
        return "longer than " + std::to_string(MaxGiftCodeLength) + " bytes";
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
    // character.
    for (unsigned char c : code)
        if (c < 0x20 || c == 0x7F) return "holds a control character";
    return "";
}

} // namespace tangle::server
