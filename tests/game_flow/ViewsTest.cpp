/*
 * Checks what ends up drawn over the game and for how long: opened views, floating messages and a
 * click blocker. LoadViewObj finds or builds one overlay canvas and hangs each view under it.
 * TopLayerView hands a message to the game's own toast when there is one and otherwise to
 * RuntimeToastOverlay, which builds itself on first use. Each test first makes its own engine,
 * bare or inside a FlowWorld, because the static calls that follow act on the current engine. Time
 * passes only through Step and RunFor, so fades and timeouts are exact sums of simulated seconds.
 */
#include <gtest/gtest.h>

#include "app/GameplayHud.h"
#include "bus/views/RuntimeToastOverlay.h"
#include "bus/views/TopLayerView.h"
#include "bus/views/UIBlock.h"
#include "bus/views/ViewManager.h"
#include "game/audio/Toast.h"
#include "game/audio/ToastAnimation.h"
#include "game_flow/FlowWorld.h"
#include "host/Log.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/events/GraphicRaycaster.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Image.h"

using Bus::RuntimeToastOverlay;
using Bus::TopLayerView;
using Bus::ViewManager;
using tangle::testing::FlowWorld;

namespace {

// Builds a canvas that belongs to the scene rather than to ViewManager. The raycaster is there so
// that elements under the canvas can be hit by pointer events, which the UIBlock test relies on.
host::ui::Canvas* SceneLayer(int sortingOrder) {
    auto* object = host::GameObject::Create("GameCanvas");
    host::ui::RectTransform::Of(object);
    auto* canvas = object->AddComponent<host::ui::Canvas>();
    canvas->sortingOrder = sortingOrder;
    object->AddComponent<host::ui::GraphicRaycaster>();
    return canvas;
}

// Needs a message to have been shown on the current engine first, since the overlay instance is
// dereferenced without a check.
float Alpha() {
    return RuntimeToastOverlay::Instance()->canvasGroup->alpha;
}

} // namespace

// With no template registered, opening a view still succeeds: the caller gets a placeholder whose
// name is the path with its slash turned into an underscore. The same call has to create the
// layer, its scaler and the event system, as the engine starts with none of them.
TEST(ViewManager, MissingTemplateGivesAStretchedEmptyElementNamedAfterThePath) {
    host::Engine engine;
    host::GameObject* view = ViewManager::LoadViewObj("UI/LoadingView", 2000);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name(), "UI_LoadingView");
    auto* rect = host::ui::RectTransform::Of(view);
    EXPECT_EQ(rect->anchorMin().x, 0.f);
    EXPECT_EQ(rect->anchorMax().y, 1.f);
    EXPECT_EQ(rect->offsetMin().x, 0.f);
    auto* layer = ViewManager::OverlayCanvas();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->gameObject()->name(), "SdkCanvas");
    EXPECT_EQ(view->transform()->parent(), layer->gameObject()->transform());
    auto* scaler = layer->GetComponent<host::ui::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    // Halfway between fitting the width and fitting the height.
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    EXPECT_FLOAT_EQ(scaler->referenceResolution.x, 1080.f);
    EXPECT_NE(engine.Find("EventSystem"), nullptr);
}

// The template adds exactly one child, so a child count of 1 tells an instantiated template from
// the empty placeholder of the test above.
TEST(ViewManager, RegisteredTemplateIsInstantiatedOnTheLayer) {
    host::Engine engine;
    engine.RegisterTemplate("UI/Common/GiftCode", [](host::GameObject& root) {
        host::ui::RectTransform::Of(&root);
        host::GameObject::Create("Content", root.transform());
    });
    host::GameObject* view = ViewManager::LoadViewObj("UI/Common/GiftCode", 2000);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->transform()->childCount(), 1);
    EXPECT_EQ(view->transform()->parent(), ViewManager::OverlayCanvas()->gameObject()->transform());
}

