/*
 * Builds a gift code record from the text an operator typed. NewGiftCode normalizes the code, then
 * checks code, reward, use limit and expiry in that order and stops at the first refusal. Nothing
 * is stored here; the caller gets the finished record or nullopt.
 */
#include "server/domain/GiftCodes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

#include "server/domain/IsoTime.h"
#include "wire/GiftCodeReward.h"

namespace tangle::server {

std::string NormalizeGiftCode(const std::string& code) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(code.begin(), code.end(), blank);
    // The reverse search stops at the last non-blank, and base() gives the position just after it.
    // In a text of blanks only, `begin` is the end and `end` the beginning, so the test below
    // yields an empty string. " ab1 " becomes "AB1".
    auto end = std::find_if_not(code.rbegin(), code.rend(), blank).base();
    std::string out = begin < end ? std::string(begin, end) : std::string();
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string GiftCodeProblem(const std::string& code) {
    if (code.size() > MaxGiftCodeLength)
        return "longer than " + std::to_string(MaxGiftCodeLength) + " bytes";
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and count
    // as control characters.
    for (unsigned char c : code)
        if (c < 0x20 || c == 0x7F) return "holds a control character";
    return "";
}

std::optional<CodeRecord> NewGiftCode(const GiftCodeRequest& request, int64_t now,
                                      GiftCodeRefusal* refusal) {
    // Callers that need no reason may pass a null refusal.
    auto refuse = [&](GiftCodeRefusal::Field field, std::string message) {
        if (refusal) *refusal = GiftCodeRefusal{field, std::move(message)};
        return std::optional<CodeRecord>();
    };
    CodeRecord code;
    code.code = NormalizeGiftCode(request.code);
    code.createdAt = now;
    if (code.code.empty()) return refuse(GiftCodeRefusal::Code, "must not be empty");
    if (std::string problem = GiftCodeProblem(code.code); !problem.empty()) {
        return refuse(GiftCodeRefusal::Code, "is " + problem);
    }
    // With exceptions off, malformed JSON comes back as a discarded value, so it is refused here
    // before the second parse below.
    auto reward = nlohmann::json::parse(request.reward, nullptr, false);
    if (reward.is_discarded() || !(reward.is_object() || reward.is_array())) {
        return refuse(GiftCodeRefusal::Reward, "must be a JSON object or array");
    }
    // The game reads a code's payload by the gift-code screen's rules: a code it would grant
    // nothing for would only be used up.
    if (std::string problem = Bus::GiftCodeRewardProblem(Bus::Json::parse(request.reward));
        !problem.empty()) {
        return refuse(GiftCodeRefusal::Reward, problem);
    }
    // The parsed value is written out again, so the record holds compact JSON whatever spacing was
    // typed.
    code.rewardJson = reward.dump();
    if (!request.maxUses.empty()) {
        const std::string& text = request.maxUses;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code.maxUses);
        // The whole text must be the number: "10x" stops at the x and is refused, as are "0" and
        // "-5". An empty text skips this block and keeps the record's default.
        if (ec != std::errc() || end != text.data() + text.size() || code.maxUses <= 0) {
            return refuse(GiftCodeRefusal::MaxUses, "must be a positive whole number");
        }
    }
    if (!request.expires.empty() && !ParseIsoTime(request.expires, code.expiresAt)) {
        return refuse(GiftCodeRefusal::Expires,
                      "must look like 2027-01-31 or 2027-01-31T12:00:00Z");
    }
    return code;
}

} // namespace tangle::server
