// One purchasable product of the recharge catalogue (a coin pack): which shop slot sells it,
// its store product id and a few attributes. The catalogue file holds a list of these; the
// enum fields are written as their numbers and read from a number or from the member's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/Record.h"

namespace Bus {

enum class RechargeType : int32_t { Coins = 0 };
enum class RechargeProductKind : int32_t { Consumable = 0, NonConsumable = 1 };

const char* ToString(RechargeType type);
const char* ToString(RechargeProductKind kind);

struct RechargeProductDefinition {
    NullableString Key;
    Bus::RechargeType RechargeType = Bus::RechargeType::Coins;
    int32_t SlotId = 0;
    NullableString ProductId;
    Bus::RechargeProductKind ProductKind = Bus::RechargeProductKind::Consumable;
    NullableString RewardKey;
    bool Enabled = false;
    int32_t SortOrder = 0;
    int32_t FallbackPriceSlot = 0;
    TANGLE_RECORD(RechargeProductDefinition, Key, RechargeType, SlotId, ProductId, ProductKind,
                  RewardKey, Enabled, SortOrder, FallbackPriceSlot)

    const std::string& Id() const { return StrOrEmpty(ProductId); }
};

struct RechargeProductCatalogConfig {
    std::vector<std::optional<RechargeProductDefinition>> products;
    TANGLE_RECORD(RechargeProductCatalogConfig, products)
};

namespace detail {

// Reads an enum from its number or from one of its member names (exact spelling).
template <class E> struct NamedEnumCodec {
    static Json Write(E v) { return static_cast<int32_t>(v); }
    static void Read(const Json& j, E& out, const std::string& path, const char* const* names,
                     int count) {
        if (j.is_string()) {
            for (int i = 0; i < count; ++i)
                if (j.get<std::string>() == names[i]) {
                    out = static_cast<E>(i);
                    return;
                }
            FailType(path, "a member name", j);
        }
        int32_t number = 0;
        Codec<int32_t>::Read(j, number, path);
        out = static_cast<E>(number);
    }
};

template <> struct Codec<RechargeType> {
    static Json Write(RechargeType v) { return NamedEnumCodec<RechargeType>::Write(v); }
    static void Read(const Json& j, RechargeType& out, const std::string& path) {
        static const char* const names[] = {"Coins"};
        NamedEnumCodec<RechargeType>::Read(j, out, path, names, 1);
    }
};

template <> struct Codec<RechargeProductKind> {
    static Json Write(RechargeProductKind v) {
        return NamedEnumCodec<RechargeProductKind>::Write(v);
    }
    static void Read(const Json& j, RechargeProductKind& out, const std::string& path) {
        static const char* const names[] = {"Consumable", "NonConsumable"};
        NamedEnumCodec<RechargeProductKind>::Read(j, out, path, names, 2);
    }
};

} // namespace detail

} // namespace Bus
