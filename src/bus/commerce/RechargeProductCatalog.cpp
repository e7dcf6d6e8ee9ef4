/*
 * Turns the packaged product list into a sorted catalogue and answers lookups on it. Of loads the
 * text once per engine and passes it to FromText, which parses it and hands the entries to
 * SanitizeDefinitions. Lookups return pointers into the stored list, so they are valid only as
 * long as that catalogue and its list stay unchanged.
 */
#include "bus/commerce/RechargeProductCatalog.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "host/Log.h"
#include "host/Resources.h"
#include "host/engine/Engine.h"

namespace Bus {

const char* ToString(RechargeType type) {
    return type == RechargeType::Coins ? "Coins" : "Unknown";
}

const char* ToString(RechargeProductKind kind) {
    switch (kind) {
    case RechargeProductKind::Consumable:
        return "Consumable";
    case RechargeProductKind::NonConsumable:
        return "NonConsumable";
    }
    // Reached when the value is outside the enum, which can happen because the config reader casts
    // any number: a kind of 5 prints as "Unknown".
    return "Unknown";
}

namespace {

struct CatalogSlot {
    std::unique_ptr<RechargeProductCatalog> catalog;
};

// A missing, empty or whitespace-only string is blank; all_of is true for an empty range. The
// unsigned char parameter matters because isspace is undefined for negative char values.
bool IsBlank(const NullableString& s) {
    return !s || std::all_of(s->begin(), s->end(), [](unsigned char c) { return std::isspace(c); });
}

// Keys sort as people read them: letters without regard to case first, then exactly.
bool KeyLess(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    bool less = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    bool greater = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    // When neither string is less without case, they differ at most in case and the exact
    // comparison decides. "coin_a" sorts before "Coin_B" by letter, while "Coin" sorts before
    // "coin" because 'C' has the smaller code in ASCII. Without this tie-break, such keys would
    // keep their file order.
    return less || (!greater && a < b);
}

} // namespace

const RechargeProductCatalog& RechargeProductCatalog::Instance() {
    return Of(host::Engine::Current());
}

const RechargeProductCatalog& RechargeProductCatalog::Of(host::Engine& engine) {
    auto& slot = engine.Service<CatalogSlot>();
    // An empty catalogue from a failed load is stored too, so the load is not tried again and its
    // log line is not repeated for this engine.
    if (!slot.catalog) {
        slot.catalog = std::make_unique<RechargeProductCatalog>(
            FromText(host::Resources::LoadText(ResourcePath)));
    }
    return *slot.catalog;
}

RechargeProductCatalog RechargeProductCatalog::FromText(const std::optional<std::string>& text) {
    RechargeProductCatalog catalog;
    if (!text) {
        host::Log::Warning("RechargeProductCatalog config not found at "
                           "Resources/Config/RechargeProductCatalog");
        return catalog;
    }
    auto config = ReadJson<RechargeProductCatalogConfig>(*text);
    if (config.Failed()) {
        host::Log::Error("RechargeProductCatalog parse failed: " + config.error);
        return catalog;
    }
    if (config.value) catalog.definitions = SanitizeDefinitions(std::move(config.value->products));
    return catalog;
}

std::vector<RechargeProductDefinition> RechargeProductCatalog::SanitizeDefinitions(
    std::vector<std::optional<RechargeProductDefinition>> products) {
    std::vector<RechargeProductDefinition> result;
    for (auto& entry : products) {
        // Drops null list entries as well as blank keys, which lets the sort below dereference Key
        // without a check.
        if (!entry || IsBlank(entry->Key)) continue;
        if (!entry->ProductId) entry->ProductId = "";
        if (!entry->RewardKey) entry->RewardKey = "";
        // Zero or a negative number means no slot of its own: an entry with SlotId 3 and
        // FallbackPriceSlot 0 gets 3.
        if (entry->FallbackPriceSlot <= 0) entry->FallbackPriceSlot = entry->SlotId;
        result.push_back(std::move(*entry));
    }
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        if (a.SortOrder != b.SortOrder) return a.SortOrder < b.SortOrder;
        return KeyLess(*a.Key, *b.Key);
    });
    return result;
}

std::vector<const RechargeProductDefinition*> RechargeProductCatalog::AllProducts() const {
    std::vector<const RechargeProductDefinition*> enabled;
    for (const auto& d : definitions)
        if (d.Enabled) enabled.push_back(&d);
    return enabled;
}

const RechargeProductDefinition* RechargeProductCatalog::GetProduct(RechargeType rechargeType,
                                                                    int slotId) const {
    for (const auto& d : definitions)
        if (d.Enabled && d.RechargeType == rechargeType && d.SlotId == slotId) return &d;
    return nullptr;
}

const RechargeProductDefinition*
RechargeProductCatalog::FindDefinitionByKeyOrProductId(const std::string& productKey,
                                                       const std::string& productId) const {
    // Both tests run on one product before the next is looked at, so catalogue order outranks the
    // kind of match. If the first product matches by key and the second by product id, the first
    // is returned.
    for (const auto* d : AllProducts()) {
        if (!productId.empty() && EqualsIgnoreCase(d->Id(), productId)) return d;
        if (!productKey.empty() && EqualsIgnoreCase(StrOrEmpty(d->Key), productKey)) return d;
    }
    return nullptr;
}

} // namespace Bus
