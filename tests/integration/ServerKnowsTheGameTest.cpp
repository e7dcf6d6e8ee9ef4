// What the game server assumes of the game, held to the game's own figures: the coin bound's
// economy (wire/GameSnapshot.h), the shop's coins per product in the server's products file,
// the level set's size and the cloud-save key. The game layer cannot include the wire, so each
// side keeps its figures and this is where they must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Scenes.h"
#include "app/screens/WheelScreen.h"
#include "app/shop/CoinPacks.h"
#include "bus/commerce/RechargeProductCatalog.h"
#include "bus/config/GoogleSdkLocalConfig.h"
#include "game/economy/CoinsAnimation.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/GameManager.h"
#include "game/wheel/SpinWheelTimer.h"
#include "host/engine/Engine.h"
#include "server/Settings.h"
#include "server/domain/ProductCatalog.h"
#include "wire/GameSnapshot.h"

using namespace tangle;
using Bus::GameEconomy;

TEST(ServerKnowsTheGame, TheCoinBoundCountsWhatTheGamePaysOut) {
    EXPECT_EQ(GameEconomy::StartingCoins, CoinsManager::StartingCoins);
    EXPECT_EQ(GameEconomy::CoinsPerLevel, CoinsAnimation::PileCoins);
    EXPECT_EQ(GameEconomy::FreeSpinSeconds, SpinWheelTimer::cooldownDuration);
    int top = 0;
    for (const WheelSegment& segment : WheelPrizes())
        if (segment.RewardType == WheelRewardType::Coins) top = std::max(top, segment.Amount);
    EXPECT_EQ(GameEconomy::TopWheelCoins, top);
}

// A run of paid spins is a walk whose steps are a prize's coins less the spin's cost. With a
// cost above the prizes' mean, the chance it ever climbs by L is at most exp(-r L), where r > 0
// solves E[exp(r step)] = 1 (Lundberg's bound).
TEST(ServerKnowsTheGame, PaidSpinsRarelyLiftABalanceByTheLuckTheBoundAllows) {
    std::vector<std::pair<double, double>> steps; // coins gained, weight
    double total = 0;
    for (const WheelSegment& segment : WheelPrizes()) {
        const int coins = segment.RewardType == WheelRewardType::Coins ? segment.Amount : 0;
        steps.emplace_back(coins - WheelSpinCost, segment.Chance);
        total += segment.Chance;
    }
    auto excess = [&](double r) {
        double sum = 0;
        for (auto [gain, weight] : steps)
            sum += weight / total * std::exp(r * gain);
        return sum - 1;
    };
    double mean = 0;
    for (auto [gain, weight] : steps)
        mean += gain * weight / total;
    ASSERT_LT(mean, 0) << "a paid spin pays more than it costs: the balance has no bound";
    double low = 1e-9, high = 1;
    ASSERT_GT(excess(high), 0);
    for (int i = 0; i < 200; ++i)
        (excess((low + high) / 2) > 0 ? high : low) = (low + high) / 2;
    EXPECT_LT(std::exp(-low * GameEconomy::PaidSpinLuck), 1e-12);
}

TEST(ServerKnowsTheGame, ItKnowsTheLevelSetTheShopsCoinsAndTheCloudSaveKey) {
    host::Engine engine;
    engine.MakeCurrent();
    EXPECT_EQ(int(ShippedLevels().size()), GameEconomy::ShippedLevelCount);
    EXPECT_EQ(GameManager::ComingSoonLevelIndex, GameEconomy::ShippedLevelCount - 1);

    std::string error;
    auto products =
        server::ProductCatalog::Load(server::DefaultAssetDir() / "products.json", &error);
    ASSERT_TRUE(products) << error;
    const auto& catalogue = Bus::RechargeProductCatalog::Of(engine);
    ASSERT_FALSE(catalogue.AllProducts().empty());
    for (const Bus::RechargeProductDefinition* product : catalogue.AllProducts()) {
        SCOPED_TRACE(product->Id());
        int coins = 0;
        ASSERT_TRUE(CoinPacks::TryGetCoinAmountForSlot(product->SlotId, coins));
        EXPECT_EQ(products->Coins(product->Id()), coins);
    }

    EXPECT_EQ(server::Settings{}.cloudSaveKey, Bus::GoogleSdkLocalConfig::Load().GetCloudSaveKey());
    EXPECT_EQ(server::Settings{}.levelCount, GameEconomy::ShippedLevelCount);
}
