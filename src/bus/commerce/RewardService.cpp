/*
 * Reads a JSON reward into a RewardGrantData and hands it to the game's adapter. Each
 * TryBuildRewardData call makes its own PayloadReader, which fills a grant while noting the first
 * reason to refuse the payload. The limits are checked once reading has finished, on what the
 * grant then holds. ApplyReward chains building and applying, so the adapter is not called until
 * the whole payload has passed.
 */
#include "bus/commerce/RewardService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "host/Log.h"

namespace Bus {

namespace {

// A JSON value read as a whole number: an integer as itself, anything else by its plain text
// (a string's content, a number's digits) when that is a 32-bit decimal integer with optional
// sign and surrounding white space. Null, booleans, objects and arrays are no number.
std::optional<int64_t> ReadWholeNumber(const Json* value) {
    if (!value || value->is_null() || value->is_boolean() || value->is_object() ||
        value->is_array())
        return std::nullopt;
    if (value->is_number_integer()) {
        // An unsigned value is capped before the cast: 18446744073709551615 would otherwise turn
        // into -1 and count as a negative amount, while the capped value just fails the range
        // check below.
        int64_t v = value->is_number_unsigned()
                        ? int64_t(std::min<uint64_t>(value->get<uint64_t>(), INT64_MAX))
                        : value->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return v;
    }
    // A number with a fraction arrives here as digits such as "2.5" and is rejected because
    // parsing stops at the point; 3.0 fails the same way.
    std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    // std::from_chars takes a minus sign but no plus sign, so a leading plus has to go first.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    int32_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The end check rejects trailing text such as "12abc"; ec covers values out of range such as
    // "3000000000".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return parsed;
}

// Reads one payload, remembering whether it named an amount that makes it untrustworthy.
struct PayloadReader {
    std::string refusal;

    // Zero and unreadable values are passed over quietly, while -5 also leaves a refusal that
    // TryBuildRewardData acts on after reading.
    std::optional<int32_t> Amount(const Json* value) {
        auto number = ReadWholeNumber(value);
        if (!number) return std::nullopt;
        if (*number < 0 && refusal.empty()) refusal = "negative amount " + std::to_string(*number);
        if (*number <= 0) return std::nullopt;
        return int32_t(*number);
    }

    // Keys are tried in the given order, and an unusable value moves on to the next. {"coins": -5,
    // "coin": 100} returns 100 here, yet the refusal left by -5 still voids the payload.
    std::optional<int32_t> FirstPositive(const Json& object,
                                         std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            auto it = object.find(key);
            if (it == object.end()) continue;
            if (auto amount = Amount(&*it)) return amount;
        }
        return std::nullopt;
    }

    // Expects a key that MapItemKey has already translated; the empty key it gives for unknown
    // names is dropped here.
    void Add(RewardGrantData& grant, const std::string& itemKey, int32_t amount) {
        if (itemKey == RewardGrantData::CoinKey)
            grant.AddCoins(amount);
        else if (!itemKey.empty())
            grant.AddItem(itemKey, amount);
    }

    RewardGrantData ReadObject(const Json& payload) {
        RewardGrantData grant;
        if (auto coins = FirstPositive(payload, {"coins", "coin"})) grant.AddCoins(*coins);
        // The two coin spellings are alternatives, but each spelling present in this table is
        // added: {"shuffle": 1, "ItemShuffleCount": 2} makes two AddItem calls. These keys must
        // match exactly, case included.
        static const std::pair<const char*, const char*> named[] = {
            {"shuffle", RewardGrantData::ShuffleItem},
            {"force_collect", RewardGrantData::ForceCollectItem},
            {"item_shuffle_count", RewardGrantData::ShuffleItem},
            {"item_force_collect_count", RewardGrantData::ForceCollectItem},
            {"ItemShuffleCount", RewardGrantData::ShuffleItem},
            {"ItemForceCollectCount", RewardGrantData::ForceCollectItem},
        };
        for (const auto& [key, item] : named) {
            auto it = payload.find(key);
            if (it == payload.end()) continue;
            if (auto amount = Amount(&*it)) grant.AddItem(item, *amount);
        }
        // Names inside "items" go through MapItemKey, so "Shuffle" is understood here though not
        // at the top level.
        auto items = payload.find("items");
        if (items != payload.end() && items->is_object())
            for (auto member = items->begin(); member != items->end(); ++member)
                if (auto amount = Amount(&member.value()))
                    Add(grant, RewardService::MapItemKey(member.key()), *amount);
        return grant;
    }