// On a layer that ViewManager made itself the order is overwritten, not kept at the maximum: 5000
// followed by 2000 leaves 2000. Between views on that layer the sibling order decides, so the
// newest must be the last child.
TEST(ViewManager, TheLastOpenerSetsTheLayersSortingOrderAndLaterViewsDrawOnTop) {
    host::Engine engine;
    ViewManager::LoadViewObj("UI/LoginGatewayView", 5000);
    host::GameObject* loading = ViewManager::LoadViewObj("UI/LoadingView", 2000);
    EXPECT_EQ(ViewManager::OverlayCanvas()->sortingOrder, 2000);
    auto* layer = ViewManager::OverlayCanvas()->gameObject()->transform();
    EXPECT_EQ(layer->GetChild(layer->childCount() - 1), loading->transform());
}

// A canvas the scene already has is reused instead of building a second one. Its order becomes the
// larger of its own and the requested one: 10 asked for 2000 gives 2000, while 3000 stays 3000.
// This differs from a self-made layer, whose order can go down.
TEST(ViewManager, AdoptsTheScenesLayerRaisingButNeverLoweringItsOrder) {
    for (auto [own, expected] : {std::pair{10, 2000}, std::pair{3000, 3000}}) {
        // A fresh engine for each pair, so the canvas adopted in the first round cannot be found
        // in the second.
        host::Engine engine;
        host::ui::Canvas* scene = SceneLayer(own);
        ViewManager::LoadViewObj("UI/LoadingView", 2000);
        EXPECT_EQ(ViewManager::OverlayCanvas(), scene);
        EXPECT_EQ(scene->sortingOrder, expected) << own;
    }
}

TEST(ViewManager, LayerIsForgottenWithItsScene) {
    host::Engine engine;
    engine.RegisterScene("A", [] {});
    ViewManager::LoadViewObj("UI/LoadingView", 2000);
    ASSERT_TRUE(ViewManager::OverlayCanvas());
    engine.LoadScene("A");
    // The scene change is checked after a frame has run. The layer must then read as empty rather
    // than as a pointer to a destroyed canvas, so that the next view can build a new one.
    engine.Step(1 / 60.f);
    EXPECT_FALSE(ViewManager::OverlayCanvas());
    EXPECT_NE(engine.Find("EventSystem"), nullptr) << "the event system survives";
}

// ClearInfo asks the registered predicates about each view, so a kind of view that no predicate
// matches stays open until CloseView is called on it.
TEST(ViewManager, ClearInfoRemovesOnlyTheRegisteredKindsOfView) {
    host::Engine engine;
    ViewManager::RegisterClearedView(
        [](const host::GameObject& g) { return g.name() == "UI_LoadingView"; });
    host::GameObject* loading = ViewManager::LoadViewObj("UI/LoadingView", 2000);
    host::GameObject* settings = ViewManager::LoadViewObj("UI/Common/Setting", 2000);
    // Taken before anything is destroyed: a Ref turns false when its object goes, whereas the raw
    // pointers would be left dangling and could not be tested.
    host::Ref<host::GameObject> loadingRef(loading), settingsRef(settings);
    ViewManager::ClearInfo();
    EXPECT_FALSE(loadingRef);
    EXPECT_TRUE(settingsRef) << "the settings view is not in the list";
    ViewManager::CloseView(settings);
    EXPECT_FALSE(settingsRef);
    // Closing a null view is allowed and does nothing.
    ViewManager::CloseView(nullptr);
}

TEST(TopLayerView, WithoutTheGameToastUsesTheRuntimeOverlayAndLogs) {
    host::Engine engine;
    host::LogCapture log;
    // A key without a translation is shown as it stands, while payment_processing below is looked
    // up and replaced by its text.
    TopLayerView::FloatingText("no_such_key");
    ASSERT_TRUE(RuntimeToastOverlay::Instance());
    EXPECT_EQ(RuntimeToastOverlay::Instance()->messageText->text, "no_such_key");
    EXPECT_TRUE(log.Contains("no_such_key"));
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    TopLayerView::FloatingText("payment_processing");
    EXPECT_EQ(RuntimeToastOverlay::Instance()->messageText->text, "Processing purchase...");
}

