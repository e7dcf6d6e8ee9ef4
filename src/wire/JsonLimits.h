// How far JSON from outside may go before it is parsed, and how much of a parsed value a
// message may quote. Every walk of a parsed value (copying, comparing, writing it back) recurses
// once per level, so text nested tens of thousands of levels deep would end the process on the
// stack; it is refused from the text, before a parser builds anything.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Bus {

// Arrays and objects inside each other. Far above what any record, answer, document or snapshot
// needs (a handful of levels), far below what the stack can take.
constexpr int MaxJsonDepth = 64;

// True when no array or object in `text` lies deeper than `limit` levels (the outermost is level
// 1). Otherwise false and *at is the offset of the bracket that went too deep. Looks only at
// brackets outside strings: whether the text is JSON at all is the parser's question.
bool NestsWithin(std::string_view text, int limit, size_t* at = nullptr);

// The start of a value's compact JSON text, at most `maxChars` characters and "..." when there is
// more, built without writing the rest of the value (which may be large or deep).
std::string JsonPreview(const nlohmann::ordered_json& value, size_t maxChars = 40);

} // namespace Bus
