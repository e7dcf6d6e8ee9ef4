/*
 * Checks the state that elements show after their settings or the pointer change: combined group
 * alpha, the covered part of a filled image, a button's selection state, canvas order and scroll
 * reports. Group and image values are read straight after a property is set, with no frame in
 * between. Pointer moves are only queued by Post, so a Frame must follow before the state is read.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/ScrollRect.h"

using namespace host;
using namespace host::ui;
using uitest::UiWorld;

TEST(CanvasGroup, AlphaMultipliesDownTheTreeAndSwitchesInherit) {
    UiWorld w;
    Image* panel = Ui::Panel(w.canvas, "Panel", Placement::Fill(), Color{0, 0, 0, 0.78f});
    Image* inner = Ui::Panel(panel->gameObject(), "Inner", Placement::Fill());
    auto* outer = panel->gameObject()->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    auto* nested = inner->gameObject()->AddComponent<CanvasGroup>();
    nested->alpha = 0.5f;
    EXPECT_FLOAT_EQ(panel->DrawColor().a, 0.39f);
    // The inner panel takes both groups, 0.5 · 0.5 = 0.25, but not the 0.78 of its parent's own
    // colour. Groups pass down the tree; colours do not.
    EXPECT_FLOAT_EQ(inner->DrawColor().a, 0.25f);
    outer->interactable = false;
    EXPECT_FALSE(CanvasGroup::Combined(inner->gameObject()).interactable);
    // Ignoring the parents cuts off everything they contribute, so the alpha goes back to 0.5 and
    // the outer group's interactable switch no longer counts.
    nested->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(inner->DrawColor().a, 0.5f);
    EXPECT_TRUE(CanvasGroup::Combined(inner->gameObject()).interactable);
    nested->SetEnabled(false);
    EXPECT_FLOAT_EQ(inner->DrawColor().a, 0.5f); // only the outer group now
}

TEST(Image, FilledImagesCoverTheirFraction) {
    UiWorld w;
    Image* bar = Ui::Panel(w.canvas, "Bar", Placement::At({0.5f, 0.5f}, {200, 20}));
    // As long as the type is not Filled, the fill settings have no effect and the whole rectangle
    // is covered.
    EXPECT_EQ(bar->FilledRect(), bar->rectTransform()->rect());
    bar->type = Image::Type::Filled;
    bar->fillAmount = 1.5f;
    // A fill amount above 1 is held at 1 when it is used.
    EXPECT_FLOAT_EQ(bar->EffectiveFill(), 1);
    bar->fillAmount = 0.25f;
    // A quarter of the 200 units is 50, measured from the left edge at -100.
    EXPECT_EQ(bar->FilledRect(), (Rect{-100, -10, 50, 20}));
    bar->fillOrigin = 1;
    EXPECT_EQ(bar->FilledRect(), (Rect{50, -10, 50, 20}));
    // The origin is still 1, which now means the top: a quarter of 20 is 5, so the strip runs from
    // y = 5 to 10.
    bar->fillMethod = Image::FillMethod::Vertical;
    EXPECT_EQ(bar->FilledRect(), (Rect{-100, 5, 200, 5}));
}

TEST(Selectable, HoverHighlightsAndSelectionSticks) {
    UiWorld w;
    Button* b = Ui::Button(w.canvas, "B", Placement::At({0.5f, 0.5f}, {200, 100}), "B");
    w.Post(PointerEvent::Type::Move, {540, 960});
    w.Frame();
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Highlighted);
    EXPECT_TRUE(w.events()->IsPointerOverGameObject());
    w.Post(PointerEvent::Type::Move, {10, 10});
    w.Frame();
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Normal);
    EXPECT_FALSE(w.events()->IsPointerOverGameObject());
    w.Tap({540, 960});
    EXPECT_EQ(w.events()->currentSelectedGameObject(), b->gameObject());
    // The pointer has to leave first, because hovering would show its own state in place of the
    // selected one.
    w.Post(PointerEvent::Type::Move, {10, 10});
    w.Frame();
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Selected);
    w.Tap({10, 10}); // a press on nothing clears the selection
    EXPECT_EQ(w.events()->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Normal);
}

TEST(EventSystem, NestedCanvasesSortOnlyWithOverride) {
    UiWorld w;
    GameObject* high = Ui::Canvas("High", 10);
    Image* cover = Ui::Panel(high, "Cover", Placement::Fill());
    RectTransform* holder = Ui::Element(w.canvas, "Holder", Placement::Fill());
    auto* nested = holder->gameObject()->AddComponent<Canvas>();
    Image* popup = Ui::Panel(holder->gameObject(), "Popup", Placement::Fill());
    // Without the override the nested canvas stays in its parent's layer, beneath the canvas with
    // order 10.
    EXPECT_EQ(w.events()->RaycastTop({540, 960}), cover->gameObject());
    nested->overrideSorting = true;
    nested->sortingOrder = 20;
    EXPECT_EQ(w.events()->RaycastTop({540, 960}), popup->gameObject());
}

TEST(ScrollRect, ReportsMovesOncePerFrame) {
    UiWorld w;
    ScrollRect* s = Ui::ScrollView(w.canvas, "List", Placement::At({0.5f, 0.5f}, {400, 300}));
    Ui::Panel(s->content->gameObject(), "Row", Placement::Fill())
        ->gameObject()
        ->AddComponent<LayoutElement>()
        ->preferredHeight = 900;
    std::vector<Vec2> seen;
    s->onValueChanged.AddListener([&](Vec2 p) { seen.push_back(p); });
    w.Frame();
    // The first layout pass places the content but must not be reported as a move.
    EXPECT_TRUE(seen.empty());
    s->SetVerticalNormalizedPosition(0);
    w.Frame();
    // The second frame changes nothing, so the list still holds one report after it.
    w.Frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].y, 0, 1e-4f);
}