// Both entry points drop an empty message before the overlay is even built, hence no instance at
// all rather than an invisible one.
TEST(TopLayerView, EmptyMessageShowsNothing) {
    host::Engine engine;
    TopLayerView::FloatingTextRaw("");
    TopLayerView::FloatingText("");
    EXPECT_FALSE(RuntimeToastOverlay::Instance());
}

// The two presenters exclude each other: once the game's toast has taken the message, the runtime
// overlay must not be created, or the text would appear twice.
TEST(TopLayerView, UsesTheGameToastWhenThereIsOne) {
    FlowWorld world;
    world.AddEconomy();
    TopLayerView::FloatingTextRaw("Level Skipped");
    EXPECT_EQ(world.LastToast(), "Level Skipped");
    EXPECT_FALSE(RuntimeToastOverlay::Instance());
    EXPECT_EQ(world.audio().CountPlays("Toast"), 1u);
}

TEST(RuntimeToastOverlay, IsBuiltOnceAsAnInputFreeLayer) {
    host::Engine engine;
    RuntimeToastOverlay::Show("Hello");
    host::GameObject* root = engine.Find("RuntimeToastOverlay");
    ASSERT_NE(root, nullptr);
    auto* canvas = root->GetComponent<host::ui::Canvas>();
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 2000);
    // Without a raycaster the overlay cannot catch pointer input, so the game beneath stays
    // clickable while a message is up.
    EXPECT_EQ(root->GetComponent<host::ui::GraphicRaycaster>(), nullptr);
    host::GameObject* panel = root->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(panel->name(), "Panel");
    auto* rect = host::ui::RectTransform::Of(panel);
    EXPECT_FLOAT_EQ(rect->anchorMin().y, 0.2f);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 760.f);
    EXPECT_FLOAT_EQ(panel->GetComponent<host::ui::Image>()->color.a, 0.78f);
    auto* text = RuntimeToastOverlay::Instance()->messageText.get();
    EXPECT_EQ(text->gameObject()->name(), "Message");
    EXPECT_EQ(text->fontSize, 30);
    EXPECT_EQ(text->font, "Arial.ttf");
    EXPECT_FALSE(text->raycastTarget);

    // Loading another scene would destroy an ordinary object. Comparing with the first root shows
    // that the overlay survived and was not rebuilt by the second Show.
    engine.RegisterScene("Next", [] {});
    engine.LoadScene("Next");
    engine.Step(1 / 60.f);
    RuntimeToastOverlay::Show("Again");
    EXPECT_EQ(RuntimeToastOverlay::Instance()->gameObject(), root) << "kept across scenes";
}

TEST(RuntimeToastOverlay, ANewMessageRestartsTheTwoSecondsOfRealTime) {
    host::Engine engine;
    RuntimeToastOverlay::Show("first");
    engine.RunFor(1.f);
    RuntimeToastOverlay::Show("second");
    engine.RunFor(1.5f);
    EXPECT_FLOAT_EQ(Alpha(), 1.f) << "2.5 s after the first, 1.5 s after the second";
    EXPECT_EQ(RuntimeToastOverlay::Instance()->messageText->text, "second");
    // Now 3.1 s in, 2.1 s after the second message. Had the first timer kept running, the overlay
    // would already have gone at 2 s.
    engine.RunFor(0.6f);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
}

TEST(RuntimeToastOverlay, HidesOnRealTimeEvenWhenTheGameIsPaused) {
    host::Engine engine;
    // A timer counting scaled time would stand still here and leave the message up for good.
    engine.Time().timeScale = 0;
    RuntimeToastOverlay::Show("paused");
    engine.RunFor(2.1f);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
}

