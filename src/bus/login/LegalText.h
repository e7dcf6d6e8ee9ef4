// LegalText: the cleaning rules for legal documents from the game server, which are untrusted.
// Server text never becomes markup: every "<" and ">" it carries is escaped, and the only tags
// in the result are the ones these rules write themselves (<b>, <i>, <color=#…>), always
// closed. Raw text may be HTML-like: its structural tags become line breaks and every other
// tag is dropped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wire/LegalRecords.h"

namespace Bus::LegalText {

// Upper-case RRGGBB of the link colour runs with a link are drawn in.
inline constexpr const char* LinkColorHex = "1A73E8";

// HTML character references decoded (named and numeric); no-break spaces become spaces.
std::string NormalizeInlineText(const NullableString& text);
// Raw HTML-like text to plain lines: <br>, <li> and closing block tags become line breaks,
// other tags go, then character references are decoded (so "&lt;" stays text), indentation
// and runs of empty lines collapse; trimmed.
std::string NormalizeLegalText(const NullableString& text);
// "<" → "&lt;", ">" → "&gt;": server text can never act as a tag.
std::string EscapeRichText(const std::string& text);
// One line of plain text for titles and link labels: tags dropped, references decoded, line
// breaks and runs of white space made one space; trimmed.
std::string SanitizeDisplayText(const NullableString& text);

std::string BuildRichTextFromRuns(const std::vector<LoginLegalInlineRunData>& runs);
std::string BuildBlockText(const LoginLegalBlockData* block);
std::string BuildListItemText(const LoginLegalListItemData* item);

// Small text helpers of these rules: white space trimmed, all white space, ASCII lower case.
std::string Trim(const std::string& s);
bool IsBlank(const std::string& s);
std::string ToLowerAscii(std::string s);

// Decodes HTML character references ("&amp;", "&#39;", "&#x1F600;" …); unknown ones stay.
std::string DecodeCharacterReferences(const std::string& text);

} // namespace Bus::LegalText
