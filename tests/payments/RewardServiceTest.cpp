#include <gtest/gtest.h>

#include "bus/commerce/RewardService.h"
#include "host/Log.h"

using namespace Bus;

namespace {
// Accepts whatever it is handed and keeps it, so a false from ApplyReward comes from the service
// and the number of calls can be checked.
struct RecordingAdapter : IGameRewardAdapter {
    std::vector<RewardGrantData> applied;
    bool ApplyReward(const RewardGrantData& grant) override {
        applied.push_back(grant);
        return true;
    }
};
} // namespace

TEST(RewardService, ReadsPayloadsIntoGrants) {
    struct Case {
        const char* payload;
        bool hasReward;
        int coins, shuffle, forceCollect;
        bool refused = false; // with the refusal's warning
    } cases[] = {
        {"null", false, 0, 0, 0},
        {"\"1000\"", false, 0, 0, 0},
        {"[]", false, 0, 0, 0},
        {"{}", false, 0, 0, 0},
        {R"({"coins":0,"coin":50})", true, 50, 0, 0},
        {R"({"coins":"120"})", true, 120, 0, 0},
        {R"({"coins":" +7 "})", true, 7, 0, 0},
        {R"({"coins":12.5})", false, 0, 0, 0},
        {R"({"coins":true})", false, 0, 0, 0},
        {R"({"coins":4294967296})", false, 0, 0, 0}, // beyond 32 bits: no amount
        {R"({"shuffle":2,"item_shuffle_count":3})", true, 0, 5, 0},
        {R"({"Shuffle":2})", false, 0, 0, 0}, // top-level keys match exactly
        {R"({"items":{" Shuffle ":2,"coin":40,"gems":9}})", true, 40, 2, 0},
        {R"({"items":[{"coins":5}]})", false, 0, 0, 0},
        {R"([{"item_type":2,"count":1}])", true, 0, 0, 1},
        {R"([{"key":"COINS","amount":30}])", true, 30, 0, 0},
        {R"([{"item_type":3,"amount":5}])", false, 0, 0, 0},
        {R"([{"id":1,"name":"coins","amount":100}])", true, 0, 100, 0},
        {R"([{"item_type":0,"amount":7}])", true, 7, 0, 0},
        {R"([{"item_type":-1,"key":"shuffle","amount":2}])", true, 0, 2, 0},
        {R"([3,"x",{"amount":1}])", false, 0, 0, 0},
        // A negative amount is no amount: the next key is read, the element skipped.
        {R"({"coins":-5})", false, 0, 0, 0},
        {R"({"coins":-5,"coin":30})", true, 30, 0, 0},
        {R"({"coins":100,"shuffle":-1})", true, 100, 0, 0},
        {R"([{"item_type":0,"amount":"-30"},{"item_type":1,"amount":2}])", true, 0, 2, 0},
        // More than any reward holds: broken or forged, refused whole, not granted in part.
        {R"({"coins":10000001})", false, 0, 0, 0, true},
        {R"({"items":{"shuffle":10001}})", false, 0, 0, 0, true},
        {R"([{"item_type":0,"amount":2000000000},{"item_type":0,"amount":2000000000}])", false, 0,
         0, 0, true},
    };
    RewardService service(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        host::LogCapture log;
        std::optional<RewardGrantData> grant;
        EXPECT_EQ(service.TryBuildRewardData(Json::parse(c.payload), grant), c.hasReward);
        RewardGrantData got = grant.value_or(RewardGrantData{});
        EXPECT_EQ(got.Coins, c.coins);
        EXPECT_EQ(got.ItemCount(RewardGrantData::ShuffleItem), c.shuffle);
        EXPECT_EQ(got.ItemCount(RewardGrantData::ForceCollectItem), c.forceCollect);
        EXPECT_EQ(log.ContainsSubstring("RewardService: reward payload refused"), c.refused);
    }
}

TEST(RewardService, AppliesOnlyGrantsWithARewardThroughTheAdapter) {
    RecordingAdapter adapter;
    RewardService service(&adapter);
    EXPECT_FALSE(service.ApplyReward(Json::parse(R"({"coins":-5})")));
    EXPECT_FALSE(service.ApplyReward(Json()));
    EXPECT_TRUE(service.ApplyReward(Json::parse(R"({"coins":1000,"shuffle":2})")));
    // The refused payload and the null one before it must not have reached the adapter.
    ASSERT_EQ(adapter.applied.size(), 1u);
    EXPECT_EQ(adapter.applied[0].Coins, 1000);
    EXPECT_FALSE(RewardService(nullptr).ApplyReward(Json::parse(R"({"coins":1})")));
}

// The first item added stays first although its count grows later: 1 + 2 gives 3 at index 0. An
// empty name and a count of zero create no entry, and merging null changes nothing.
TEST(RewardGrantData, MergesAndKeepsItemsInFirstAddedOrder) {
    RewardGrantData a, b;
    a.AddCoins(50);
    b.AddCoins(100);
    b.AddItem(RewardGrantData::ForceCollectItem, 1);
    b.AddItem(RewardGrantData::ShuffleItem, 1);
    b.AddItem(RewardGrantData::ForceCollectItem, 2);
    b.AddItem("", 4);
    b.AddItem(RewardGrantData::ShuffleItem, 0);
    a.MergeFrom(&b);
    a.MergeFrom(nullptr);
    EXPECT_EQ(a.Coins, 150);
    ASSERT_EQ(a.ItemCounts.size(), 2u);
    EXPECT_EQ(a.ItemCounts[0], std::make_pair(std::string(RewardGrantData::ForceCollectItem), 3));
    EXPECT_EQ(a.ItemCounts[1], std::make_pair(std::string(RewardGrantData::ShuffleItem), 1));
}
