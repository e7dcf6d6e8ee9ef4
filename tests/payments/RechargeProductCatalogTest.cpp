/*
 * Pins how the recharge catalogue turns JSON text into packs that can be looked up by slot, key or
 * product id. Three tests build small catalogues from Entry strings wrapped by Catalog; the others
 * feed in broken or missing text and read the packaged file through an engine. Entries are cleaned
 * and sorted before any lookup, so the tests compare Definitions, which keeps disabled entries,
 * with AllProducts, which serves only enabled ones.
 */
#include <gtest/gtest.h>

#include "bus/commerce/RechargeProductCatalog.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

using namespace Bus;

namespace {
RechargeProductCatalog Catalog(const std::string& products) {
    return RechargeProductCatalog::FromText("{\"products\":[" + products + "]}");
}
// extra is pasted in before the closing brace, so it has to start with a comma. Nothing is
// escaped, so keys must not contain quotes.
std::string Entry(const std::string& key, int slot, int sortOrder, const std::string& extra = "") {
    return "{\"Key\":\"" + key + "\",\"SlotId\":" + std::to_string(slot) +
           ",\"SortOrder\":" + std::to_string(sortOrder) + ",\"Enabled\":true" + extra + "}";
}
} // namespace

TEST(RechargeProductCatalog, MissingOrMalformedFileGivesAnEmptyCatalogueAndOneLine) {
    // No text at all stands for a missing file. "null" and "{}" are valid JSON without products,
    // so they give an empty catalogue silently; a slot of the wrong type spoils the whole file
    // just as broken syntax does.
    struct Case {
        std::optional<std::string> text;
        std::string line; // "" for no line at all
    } cases[] = {
        {std::nullopt, "RechargeProductCatalog config not found at "
                       "Resources/Config/RechargeProductCatalog"},
        {std::string("null"), ""},
        {std::string("{}"), ""},
        {std::string("{\"products\":[{\"Key\":\"a\",\"SlotId\":\"three\"}]}"),
         "RechargeProductCatalog parse failed: "},
        {std::string("{\"products\": [ not json"), "RechargeProductCatalog parse failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<no file>"));
        // A capture for each case, so that lines from the case before cannot satisfy this one.
        host::LogCapture log;
        RechargeProductCatalog catalog = RechargeProductCatalog::FromText(c.text);
        EXPECT_TRUE(catalog.AllProducts().empty());
        EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 1), nullptr);
        if (c.line.empty())
            EXPECT_TRUE(log.Texts().empty());
        else
            EXPECT_TRUE(log.ContainsSubstring(c.line));
    }
}

TEST(RechargeProductCatalog, CleansEntriesAndServesOnlyEnabledOnes) {
    RechargeProductCatalog catalog = Catalog(
        "{\"Key\":\"  \",\"SlotId\":1,\"Enabled\":true}," // dropped: blank key
        "{\"Key\":\"off\",\"SlotId\":4},"                 // not enabled: never served
        "{\"Key\":\"noid\",\"SlotId\":5,\"Enabled\":true,\"FallbackPriceSlot\":-3}," +
        Entry("two", 6, 0, ",\"FallbackPriceSlot\":2,\"ProductId\":\"P6\"") + "," +
        Entry("named", 7, 0, ",\"RechargeType\":\"Coins\",\"ProductKind\":\"NonConsumable\""));
    // Five entries go in and the blank key is dropped. "off" is still among these four, but not
    // among the three products served.
    ASSERT_EQ(catalog.Definitions().size(), 4u);
    EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 4), nullptr);
    const RechargeProductDefinition* noid = catalog.GetProduct(RechargeType::Coins, 5);
    ASSERT_NE(noid, nullptr);
    // A missing field becomes an empty string, not an empty optional.
    EXPECT_EQ(noid->ProductId, std::optional<std::string>(""));
    EXPECT_EQ(noid->RewardKey, std::optional<std::string>(""));
    // -3 is no slot, so the entry falls back to its own slot 5; the valid 2 of the next entry is
    // kept.
    EXPECT_EQ(noid->FallbackPriceSlot, 5);
    EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 6)->FallbackPriceSlot, 2);
    EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 7)->ProductKind,
              RechargeProductKind::NonConsumable);
    EXPECT_EQ(catalog.AllProducts().size(), 3u);
}

TEST(RechargeProductCatalog, OrdersBySortOrderThenKeyStablyAndTheFirstDuplicateWins) {
    // Slot 3 goes to "z", whose sort order 1 beats 2 although "b" comes first in the file and by
    // key. In slot 2 the sort orders are equal, so key "a" beats "m". In slot 1 both are equal,
    // and the file's order decides.
    RechargeProductCatalog catalog =
        Catalog(Entry("b", 3, 2, ",\"ProductId\":\"late\"") + "," +
                Entry("z", 3, 1, ",\"ProductId\":\"first\"") + "," +
                Entry("m", 2, 0, ",\"ProductId\":\"m1\"") + "," +
                Entry("a", 2, 0, ",\"ProductId\":\"a1\"") + "," +
                Entry("k", 1, 0, ",\"ProductId\":\"k-file-first\"") + "," +
                Entry("k", 1, 0, ",\"ProductId\":\"k-file-second\""));
    EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 3)->Id(), "first");
    EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 2)->Id(), "a1");
    EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, 1)->Id(), "k-file-first");
}

TEST(RechargeProductCatalog, FindsByProductIdOrKeyIgnoringCase) {
    RechargeProductCatalog catalog =
        Catalog(Entry("pack_a", 1, 0, ",\"ProductId\":\"coins_pack_1\"") + "," +
                Entry("pack_b", 2, 1, ",\"ProductId\":\"coins_pack_2\""));
    EXPECT_EQ(catalog.FindDefinitionByKeyOrProductId("", "COINS_PACK_2")->SlotId, 2);
    // Matched by key even though the id differs, because it comes first.
    EXPECT_EQ(catalog.FindDefinitionByKeyOrProductId("PACK_A", "coins_pack_2")->SlotId, 1);
    // Empty arguments must find nothing rather than the first entry.
    EXPECT_EQ(catalog.FindDefinitionByKeyOrProductId("", ""), nullptr);
    EXPECT_EQ(catalog.FindDefinitionByKeyOrProductId("nope", "none"), nullptr);
}

TEST(RechargeProductCatalog, ThePackagedFileSellsEightCoinPacks) {
    host::Engine engine;
    const auto& catalog = RechargeProductCatalog::Of(engine);
    ASSERT_EQ(catalog.AllProducts().size(), 8u);
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(catalog.GetProduct(RechargeType::Coins, slot)->Id(),
                  "coins_pack_" + std::to_string(slot));
    // Equal addresses show that the second call returned the same object instead of reading the
    // file again.
    EXPECT_EQ(&RechargeProductCatalog::Of(engine), &catalog); // loaded once
}