    // An element that is no object or has no positive amount is skipped without spoiling the rest
    // of the list.
    std::optional<RewardGrantData> ReadList(const Json& payload) {
        if (payload.empty()) return std::nullopt;
        RewardGrantData grant;
        for (const Json& element : payload) {
            if (!element.is_object()) continue;
            auto amount = FirstPositive(
                element, {"item_count", "itemCount", "amount", "count", "num", "value"});
            if (!amount) continue;
            std::optional<int64_t> type;
            for (const char* key : {"item_type", "itemType", "item_id", "itemId", "id"}) {
                auto it = element.find(key);
                auto number = it == element.end() ? std::nullopt : ReadWholeNumber(&*it);
                if (number && *number >= 0) {
                    type = number;
                    break;
                }
            }
            // A numeric type settles the element even when it is unknown: type 7 grants nothing,
            // and the names below are not consulted.
            if (type) {
                if (*type == 0) grant.AddCoins(*amount);
                if (*type == 1) grant.AddItem(RewardGrantData::ShuffleItem, *amount);
                if (*type == 2) grant.AddItem(RewardGrantData::ForceCollectItem, *amount);
                continue;
            }
            // The first non-empty name decides; when MapItemKey does not know it, the later keys
            // are not tried.
            for (const char* key : {"item_key", "itemKey", "key", "name"}) {
                auto it = element.find(key);
                if (it == element.end() || it->is_null()) continue;
                std::string name = it->is_string() ? it->get<std::string>() : it->dump();
                if (name.empty()) continue;
                Add(grant, RewardService::MapItemKey(name), *amount);
                break;
            }
        }
        return grant;
    }
};

} // namespace

// Letter case and surrounding white space do not matter: " Coin " becomes "coins". Characters are
// handled as unsigned because the cctype functions are undefined for negative char values.
std::string RewardService::MapItemKey(const std::string& name) {
    std::string key;
    for (unsigned char c : name)
        key += char(std::tolower(c));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    key.erase(key.begin(), std::find_if(key.begin(), key.end(), notSpace));
    key.erase(std::find_if(key.rbegin(), key.rend(), notSpace).base(), key.end());
    if (key == "coins" || key == "coin") return RewardGrantData::CoinKey;
    if (key == "shuffle" || key == "item_shuffle_count" || key == "itemshufflecount")
        return RewardGrantData::ShuffleItem;
    if (key == "force_collect" || key == "item_force_collect_count" ||
        key == "itemforcecollectcount")
        return RewardGrantData::ForceCollectItem;
    return "";
}

bool RewardService::TryBuildRewardData(const Json& rewardToken,
                                       std::optional<RewardGrantData>& rewardData) const {
    rewardData.reset();
    PayloadReader reader;
    if (rewardToken.is_object())
        rewardData = reader.ReadObject(rewardToken);
    else if (rewardToken.is_array())
        rewardData = reader.ReadList(rewardToken);
    // Limits are inclusive, so exactly 10,000,000 coins pass. A refusal noted while reading skips
    // these checks and stays the logged reason.
    if (rewardData && reader.refusal.empty()) {
        if (rewardData->Coins > MaxCoins)
            reader.refusal = "coins " + std::to_string(rewardData->Coins);
        for (const auto& [key, count] : rewardData->ItemCounts)
            if (count > MaxItems && reader.refusal.empty())
                reader.refusal = key + " " + std::to_string(count);
    }
    if (!reader.refusal.empty()) {
        host::Log::Warning("RewardService: reward payload refused, nothing granted. reason=" +
                           reader.refusal);
        rewardData.reset();
        return false;
    }
    return rewardData && rewardData->HasAnyReward();
}

bool RewardService::ApplyRewardData(const RewardGrantData* rewardData) const {
    if (!rewardData || !rewardData->HasAnyReward() || !rewardAdapter) return false;
    return rewardAdapter->ApplyReward(*rewardData);
}

// The grant may be dereferenced because a true result means that it is set.
bool RewardService::ApplyReward(const Json& rewardToken) const {
    std::optional<RewardGrantData> grant;
    if (!TryBuildRewardData(rewardToken, grant)) return false;
    return ApplyRewardData(&*grant);
}

} // namespace Bus
