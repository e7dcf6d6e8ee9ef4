// The game's look on top of the interface builder: raised buttons, cards with fixed corners,
// coins and price pills.
#include <gtest/gtest.h>

#include "app/Look.h"
#include "app/PressFeedback.h"
#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/ui/layout/LayoutGroup.h"

using host::ui::Placement;
using host::ui::Rect;
using host::ui::Ui;
namespace look = tangle::look;

namespace {

// An engine with a 1080 × 1920 screen, so canvas units are pixels.
struct LookWorld {
    host::Engine engine;
    host::GameObject* canvas;
    // The screen gets its size before the canvas is built, so the exact pixel rectangles in the
    // tests follow from 1080 × 1920, with the centre at 540, 960.
    LookWorld() {
        host::Screen::SetSize(1080, 1920);
        canvas = Ui::Canvas("Canvas", 0);
    }
    void Frame() { engine.Step(1 / 60.f); }
};

// Looks at direct children only and returns the first with that name, or null. A nested part has
// to be reached step by step, as the coin's face is below.
host::GameObject* Child(host::GameObject* parent, const std::string& name) {
    for (auto* t : parent->transform()->children())
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

Rect ScreenRectOf(host::GameObject* object) {
    return host::ui::RectTransform::Of(object)->ScreenRect();
}

} // namespace

TEST(Look, RaisedButtonIsATintedFaceOverADarkerLipWithPressFeedback) {
    LookWorld w;
    auto button = look::RaisedButton(w.canvas, "Go", Placement::At({0.5f, 0.5f}, {600, 150}),
                                     look::Green, "Go", 56);
    auto* base = button->gameObject()->GetComponent<host::ui::Image>();
    EXPECT_EQ(base->sprite, "rounded");
    // The lip is the button's own image, each colour at 0.72 of the face's, while the alpha stays
    // as it was.
    EXPECT_FLOAT_EQ(base->color.g, look::Green.g * 0.72f);
    EXPECT_FLOAT_EQ(base->color.a, look::Green.a);
    host::GameObject* face = Child(button.object(), "Face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(button->targetGraphic.get(), face->GetComponent<host::ui::Image>())
        << "the face takes the press tint";
    // The face covers most of the button but takes no touches, so they land on the base, which
    // carries the button.
    EXPECT_FALSE(face->GetComponent<host::ui::Image>()->raycastTarget);
    EXPECT_NE(button->gameObject()->GetComponent<tangle::PressFeedback>(), nullptr);

    Rect whole = ScreenRectOf(button.object());
    // Screen y grows upwards, so the face starts 12 above the bottom edge. For this button the
    // whole is 240, 885, 600 × 150 and the face 240, 897, 600 × 138.
    Rect top{whole.x, whole.y + 12, whole.width, whole.height - 12};
    EXPECT_EQ(ScreenRectOf(face), top) << "the lip shows along the bottom";
    host::ui::Text* caption = look::Caption(button);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Go");
    EXPECT_EQ(caption->fontSize, 56);
    EXPECT_EQ(caption->fontStyle, host::ui::FontStyle::Bold);
    EXPECT_EQ(ScreenRectOf(caption->gameObject()), top);

    // Without a caption argument no text is made, and Caption answers null, so callers have to
    // allow for that.
    auto bare =
        look::RaisedButton(w.canvas, "Icon", Placement::At({0.5f, 0.2f}, {200, 200}), look::Blue);
    EXPECT_EQ(look::Caption(bare), nullptr);
}

TEST(Look, CardCornersKeepTheirRadiusWhateverTheCardsSize) {
    // One large and one small card with the same radius of 48: the pieces between the corners
    // change with the size, the corners do not.
    for (host::Vec2 size : {host::Vec2{880, 1100}, host::Vec2{300, 200}}) {
        SCOPED_TRACE(size.x);
        LookWorld w;
        auto card =
            look::Card(w.canvas, "Card", Placement::At({0.5f, 0.5f}, size), look::CardColor, 48);
        Rect outer = card->ScreenRect();
        EXPECT_EQ(outer, (Rect{540 - size.x / 2, 960 - size.y / 2, size.x, size.y}));
        // Two bars form a cross and leave a 48-pixel square free at each corner. For the 880 ×
        // 1100 card, Across is 880 × 1004 and Along is 784 × 1100.
        EXPECT_EQ(ScreenRectOf(Child(card.object(), "Across")),
                  (Rect{outer.x, outer.y + 48, size.x, size.y - 96}));
        EXPECT_EQ(ScreenRectOf(Child(card.object(), "Along")),
                  (Rect{outer.x + 48, outer.y, size.x - 96, size.y}));
        int corners = 0;
        for (auto* t : card->transform()->children()) {
            if (t->gameObject()->name() != "Corner") continue;
            ++corners;
            // A disc is twice the radius wide, 96, and touches one side edge and one top or bottom
            // edge, so a quarter of it rounds the corner. The exact comparisons hold because these
            // sizes are whole numbers.
            Rect disc = ScreenRectOf(t->gameObject());
            EXPECT_EQ(disc.width, 96.f);
            EXPECT_EQ(disc.height, 96.f);
            EXPECT_TRUE(disc.x == outer.x || disc.x + 96 == outer.x + outer.width);
            EXPECT_TRUE(disc.y == outer.y || disc.y + 96 == outer.y + outer.height);
            EXPECT_EQ(t->gameObject()->GetComponent<host::ui::Image>()->sprite, "circle");
        }
        EXPECT_EQ(corners, 4);
    }
}

TEST(Look, PriceTagLinesUpACoinAndTheAmountInADarkPill) {
    LookWorld w;
    look::PriceTagParts tag =
        look::PriceTag(w.canvas, "PriceRoot", Placement::At({0.5f, 0.5f}, {200, 60}), "1000");
    auto* pill = tag.root->GetComponent<host::ui::Image>();
    EXPECT_EQ(pill->sprite, "rounded");
    EXPECT_FALSE(pill->raycastTarget);
    EXPECT_EQ(tag.amount->text, "1000");
    // The font size follows the pill's height and drops the fraction: 60 × 0.62 is 37.2, so 37.
    EXPECT_EQ(tag.amount->fontSize, int(60 * 0.62f));
    EXPECT_EQ(tag.amount->fontStyle, host::ui::FontStyle::Bold);

    host::GameObject* coin = Child(tag.root, "PriceIcon");
    ASSERT_NE(coin, nullptr);
    host::GameObject* face = Child(coin, "CoinFace");
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(coin->GetComponent<host::ui::Image>()->raycastTarget);
    EXPECT_EQ(face->GetComponent<host::ui::Image>()->sprite, "circle");
    // The coin and the amount are lined up by layout during a step, so their rectangles are read
    // only after one.
    w.Frame();
    Rect rim = ScreenRectOf(coin);
    EXPECT_FLOAT_EQ(rim.width, 60 * 0.72f);
    // The rim is 43.2 wide, 0.72 of the height. The face is inset by 0.14 of that on each side,
    // which leaves about 31.1.
    EXPECT_NEAR(ScreenRectOf(face).width, rim.width * (1 - 2 * 0.14f), 1e-3f);
    Rect amount = ScreenRectOf(tag.amount->gameObject());
    EXPECT_LT(rim.x + rim.width, amount.x) << "the coin stands left of the amount";
    EXPECT_FLOAT_EQ(rim.center().y, amount.center().y);
}
