/*
 * Checks how a product catalogue is read from JSON, first from the shipped products.json and then
 * from small texts given to Parse. A refused text gives an empty result and puts the reason in the
 * error string. Lookups go by product id and tell two cases apart: an unknown product gives an
 * empty result, while a known one without a bonus gives the JSON text null.
 */
#include <gtest/gtest.h>

#include "server/Settings.h"
#include "server/domain/ProductCatalog.h"

using tangle::server::ProductCatalog;

TEST(ProductCatalog, ShippedFileSellsTheEightCoinPacks) {
    std::string error;
    auto catalog =
        ProductCatalog::Load(tangle::server::DefaultAssetDir() / "products.json", &error);
    ASSERT_TRUE(catalog) << error;
    // Slots count from 1, so the ids run from coins_pack_1 to coins_pack_8, and pack 9 below
    // serves as the unknown product.
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_TRUE(catalog->Has("coins_pack_" + std::to_string(slot))) << slot;
    }
    EXPECT_EQ(catalog->BonusJson("coins_pack_1"), "null");
    EXPECT_EQ(catalog->BonusJson("coins_pack_3"), R"({"items":{"shuffle":1}})");
    EXPECT_FALSE(catalog->BonusJson("coins_pack_9"));
    EXPECT_EQ(catalog->Coins("coins_pack_1"), 1000);
    EXPECT_EQ(catalog->Coins("coins_pack_8"), 170000);
    EXPECT_FALSE(catalog->Coins("coins_pack_9"));
    // Prices are whole cents, so 99 is 0.99 and 9999 is 99.99. This is why a price_cents of 0.99
    // is refused in the next test.
    EXPECT_EQ(catalog->PriceCents("coins_pack_1"), 99);
    EXPECT_EQ(catalog->PriceCents("coins_pack_8"), 9999);
}

TEST(ProductCatalog, MalformedFilesAreRefusedWithTheReason) {
    // The reason is a fragment that the message must contain, so the rest of the wording may
    // change without breaking a row.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[]", "\"products\" array"},
        {R"({"products": {}})", "\"products\" array"},
        {R"({"products": [{"bonus": null}]})", "product_id"},
        {R"({"products": [{"product_id": ""}]})", "product_id"},
        {R"({"products": [{"product_id": "a", "bonus": 5}]})", "object or null"},
        {R"({"products": [{"product_id": "a"}, {"product_id": "a"}]})", "twice"},
        // A bonus the game would grant nothing for, by the rules the game reads it with.
        {R"({"products": [{"product_id": "a", "bonus": {"gems": 5}}]})",
         "bonus of product \"a\" grants nothing"},
        {R"({"products": [{"product_id": "a", "bonus": {"coins": -5}}]})", "grants nothing"},
        {R"({"products": [{"product_id": "a", "bonus": {"coins": 20000000}}]})",
         "coins 20000000 over the limit of 10000000"},
        {R"({"products": [{"product_id": "a", "coins": -1}]})",
         "coins of product \"a\" must be a whole number from 0 to 10000000"},
        {R"({"products": [{"product_id": "a", "coins": "100"}]})", "must be a whole number"},
        {R"({"products": [{"product_id": "a", "coins": 10000001}]})", "must be a whole number"},
        {R"({"products": [{"product_id": "a", "price_cents": -1}]})", "price_cents"},
        {R"({"products": [{"product_id": "a", "price_cents": 0.99}]})", "price_cents"},
        {R"({"products": [{"product_id": "a", "price_cents": "99"}]})", "price_cents"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ProductCatalog::Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The smallest product that is accepted has only an id. Its missing numbers stay unknown and
    // do not become 0.
    std::string error;
    auto catalog = ProductCatalog::Parse(R"({"products": [{"product_id": "a"}]})", &error);
    ASSERT_TRUE(catalog) << error;
    EXPECT_EQ(catalog->BonusJson("a"), "null") << "a product without bonus has none";
    EXPECT_FALSE(catalog->Coins("a")) << "nor are its shop coins known";
    EXPECT_FALSE(catalog->PriceCents("a")) << "nor a price";
    // The counterpart of the refused bonus with coins of -5: there nothing was left to grant,
    // while here the 100 coins remain once the negative member is skipped.
    catalog = ProductCatalog::Parse(
        R"({"products": [{"product_id": "b", "bonus": {"coins": 100, "shuffle": -1}}]})", &error);
    ASSERT_TRUE(catalog) << "a negative member is skipped, the coins granted: " << error;
}
