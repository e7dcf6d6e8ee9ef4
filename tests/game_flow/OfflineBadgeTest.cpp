// The level screen's offline badge: shown while the game does not reach its server, with a
// toast when that is found and when it changes back.
#include <gtest/gtest.h>

#include "app/startup/OfflineBadge.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "game_flow/FlowWorld.h"

using tangle::startup::OfflineBadge;
using tangle::testing::GameplayWorld;
using K = Bus::CustomLanguageKey;

TEST(OfflineBadge, ShowsWhileOfflineAndToastsEachChange) {
    GameplayWorld w("quick_win");
    w.facade.Flow().online = false;
    w.Load();
    w.Frame();
    auto badges = w.engine.FindObjectsOfType<OfflineBadge>();
    ASSERT_EQ(badges.size(), 1u);
    OfflineBadge* badge = badges.front();
    EXPECT_TRUE(badge->Shown());
    EXPECT_EQ(w.LastToast(), Bus::ConfigCtrl::GetStringByKey(K::OnlineNowOffline));

    w.facade.Flow().online = true;
    w.Frame();
    EXPECT_FALSE(badge->Shown());
    EXPECT_EQ(w.LastToast(), Bus::ConfigCtrl::GetStringByKey(K::OnlineBackOnline));
}

TEST(OfflineBadge, AnOnlineStartShowsNoBadgeAndNoToast) {
    GameplayWorld w("quick_win");
    w.Load();
    w.Frame();
    auto badges = w.engine.FindObjectsOfType<OfflineBadge>();
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_FALSE(badges.front()->Shown());
    EXPECT_EQ(w.LastToast(), "");
}
