/*
 * Checks how anchors, pivots, offsets and canvas scale turn into rectangles, and that these
 * survive resizing, copying and reparenting. Two kinds of rectangle are compared: rect() is in the
 * element's own units and measured from its pivot, while ScreenRect() is in screen pixels from the
 * bottom left. The two differ by the canvas scale, which is 1 on a 1080 × 1920 screen. Changes
 * made to an element can be read back at once, but a new screen size needs a frame first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiWorld.h"
#include "host/ui/tree/CanvasScaler.h"

using namespace host;
using namespace host::ui;
using uitest::UiWorld;

namespace {

// Compares with a small tolerance, since scales that come from logarithms and roots seldom give
// exact floats.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

} // namespace

TEST(CanvasScaler, BlendsWidthAndHeightRatiosInLogSpace) {
    struct Case {
        Vec2 screen;
        float expected;
    };
    const Case cases[] = {
        {{1080, 1920}, 1.f}, {{540, 960}, 0.5f},
        {{2160, 3840}, 2.f}, {{1080, 960}, std::sqrt(0.5f)}, // 2^((0 + -1) / 2)
        {{300, 1728}, 0.5f},                                 // sqrt(300/1080 · 1728/1920)
    };
    // The scaler stands alone without a canvas, because ScaleFor works from the size it is given.
    // Its default reference is 1080 × 1920, which is why that screen gives 1.
    CanvasScaler scaler;
    for (const Case& c : cases)
        EXPECT_NEAR(scaler.ScaleFor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y;
    // On a 1080 × 960 screen the width ratio is 1 and the height ratio 0.5. Expand takes the
    // smaller of the two and Shrink the larger.
    scaler.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    EXPECT_NEAR(scaler.ScaleFor({1080, 960}), 0.5f, 1e-6f);
    scaler.screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
    EXPECT_NEAR(scaler.ScaleFor({1080, 960}), 1.f, 1e-6f);
    // In this mode the screen size has no influence and the factor is returned as it was set.
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 2;
    EXPECT_EQ(scaler.ScaleFor({1080, 960}), 2.f);
}

TEST(Canvas, RootRectIsTheScreenInReferenceUnits) {
    UiWorld w(1080, 1920);
    RectTransform* root = RectTransform::Of(w.canvas);
    // The root's pivot is its centre, so its own rectangle starts at minus half of its size.
    ExpectRect(root->rect(), -540, -960, 1080, 1920);
    ExpectRect(root->ScreenRect(), 0, 0, 1080, 1920);
    EXPECT_FLOAT_EQ(w.canvas->GetComponent<Canvas>()->scaleFactor(), 1);
}

TEST(Canvas, HalfSizeScreenHalvesEveryElement) {
    UiWorld w(540, 960);
    RectTransform* box = Ui::Element(w.canvas, "Box", Placement::At({0.5f, 0.5f}, {200, 100}));
    // The root keeps its 1080 × 1920 units; only the scale drops to 0.5.
    ExpectRect(RectTransform::Of(w.canvas)->rect(), -540, -960, 1080, 1920);
    ExpectRect(box->ScreenRect(), 270 - 50, 480 - 25, 100, 50);
}

TEST(Canvas, NarrowScreenGivesARootSixHundredUnitsWide) {
    UiWorld w(300, 1728);
    Rect root = RectTransform::Of(w.canvas)->rect();
    // The scale is 0.5 here, so 300 pixels make 600 units and 1728 make 3456.
    EXPECT_NEAR(root.width, 600, 1e-3f);
    EXPECT_NEAR(root.height, 3456, 1e-3f);
    // A stretched element follows the root; a fixed one keeps its units.
    RectTransform* full = Ui::Element(w.canvas, "Full", Placement::Fill(48));
    // The inset of 48 applies on both sides.
    EXPECT_NEAR(full->rect().width, 600 - 96, 1e-3f);
    RectTransform* card = Ui::Element(w.canvas, "Card", Placement::At({0.5f, 0.5f}, {760, 500}));
    // The card is 380 pixels wide on a screen of 300, so it starts at -40 and sticks out on both
    // sides. Fixed sizes are not squeezed to fit.
    ExpectRect(card->ScreenRect(), 150 - 190, 864 - 125, 380, 250);
}

TEST(Canvas, FollowsTheScreenWhenItIsResized) {
    UiWorld w(1080, 1920);
    RectTransform* corner =
        Ui::Element(w.canvas, "Corner", Placement::At({1, 1}, {100, 100}, {-60, -60}));
    // The centre lies 60 in from the top-right corner and half the size is 50, so the far edges
    // are 110 away from it.
    ExpectRect(corner->ScreenRect(), 1080 - 110, 1920 - 110, 100, 100);
    Screen::SetSize(2160, 3840);
    // The canvas picks up the new screen size during a frame. The scale then becomes 2, and the
    // 110 turn into 220 pixels while the anchored position stays as it was.
    w.Frame();
    EXPECT_EQ(corner->anchoredPosition(), (Vec2{-60, -60}));
    ExpectRect(corner->ScreenRect(), 2160 - 220, 3840 - 220, 200, 200);
}

TEST(RectTransform, AnchorsAndPivotPlaceTheRectangle) {
    UiWorld w;
    // A 400 × 200 parent centred on the screen: its bottom-left corner is at (340, 860).
    RectTransform* parent =
        Ui::Element(w.canvas, "Parent", Placement::At({0.5f, 0.5f}, {400, 200}));
    struct Case {
        Vec2 anchor, pivot, position;
        Rect screen;
    };
    // The last case shows the whole sum: the anchor is at 340 + 0.25 · 400 = 440 and 860 + 0.75 ·
    // 200 = 1010. The pivot is the top-left corner, so the box hangs 30 below that point.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {10, 20}, {350, 880, 50, 30}},
        {{0, 0}, {0.5f, 0.5f}, {0, 0}, {340 - 25, 860 - 15, 50, 30}},
        {{1, 1}, {1, 1}, {-5, -5}, {740 - 55, 1060 - 35, 50, 30}},
        {{0.5f, 0}, {0.5f, 0}, {0, 10}, {540 - 25, 870, 50, 30}},
        {{0.25f, 0.75f}, {0, 1}, {0, 0}, {440, 1010 - 30, 50, 30}},
    };
    for (const Case& c : cases) {
        RectTransform* r = Ui::Element(parent->gameObject(), "Child",
                                       Placement::At(c.anchor, {50, 30}, c.position, c.pivot));
        Rect s = r->ScreenRect();
        ExpectRect(s, c.screen.x, c.screen.y, c.screen.width, c.screen.height);
        // The anchor has no part in this rectangle; it depends on size and pivot alone.
        ExpectRect(r->rect(), -c.pivot.x * 50, -c.pivot.y * 30, 50, 30);
        EXPECT_EQ(r->anchoredPosition(), c.position);
    }
}

TEST(RectTransform, StretchedWithOffsets) {
    UiWorld w;
    RectTransform* parent =
        Ui::Element(w.canvas, "Parent", Placement::At({0.5f, 0.5f}, {400, 200}));
    RectTransform* r = Ui::Element(parent->gameObject(), "Inset", Placement::Fill());
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    EXPECT_EQ(r->offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(r->offsetMax(), (Vec2{-30, -40}));
    // The size delta is the difference of the offsets, -30 - 10 and -40 - 20. It is negative
    // because the element is smaller than the area its anchors span.
    EXPECT_EQ(r->sizeDelta(), (Vec2{-40, -60}));
    ExpectRect(r->ScreenRect(), 350, 880, 360, 140);
    // Growing the parent grows the stretched child and keeps its offsets.
    parent->SetSizeDelta({600, 300});
    EXPECT_EQ(r->offsetMin(), (Vec2{10, 20}));
    // The larger parent starts at (240, 810). The child gets 600 - 40 = 560 by 300 - 60 = 240.
    ExpectRect(r->ScreenRect(), 240 + 10, 810 + 20, 560, 240);
}

TEST(RectTransform, ParentChangesKeepChildrenAnchoredPositions) {
    UiWorld w;
    RectTransform* parent =
        Ui::Element(w.canvas, "Parent", Placement::At({0.5f, 0.5f}, {400, 200}));
    RectTransform* badge = Ui::Element(parent->gameObject(), "Badge",
                                       Placement::At({1, 1}, {40, 40}, {-10, -10}, {1, 1}));
    RectTransform* deep = Ui::Element(badge->gameObject(), "Dot", Placement::At({0, 0}, {4, 4}));
    ExpectRect(badge->ScreenRect(), 740 - 50, 1060 - 50, 40, 40);
    parent->SetPivot({0, 0});
    parent->SetSizeDelta({200, 100});
    EXPECT_EQ(badge->anchoredPosition(), (Vec2{-10, -10}));
    // The parent's pivot moved to its corner at the canvas centre.
    ExpectRect(parent->ScreenRect(), 540, 960, 200, 100);
    // The parent's top-right corner is at (740, 1060) both before and after the two changes, so a
    // badge anchored there must not move.
    ExpectRect(badge->ScreenRect(), 740 - 50, 1060 - 50, 40, 40);
    // The grandchild must follow too: it is centred on the badge's bottom-left corner at (690,
    // 1010).
    ExpectRect(deep->ScreenRect(), 690 - 2, 1010 - 2, 4, 4);
}

TEST(RectTransform, InsetFromEachParentEdge) {
    UiWorld w;
    RectTransform* parent =
        Ui::Element(w.canvas, "Parent", Placement::At({0.5f, 0.5f}, {400, 200}));
    RectTransform* r =
        Ui::Element(parent->gameObject(), "Bar", Placement::At({0.5f, 0.5f}, {10, 10}));
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 50);
    // Each call sets one axis and leaves the other alone, so the top and left insets add up to a
    // full placement.
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 30, 100);
    ExpectRect(r->ScreenRect(), 340 + 30, 1060 - 20 - 50, 100, 50);
    // Measuring from the opposite edges replaces the earlier placement completely; nothing of the
    // top and left insets may remain.
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 0, 100);
    r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 5, 10);
    ExpectRect(r->ScreenRect(), 740 - 100, 865, 100, 10);
}

TEST(RectTransform, SizeWithCurrentAnchorsKeepsStretchedAnchors) {
    UiWorld w;
    RectTransform* parent =
        Ui::Element(w.canvas, "Parent", Placement::At({0.5f, 0.5f}, {400, 200}));
    RectTransform* r =
        Ui::Element(parent->gameObject(), "Half", Placement::Stretch({0, 0}, {0.5f, 1}));
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
    EXPECT_NEAR(r->rect().width, 150, 1e-4f);
    EXPECT_EQ(r->anchorMax(), (Vec2{0.5f, 1}));
    // The anchors span half of 400, that is 200 units, so a width of 150 leaves a delta of -50.
    EXPECT_NEAR(r->sizeDelta().x, -50, 1e-4f);
}

TEST(RectTransform, TransformMovesShowInAnchoredPosition) {
    UiWorld w;
    RectTransform* r = Ui::Element(w.canvas, "Toast", Placement::At({0.5f, 0.2f}, {760, 120}));
    Vec3 start = r->transform()->localPosition();
    r->transform()->SetLocalPosition(start + Vec3{0, 50, 0});
    // Moving the plain transform must not get lost: the element works its anchored position out
    // again from where it now is.
    EXPECT_EQ(r->anchoredPosition(), (Vec2{0, 50}));
    r->SetAnchoredPosition({0, 0});
    EXPECT_EQ(r->transform()->localPosition(), start);
}

TEST(RectTransform, CopiesKeepTheirLayout) {
    UiWorld w;
    RectTransform* r =
        Ui::Element(w.canvas, "Price", Placement::At({1, 0}, {80, 30}, {-4, 6}, {1, 0}));
    RectTransform* label = Ui::Element(r->gameObject(), "Label", Placement::Fill(2));
    GameObject* copy = w.engine.Instantiate(Template(r->gameObject()), w.canvas->transform());
    auto* cr = copy->GetComponent<RectTransform>();
    EXPECT_EQ(cr->anchoredPosition(), (Vec2{-4, 6}));
    ExpectRect(cr->ScreenRect(), r->ScreenRect().x, r->ScreenRect().y, 80, 30);
    auto* cl = copy->transform()->Find("Label")->gameObject()->GetComponent<RectTransform>();
    // The label is inset by 2 on each side of its 80 × 30 parent, and its copy follows the copied
    // parent, not the original one.
    ExpectRect(cl->ScreenRect(), label->ScreenRect().x, label->ScreenRect().y, 76, 26);
}

TEST(RectTransform, CopiesUnderAnotherParentKeepTheirAnchoredPosition) {
    UiWorld w;
    RectTransform* small = Ui::Element(w.canvas, "Small", Placement::At({0.5f, 0.5f}, {100, 100}));
    RectTransform* large = Ui::Element(w.canvas, "Large", Placement::At({0.5f, 0.5f}, {500, 300}));
    RectTransform* icon = Ui::Element(small->gameObject(), "PriceIcon",
                                      Placement::At({0, 1}, {20, 20}, {5, -5}, {0, 1}));
    GameObject* copy = w.engine.Instantiate(Template(icon->gameObject()), large->transform());
    auto* c = copy->GetComponent<RectTransform>();
    EXPECT_EQ(c->anchoredPosition(), (Vec2{5, -5}));
    Rect l = large->ScreenRect();
    // The anchored position counts from the new parent's top-left corner. The top edge is 5 below
    // it and the bottom edge another 20.
    ExpectRect(c->ScreenRect(), l.x + 5, l.yMax() - 25, 20, 20);
    // An explicit position given to the copy wins.
    GameObject* placed = w.engine.Instantiate(Template(icon->gameObject()), Vec3{100, 200, 0},
                                              Quat::Identity(), large->transform());
    EXPECT_EQ(placed->transform()->position(), (Vec3{100, 200, 0}));
    // The position given is that of the pivot, here the top-left corner, so the box reaches from y
    // = 200 down to 180.
    ExpectRect(placed->GetComponent<RectTransform>()->ScreenRect(), 100, 180, 20, 20);
}

TEST(RectTransform, SetParentKeepsTheLayoutOrTheWorldPlace) {
    UiWorld w;
    RectTransform* a = Ui::Element(w.canvas, "A", Placement::At({0, 0}, {200, 200}, {}, {0, 0}));
    RectTransform* b = Ui::Element(w.canvas, "B", Placement::At({1, 1}, {300, 300}, {}, {1, 1}));
    RectTransform* child =
        Ui::Element(a->gameObject(), "Child", Placement::At({1, 0}, {10, 10}, {-20, 30}, {1, 0}));
    // Without a second argument the anchored position is kept, so the child jumps to the matching
    // place under the new parent.
    child->SetParent(b->transform());
    EXPECT_EQ(child->anchoredPosition(), (Vec2{-20, 30}));
    // B's bottom-right corner is at (1080, 1620). The child's right edge is 20 to the left of it
    // and its bottom edge 30 above.
    ExpectRect(child->ScreenRect(), 1080 - 20 - 10, 1920 - 300 + 30, 10, 10);
    Rect before = child->ScreenRect();
    // With true the place on screen is kept instead, so the anchored position has to change.
    child->SetParent(a->transform(), true);
    ExpectRect(child->ScreenRect(), before.x, before.y, 10, 10);
}

TEST(RectTransform, AnObjectPlacedBeforeItBecomesAnElementStaysPut) {
    UiWorld w;
    GameObject* label = GameObject::Create("WorldLabel");
    label->transform()->SetPosition({3, 4, 10});
    auto* canvas = label->AddComponent<Canvas>();
    // In world space the frame must leave the canvas where it was put and not fit it to the
    // screen.
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    w.Frame();
    EXPECT_EQ(label->transform()->position(), (Vec3{3, 4, 10}));
    GameObject* moved = GameObject::Create("Moved", w.canvas->transform());
    moved->transform()->SetLocalPosition({10, 20, 0});
    // The object was placed before it is first used as an element here, so its local position has
    // to carry over into the anchored one.
    EXPECT_EQ(RectTransform::Of(moved)->anchoredPosition(), (Vec2{10, 20}));
}
