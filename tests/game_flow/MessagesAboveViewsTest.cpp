// A floating message is never drawn under an online view: the shared view layer adopts the
// game's canvas and raises it, and the game's toast must still end up above it.
#include <gtest/gtest.h>

#include "bus/loading/LoadingView.h"
#include "bus/views/TopLayerView.h"
#include "bus/views/ViewManager.h"
#include "game/audio/Toast.h"
#include "game_flow/FlowWorld.h"
#include "host/ui/tree/Canvas.h"

using namespace tangle;
using namespace tangle::testing;

TEST(TopLayerView, GameToastStaysAboveTheLoadingViewOpenInTheGameScene) {
    GameplayWorld w("quick_win");
    w.Load();
    ASSERT_TRUE(Bus::LoadingView::OpenView());
    host::ui::Canvas* views = Bus::ViewManager::OverlayCanvas();
    ASSERT_TRUE(views);
    EXPECT_EQ(views->gameObject()->name(), "GameCanvas") << "the game's layer was adopted";
    EXPECT_EQ(views->sortingOrder, Bus::LoadingView::SortingOrder);
    Bus::TopLayerView::FloatingTextRaw("Level Skipped");
    EXPECT_EQ(w.LastToast(), "Level Skipped");
    auto* toastLayer = Toast::Instance(w.engine)->GetComponent<host::ui::Canvas>();
    ASSERT_TRUE(toastLayer);
    EXPECT_GT(toastLayer->sortingOrder, views->sortingOrder);
}