TEST(UIBlock, SwallowsClicksSoTheyGoNoFurther) {
    host::Engine engine;
    host::Screen::SetSize(540, 960);
    auto* canvas = SceneLayer(0)->gameObject();
    canvas->AddComponent<host::ui::CanvasScaler>();
    auto* blocker = host::GameObject::Create("Blocker", canvas->transform());
    auto* rect = host::ui::RectTransform::Of(blocker);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    // Gives the blocker a graphic for the raycast to hit; stretched to all four edges, it covers
    // the whole canvas.
    blocker->AddComponent<host::ui::Image>();
    auto* block = blocker->AddComponent<Bus::UIBlock>();
    host::ui::Ui::EnsureEventSystem();
    engine.Step(1 / 60.f);
    auto* events = host::ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    using host::PointerEvent;
    // The middle of the 540 by 960 screen. A press and a release on the same element make one
    // click, so the counter ends at 1, not 2.
    EXPECT_TRUE(events->HandlePointer({PointerEvent::Type::Down, {270, 480}}));
    EXPECT_TRUE(events->HandlePointer({PointerEvent::Type::Up, {270, 480}}));
    EXPECT_EQ(block->swallowedClicks, 1);
}

TEST(Toast, ASentenceWrapsAndShrinksToStayWholeInsideTheToast) {
    FlowWorld world;
    world.AddEconomy();
    auto& toast = *tangle::Toast::Instance();
    const std::string sentence =
        "Online sign-in expired. Playing offline; progress stays on this device.";
    toast.ShowToast(sentence);
    host::ui::Text& text = *toast.text;
    EXPECT_EQ(text.text, sentence);
    const float width = host::ui::RectTransform::Of(text.gameObject())->rect().width;
    EXPECT_LE(width, 700.f);
    EXPECT_EQ(text.horizontalOverflow, host::ui::HorizontalWrapMode::Wrap);
    EXPECT_TRUE(text.resizeTextForBestFit);
    EXPECT_EQ(text.resizeTextMinSize, 28);
    const auto& layout = text.layout();
    EXPECT_FALSE(layout.truncated);
    EXPECT_GT(layout.lines.size(), 1u);
    // Wrapping may swap spaces for line breaks, so both are removed before comparing; what remains
    // must match letter for letter.
    auto letters = [](std::string t) {
        std::erase_if(t, [](char c) { return c == ' ' || c == '\n'; });
        return t;
    };
    EXPECT_EQ(letters(layout.VisibleText()), letters(sentence));
    EXPECT_EQ(toast.toastAnim->triggerCount, 1);

    // Only text beyond what the box holds at the smallest size is cut.
    toast.ShowToast(std::string(400, 'W'));
    EXPECT_EQ(text.layout().fontSize, 28);
    EXPECT_TRUE(text.layout().truncated);
}

// The alpha is read at 0.5 s, when the toast is fully shown, and at 2.5 s, when it is gone.
// Showing it again must trigger the animation and the sound a second time.
TEST(Toast, ShortMessageKeepsItsSizeAndTheAnimationShowsThenHides) {
    FlowWorld world;
    world.AddEconomy();
    auto& toast = *tangle::Toast::Instance();
    toast.ShowToast("Not Enough Coins");
    EXPECT_EQ(toast.text->layout().fontSize, int(toast.defaultFontSize));
    world.engine.RunFor(0.5f);
    EXPECT_FLOAT_EQ(toast.toastAnim->group->alpha, 1.f);
    EXPECT_TRUE(toast.toastAnim->IsShowing());
    world.engine.RunFor(2.f);
    EXPECT_FLOAT_EQ(toast.toastAnim->group->alpha, 0.f);
    toast.ShowToast("again");
    EXPECT_EQ(toast.toastAnim->triggerCount, 2);
    EXPECT_EQ(world.audio().CountPlays("Toast"), 2u);
}
