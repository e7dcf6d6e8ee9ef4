/*
 * Reads a reward from loosely shaped JSON, either an object with named amounts or a list of
 * entries, into one grant. Amounts go through one number reader, while names and type numbers are
 * mapped to the grant's own keys; an unknown one maps to "" and adds nothing. The limits are
 * checked last, on the finished sums, so many small entries cannot slip past them. Unusable
 * entries are skipped rather than failing the whole payload.
 */
#include "wire/RewardPayload.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <limits>

namespace Bus {

namespace {

// Keys are tried in the order given, and one holding zero, a negative or an unreadable value does
// not stop the search: {"coins": 0, "coin": 5} gives 5.
std::optional<int32_t> FirstPositive(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it == object.end()) continue;
        if (auto amount = ReadRewardNumber(&*it); amount && *amount > 0) return amount;
    }
    return std::nullopt;
}

void Add(RewardGrantData& grant, const std::string& itemKey, int32_t amount) {
    if (itemKey == RewardGrantData::CoinKey)
        grant.AddCoins(amount);
    else if (!itemKey.empty())
        grant.AddItem(itemKey, amount);
}

RewardGrantData ReadObject(const Json& payload) {
    RewardGrantData grant;
    // The two spellings are alternatives, not a sum: coins 10 with coin 5 grants 10.
    if (auto coins = FirstPositive(payload, {"coins", "coin"})) grant.AddCoins(*coins);
    static const std::pair<const char*, const char*> named[] = {
        {"shuffle", RewardGrantData::ShuffleItem},
        {"force_collect", RewardGrantData::ForceCollectItem},
        {"item_shuffle_count", RewardGrantData::ShuffleItem},
        {"item_force_collect_count", RewardGrantData::ForceCollectItem},
        {"ItemShuffleCount", RewardGrantData::ShuffleItem},
        {"ItemForceCollectCount", RewardGrantData::ForceCollectItem},
    };
    // Unlike the coins, each spelling is looked up by itself and added: shuffle 2 with
    // item_shuffle_count 3 grants 5 shuffles. Amounts under "items" below come on top.
    for (const auto& [key, item] : named)
        if (auto amount = FirstPositive(payload, {key})) grant.AddItem(item, *amount);
    auto items = payload.find("items");
    if (items != payload.end() && items->is_object())
        for (auto member = items->begin(); member != items->end(); ++member)
            if (auto amount = ReadRewardNumber(&member.value()); amount && *amount > 0)
                Add(grant, MapRewardItemKey(member.key()), *amount);
    return grant;
}

std::optional<RewardGrantData> ReadList(const Json& payload) {
    // An empty list gives no grant at all, while a list whose entries are all unusable gives an
    // empty grant.
    if (payload.empty()) return std::nullopt;
    RewardGrantData grant;
    for (const Json& element : payload) {
        if (!element.is_object()) continue;
        auto amount =
            FirstPositive(element, {"item_count", "itemCount", "amount", "count", "num", "value"});
        if (!amount) continue;
        std::optional<int32_t> type;
        for (const char* key : {"item_type", "itemType", "item_id", "itemId", "id"}) {
            auto it = element.find(key);
            auto number = it == element.end() ? std::nullopt : ReadRewardNumber(&*it);
            // Type 0 is valid and means coins, so the test is for 0 or more; a negative or
            // unreadable number moves on to the next key.
            if (number && *number >= 0) {
                type = number;
                break;
            }
        }
        // A type number settles the entry even when it is unknown: item_type 9 with name "coins"
        // adds nothing.
        if (type) {
            Add(grant, MapRewardItemType(*type), *amount);
            continue;
        }
        for (const char* key : {"item_key", "itemKey", "key", "name"}) {
            auto it = element.find(key);
            if (it == element.end() || it->is_null()) continue;
            std::string name = it->is_string() ? it->get<std::string>() : it->dump();
            // An empty name lets the next key try, but the first non-empty one decides, even if it
            // maps to nothing.
            if (name.empty()) continue;
            Add(grant, MapRewardItemKey(name), *amount);
            break;
        }
    }
    return grant;
}

std::string Trimmed(std::string text) {
    // The unsigned char parameter matters: isspace is undefined for negative values, which bytes
    // of non-ASCII text can be.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

std::string OverLimit(const RewardGrantData& grant) {
    if (grant.Coins > MaxRewardCoins)
        return "coins " + std::to_string(grant.Coins) + " over the limit of " +
               std::to_string(MaxRewardCoins);
    for (const auto& [key, count] : grant.ItemCounts)
        if (count > MaxRewardItems)
            return key + " " + std::to_string(count) + " over the limit of " +
                   std::to_string(MaxRewardItems);
    return "";
}

} // namespace

std::optional<int32_t> ReadRewardNumber(const Json* value) {
    if (!value || value->is_null() || value->is_boolean() || value->is_object() ||
        value->is_array())
        return std::nullopt;
    // Unsigned values must be tested first, because is_number_integer is true for them as well and
    // a huge one would turn negative when read as int64_t.
    if (value->is_number_unsigned()) {
        uint64_t v = value->get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return int32_t(v);
    }
    if (value->is_number_integer()) {
        int64_t v = value->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return int32_t(v);
    }
    // Strings and floats are both parsed as text and must be whole integers: " 12 " gives 12, but
    // 5.0 is dumped as "5.0" and gives nullopt.
    std::string text = Trimmed(value->is_string() ? value->get<std::string>() : value->dump());
    // from_chars accepts a minus sign but no plus, so "+7" needs its sign removed.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    int32_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Requiring the end of the text rejects "12abc", and ec also reports values beyond int32_t.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return parsed;
}

// Matching ignores case and surrounding blanks, so " Shuffle " maps to ItemShuffleCount.
std::string MapRewardItemKey(const std::string& name) {
    std::string key;
    for (unsigned char c : Trimmed(name))
        key += char(std::tolower(c));
    if (key == "coins" || key == "coin") return RewardGrantData::CoinKey;
    if (key == "shuffle" || key == "item_shuffle_count" || key == "itemshufflecount")
        return RewardGrantData::ShuffleItem;
    if (key == "force_collect" || key == "item_force_collect_count" ||
        key == "itemforcecollectcount")
        return RewardGrantData::ForceCollectItem;
    return "";
}

std::string MapRewardItemType(int64_t itemType) {
    switch (itemType) {
    case 0:
        return RewardGrantData::CoinKey;
    case 1:
        return RewardGrantData::ShuffleItem;
    case 2:
        return RewardGrantData::ForceCollectItem;
    default:
        return "";
    }
}

// The grant stays filled in even when a limit refuses it, so callers have to look at refusal as
// well. A payload that is neither object nor array leaves both unset.
RewardPayloadReading ReadRewardPayload(const Json& payload) {
    RewardPayloadReading reading;
    if (payload.is_object())
        reading.grant = ReadObject(payload);
    else if (payload.is_array())
        reading.grant = ReadList(payload);
    if (reading.grant) reading.refusal = OverLimit(*reading.grant);
    return reading;
}

std::string RewardPayloadProblem(const Json& payload) {
    RewardPayloadReading reading = ReadRewardPayload(payload);
    // The limit comes first so that its more exact message wins; "" means the payload grants
    // something within the limits.
    if (!reading.refusal.empty()) return reading.refusal;
    if (!reading.grant || !reading.grant->HasAnyReward())
        return "grants nothing: no positive amount of coins, shuffle or force_collect";
    return "";
}

} // namespace Bus
