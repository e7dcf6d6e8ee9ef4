/*
 * Drives pointer input through a UiWorld and checks which interface element receives it. Some
 * tests ask the event system directly what lies under a point. Others press, release or drag and
 * then look at the effects: names gathered by Clicks, the counter in ClickSink, a button's tint or
 * the position of scrolled content. Points are screen pixels with the origin at the bottom left,
 * so y grows upwards. Input and layout changes take effect through the world's frames, so tests
 * that depend on layout or fades run frames before they measure.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "host/input/TapTarget.h"
#include "host/render/Camera.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/RectMask2D.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/ScrollRect.h"

using namespace host;
using namespace host::ui;
using uitest::Middle;
using uitest::UiWorld;

namespace {

// The listeners made here capture this, so a Clicks object must stay at the same address for as
// long as its buttons can be clicked.
struct Clicks {
    std::vector<std::string> names;
    // With the default size and offset the button covers Middle, so a tap there hits it. The name
    // is captured by value and also serves as the label text.
    Button* Make(GameObject* parent, const std::string& name, Vec2 size = {200, 100},
                 Vec2 at = {}) {
        return Ui::Button(parent, name, Placement::At({0.5f, 0.5f}, size, at), name,
                          [this, name] { names.push_back(name); });
    }
};

// Swallows clicks and counts them, like a modal blocker.
class ClickSink : public ComponentOf<ClickSink>, public IPointerClickHandler {
  public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

} // namespace

TEST(EventSystem, LaterSiblingsAndHigherLayersAreOnTop) {
    UiWorld w;
    Image* below = Ui::Panel(w.canvas, "Below", Placement::Fill());
    Image* above = Ui::Panel(w.canvas, "Above", Placement::At({0.5f, 0.5f}, {100, 100}));
    EXPECT_EQ(w.events()->RaycastTop(Middle), above->gameObject());
    // The point (10, 10) lies outside the centred 100 × 100 panel, so only the filling panel can
    // answer.
    EXPECT_EQ(w.events()->RaycastTop({10, 10}), below->gameObject());
    // The list runs from front to back, so its first entry agrees with RaycastTop.
    EXPECT_EQ(w.events()->RaycastAll(Middle), (std::vector<Graphic*>{above, below}));

    GameObject* top = Ui::Canvas("Top", 5);
    Image* overlay = Ui::Panel(top, "Overlay", Placement::At({0.5f, 0.5f}, {10, 10}));
    EXPECT_EQ(w.events()->RaycastTop(Middle), overlay->gameObject());
    // The new order counts at the next raycast without a frame in between. At -1 the whole canvas
    // drops behind the world's own canvas, and its panel with it.
    top->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(w.events()->RaycastTop(Middle), above->gameObject());
    // A layer without a raycaster takes no input at all.
    GameObject* toast = Ui::Canvas("Toast", 100, false);
    Ui::Panel(toast, "Panel", Placement::Fill());
    EXPECT_EQ(w.events()->RaycastTop(Middle), above->gameObject());
}

TEST(EventSystem, SkipsWhatCannotBeHit) {
    UiWorld w;
    Image* back = Ui::Panel(w.canvas, "Back", Placement::Fill());
    // Each case gives one reason for a panel to let the pointer through, applied to a panel that
    // could be hit until then.
    struct Case {
        const char* what;
        std::function<void(Image*)> spoil;
    };
    const Case cases[] = {
        {"not a raycast target", [](Image* i) { i->raycastTarget = false; }},
        {"inactive", [](Image* i) { i->gameObject()->SetActive(false); }},
        {"disabled graphic", [](Image* i) { i->SetEnabled(false); }},
        {"group that does not block",
         [](Image* i) { i->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"parent inactive",
         [](Image* i) { i->transform()->parent()->gameObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        // A holder per case gives the "parent inactive" case something to switch off without
        // touching the canvas, which would take Back out of reach as well.
        RectTransform* holder = Ui::Element(w.canvas, "Holder", Placement::Fill());
        Image* front = Ui::Panel(holder->gameObject(), "Front", Placement::Fill());
        // This must hold before the panel is spoiled. Otherwise a front panel that was never in
        // reach would let the next check pass for the wrong reason.
        ASSERT_EQ(w.events()->RaycastTop(Middle), front->gameObject());
        c.spoil(front);
        EXPECT_EQ(w.events()->RaycastTop(Middle), back->gameObject()) << c.what;
        w.engine.Destroy(holder->gameObject());
    }
    // Transparent graphics still take the pointer (invisible touch targets).
    Image* clear = Ui::Panel(w.canvas, "Clear", Placement::Fill(), Color::Clear());
    EXPECT_EQ(w.events()->RaycastTop(Middle), clear->gameObject());
}

TEST(EventSystem, MasksClipHits) {
    UiWorld w;
    Image* viewport = Ui::Panel(w.canvas, "Viewport", Placement::At({0.5f, 0.5f}, {100, 100}));
    viewport->gameObject()->AddComponent<RectMask2D>();
    Image* row = Ui::Panel(viewport->gameObject(), "Row", Placement::At({0.5f, 0.5f}, {100, 500}));
    EXPECT_EQ(w.events()->RaycastTop(Middle), row->gameObject());
    // The row spans y from 710 to 1210, so 1160 is inside it, but the viewport ends at 1010. The
    // mask alone makes this a miss.
    EXPECT_EQ(w.events()->RaycastTop({540, 960 + 200}), nullptr);
}

TEST(Button, ClicksWhenPressedAndReleasedOverIt) {
    UiWorld w;
    Clicks c;
    Button* b = c.Make(w.canvas, "Start");
    w.Tap(Middle);
    EXPECT_EQ(c.names, (std::vector<std::string>{"Start"}));
    // Released elsewhere: no click.
    w.Press(Middle);
    w.Release({10, 10});
    EXPECT_EQ(c.names.size(), 1u);
    // Its label is hit but the click reaches the button.
    EXPECT_EQ(w.events()->RaycastTop(Middle), b->gameObject());
    // The label lets the pointer through until this flag is set, as the check above shows.
    // Afterwards the label is the top hit, and the tap has to climb from it to the button above it
    // in the tree.
    b->gameObject()->GetComponentInChildren<Text>()->raycastTarget = true;
    EXPECT_NE(w.events()->RaycastTop(Middle), b->gameObject());
    w.Tap(Middle);
    EXPECT_EQ(c.names.size(), 2u);
}

TEST(Button, DoesNothingWhenNotInteractable) {
    UiWorld w;
    Clicks c;
    Button* b = c.Make(w.canvas, "Shuffle");
    b->interactable = false;
    w.Tap(Middle);
    EXPECT_FALSE(b->Click());
    b->interactable = true;
    // The group sits on the canvas, not on the button, so the button's own flag is true here and
    // the refusal comes from an ancestor.
    auto* group = w.canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    w.Tap(Middle);
    EXPECT_FALSE(b->Click());
    EXPECT_TRUE(c.names.empty());
    group->interactable = true;
    EXPECT_TRUE(b->Click());
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(b->Click());
    // Just one of the attempts ran the listener: the Click made while the button's flag, the
    // group's flag and the active state were all on.
    EXPECT_EQ(c.names.size(), 1u);
}

TEST(Button, ListenersAreCountedAndRemovable) {
    UiWorld w;
    Button* b = Ui::Button(w.canvas, "B", Placement::At({0.5f, 0.5f}, {10, 10}), "");
    int runs = 0;
    ListenerId id = b->onClick.AddListener([&] { ++runs; });
    b->onClick.AddListener([&] { runs += 10; });
    EXPECT_EQ(b->onClick.ListenerCount(), 2u);
    b->Click();
    b->onClick.RemoveListener(id);
    b->Click();
    // The first click runs both listeners (1 + 10) and the second only the remaining one (10),
    // which gives 21.
    EXPECT_EQ(runs, 21);
    b->onClick.RemoveAllListeners();
    EXPECT_EQ(b->onClick.ListenerCount(), 0u);
}

TEST(Button, TintsItsImageByState) {
    UiWorld w;
    Button* b = Ui::Button(w.canvas, "B", Placement::At({0.5f, 0.5f}, {200, 100}), "B");
    b->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->colors.disabledColor = {1, 0, 0, 0.5f};
    b->colors.fadeDuration = 0.1f;
    auto* image = b->gameObject()->GetComponent<Image>();
    EXPECT_EQ(image->DrawColor(), Color::White());
    w.Press(Middle);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Pressed);
    // Running for 0.2 s outlasts the 0.1 s fade, so the exact target colour can be compared.
    w.engine.RunFor(0.2f);
    EXPECT_EQ(image->DrawColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
    w.Release(Middle);
    b->interactable = false;
    w.Frame(); // the layout pass notices and starts the fade
    Color mid = image->DrawColor();
    // The disabled colour has no green. Some green left after one frame shows that the tint is
    // fading and has not jumped to its end.
    EXPECT_GT(mid.g, 0.f);
    w.engine.RunFor(0.2f);
    EXPECT_EQ(image->DrawColor(), (Color{1, 0, 0, 0.5f}));
}

TEST(EventSystem, InterfacePressesNeverReachTapTargets) {
    UiWorld w;
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    auto* board = GameObject::Create("Roll");
    board->transform()->SetPosition({0, 0, 10});
    int taps = 0;
    board->AddComponent<TapTarget>()->onTap = [&] { ++taps; };
    Clicks c;
    c.Make(w.canvas, "Tool", {200, 100}, {0, 0});
    w.Tap(Middle);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(c.names.size(), 1u);
    c.names.clear();
    // With the button gone, the same tap must reach the board. Without this half, the zero above
    // would also pass for a board that no tap could hit.
    w.engine.Destroy(GameObject::Find("Tool"));
    w.Tap(Middle);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(w.events()->IsPointerOverGameObject());
}

TEST(EventSystem, ClickHandlersSwallowClicks) {
    UiWorld w;
    Clicks c;
    c.Make(w.canvas, "Behind");
    // Created after the button, the blocker lies in front of it and takes the hit even though it
    // is half transparent.
    Image* blocker = Ui::Panel(w.canvas, "Blocker", Placement::Fill(), Color{0, 0, 0, 0.5f});
    auto* sink = blocker->gameObject()->AddComponent<ClickSink>();
    w.Tap(Middle);
    EXPECT_EQ(sink->clicks, 1);
    EXPECT_TRUE(c.names.empty());
    EXPECT_TRUE(w.events()->IsPointerOverGameObject());
}

TEST(EventSystem, DraggingAScrollViewCancelsTheButtonPress) {
    UiWorld w;
    ScrollRect* s = Ui::ScrollView(w.canvas, "Scroll", Placement::At({0.5f, 0.5f}, {400, 400}));
    // Free movement without inertia makes the content follow the drag exactly, with no limit
    // pulling it back and no coasting after the release.
    s->movementType = ScrollRect::MovementType::Unrestricted;
    s->inertia = false;
    RectTransform* content = s->content;
    Clicks c;
    Button* row = c.Make(content->gameObject(), "Row");
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100;
    // The row's place has to be settled by a layout pass before its centre is read, or the drag
    // could start beside it.
    w.Frame();
    Vec2 at = UiWorld::Centre(row->rectTransform());
    w.Drag(at, at - Vec2{0, 60});
    EXPECT_TRUE(c.names.empty());
    // The whole 60 units arrive at the content; nothing is held back for the distance it takes to
    // recognise a drag.
    EXPECT_NEAR(content->anchoredPosition().y, -60, 1e-3f);
    // A small wobble stays a click.
    w.Drag(at - Vec2{0, 60}, at - Vec2{0, 64});
    // The row moved 60 down with its content, so the second drag starts there. Its 4 pixels are
    // too few to count as a drag.
    EXPECT_EQ(c.names.size(), 1u);
}

TEST(EventSystem, ScaledElementsAreHitWhereTheyAreDrawn) {
    UiWorld w;
    Image* card = Ui::Panel(w.canvas, "Card", Placement::At({0.5f, 0.5f}, {760, 500}));
    card->transform()->SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(card->rectTransform()->ScreenRect(), (Rect{540 - 190, 960 - 125, 380, 250}));
    // At half scale the card spans x from 350 to 730, so 720 hits and 740 misses. Unscaled it
    // would reach 920 and take both.
    EXPECT_EQ(w.events()->RaycastTop({540 + 180, 960}), card->gameObject());
    EXPECT_EQ(w.events()->RaycastTop({540 + 200, 960}), nullptr);
}
