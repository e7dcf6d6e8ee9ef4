/*
 * Turns a gift-code payload into entries, asking a caller's callback whether each one counts.
 * ReadGiftCodeReward tries the payload as a single item, then as a list, then as an object of
 * named rewards. GiftCodeRewardItems supplies a callback that maps entries to item keys and
 * collects them, and GiftCodeRewardProblem checks that collection for being empty or over the
 * limits. Throughout the number readers, -1 means no usable value.
 */
#include "wire/GiftCodeReward.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "wire/RewardPayload.h"

namespace Bus {

namespace {

constexpr int64_t IntMax = std::numeric_limits<int32_t>::max();

// Surrounding whitespace and one leading '+' are skipped, the latter because from_chars does not
// take it. Text left over or a value beyond 32 bits gives -1, so " +5 " reads as 5 while "12a" and
// "1.5" fail. A negative number comes back as it is, and ReadGiftWholeNumber turns it into -1.
int ReadWholeNumberText(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n\f\v");
    size_t end = text.find_last_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return -1;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') ++first;
    int32_t value = 0;
    auto [stop, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || stop != last) return -1;
    return value;
}

// One item of the single-item and list forms; false when it does not resolve.
bool ReadGiftItem(const Json& token, const GiftRewardAccept& accept,
                  std::vector<GiftRewardEntry>& entries) {
    if (!token.is_object()) return false;
    GiftRewardEntry entry;
    for (const std::string& name : GiftItemFieldNames()) {
        auto it = token.find(name);
        if (it == token.end()) continue;
        // Type 0 is a valid item type, hence allowZero. An unusable value does not end the search:
        // {"item_type": "x", "id": 2} gives type 2.
        entry.itemType = ReadGiftWholeNumber(*it, true);
        if (entry.itemType >= 0) break;
    }
    if (entry.itemType < 0) return false;
    entry.amount = ReadGiftIntValue(token, GiftAmountFieldNames());
    // accept is asked last, once the entry is complete, because a callback may record what it
    // accepts, as the one in GiftCodeRewardItems does.
    if (entry.amount < 1 || !accept(entry)) return false;
    entries.push_back(entry);
    return true;
}

} // namespace

// The order is the precedence: ReadGiftIntValue takes the first name with a usable value.
const std::vector<std::string>& GiftAmountFieldNames() {
    static const std::vector<std::string> names = {"itemCount", "item_count", "amount",
                                                   "count",     "num",        "value"};
    return names;
}

const std::vector<std::string>& GiftItemFieldNames() {
    static const std::vector<std::string> names = {"itemType", "item_type", "itemId", "item_id",
                                                   "id"};
    return names;
}

int ReadGiftWholeNumber(const Json& value, bool allowZero) {
    int64_t read = -1;
    // Must come before the is_number_integer test, which is also true for unsigned numbers.
    // 3000000000 is above IntMax and gives -1.
    if (value.is_number_unsigned()) {
        read = value.get<uint64_t>() > uint64_t(IntMax) ? -1 : int64_t(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        read = v > IntMax ? -1 : v;
    } else if (value.is_number_float()) {
        const double v = std::floor(value.get<double>());
        // The range is tested before the cast, since converting a double that int64_t cannot hold
        // is undefined. 2.9 gives 2, and 0.5 gives 0, which passes only with allowZero.
        read = std::isfinite(v) && v <= double(IntMax) && v >= -double(IntMax) ? int64_t(v) : -1;
    } else if (value.is_string()) {
        read = ReadWholeNumberText(value.get<std::string>());
    }
    if (read > 0 || (allowZero && read == 0)) return int(read);
    return -1;
}

int ReadGiftIntValue(const Json& object, const std::vector<std::string>& names) {
    if (!object.is_object()) return -1;
    for (const std::string& name : names) {
        auto it = object.find(name);
        if (it == object.end()) continue;
        // A value of 0 or an unreadable one moves on to the next name: {"itemCount": 0, "amount":
        // 3} gives 3.
        if (int value = ReadGiftWholeNumber(*it); value > 0) return value;
    }
    return -1;
}

std::vector<GiftRewardEntry> ReadGiftCodeReward(const Json& token, const GiftRewardAccept& accept) {
    std::vector<GiftRewardEntry> entries;
    if (token.is_null() || !accept) return entries;
    // An object that fails as a single item, also because accept refused it, goes on to the named
    // form below, where each of its members is tried as a reward name.
    if (ReadGiftItem(token, accept, entries)) return entries;
    if (token.is_array()) {
        // The result is ignored so that one bad element does not void the rest of the list.
        for (const Json& element : token)
            ReadGiftItem(element, accept, entries);
        return entries;
    }
    if (token.is_object()) {
        for (auto it = token.begin(); it != token.end(); ++it) {
            GiftRewardEntry entry{true, it.key(), -1, ReadGiftWholeNumber(it.value())};
            if (entry.amount > 0 && accept(entry)) entries.push_back(entry);
        }
    }
    return entries;
}

std::string GiftTotalOverLimit(const std::vector<std::pair<std::string, int>>& items) {
    std::map<std::string, int64_t> totals;
    for (const auto& [key, amount] : items) {
        // Totals are 64-bit because repeated keys add up: two amounts of 2147483647 already pass
        // the 32-bit range. The key returned is the one whose running total first crosses its
        // limit.
        int64_t& total = totals[key];
        total += amount;
        const int64_t limit = key == RewardGrantData::CoinKey ? MaxRewardCoins : MaxRewardItems;
        if (total > limit) return key;
    }
    return "";
}

std::vector<std::pair<std::string, int>> GiftCodeRewardItems(const Json& token) {
    std::vector<std::pair<std::string, int>> items;
    // The returned entries are dropped; the callback's own list is the result. An item named twice
    // stays as two pairs, which GiftTotalOverLimit adds together.
    ReadGiftCodeReward(token, [&](const GiftRewardEntry& entry) {
        std::string key =
            entry.named ? MapRewardItemKey(entry.name) : MapRewardItemType(entry.itemType);
        if (key.empty()) return false;
        items.emplace_back(key, entry.amount);
        return true;
    });
    return items;
}

std::string GiftCodeRewardProblem(const Json& token) {
    const auto items = GiftCodeRewardItems(token);
    if (items.empty())
        return "grants nothing: no positive amount of coins, shuffle or force_collect";
    if (std::string key = GiftTotalOverLimit(items); !key.empty())
        return "grants more " + key + " than one reward may hold (coins " +
               std::to_string(MaxRewardCoins) + ", items " + std::to_string(MaxRewardItems) + ")";
    return "";
}

} // namespace Bus
