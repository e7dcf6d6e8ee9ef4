// The interface as it is drawn: a focused input field shows its caret while it blinks on, and
// not when it is not focused; a faded group draws its graphics once faded, not twice; the text
// of a turned element stays upright around where its centre turned to; an icon is drawn as its
// shape, square and centred in its rectangle whatever the rectangle's proportions.
#include <gtest/gtest.h>

#include "host/draw/Icons.h"
#include "host/draw/UiDraw.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"

using namespace host;
using namespace host::ui;

namespace {

// Thin, tall quads: what a caret looks like in a draw list.
int CaretLikeQuads(const draw::DrawList& list, Color c) {
    int n = 0;
    for (size_t i = 0; i + 5 < list.vertices.size(); i += 6) {
        const auto* v = &list.vertices[i];
        float w = std::fabs(v[1].pos.x - v[0].pos.x), h = std::fabs(v[2].pos.y - v[1].pos.y);
        if (w > 0.5f && w < 6 && h > 8 && v[0].color == c) ++n;
    }
    return n;
}

} // namespace

TEST(DrawInterface, AFocusedInputFieldShowsItsCaretWhileItBlinksOn) {
    Engine engine;
    GameObject* canvas = Ui::Canvas("HUD", 0);
    InputField* field =
        Ui::InputField(canvas, "Code", Placement::At({0.5f, 0.5f}, {600, 90}), "Enter code");
    field->textComponent->color = {0.1f, 0.2f, 0.3f, 1};
    engine.Step(1.f / 60);
    draw::DrawList idle;
    draw::DrawInterface(engine, {540, 960}, idle);
    EXPECT_EQ(CaretLikeQuads(idle, field->textComponent->color), 0);

    field->ActivateInputField();
    bool sawOn = false, sawOff = false;
    for (int frame = 0; frame < 90; ++frame) {
        engine.Step(1.f / 60);
        draw::DrawList list;
        draw::DrawInterface(engine, {540, 960}, list);
        int carets = CaretLikeQuads(list, field->textComponent->DrawColor());
        EXPECT_EQ(carets, field->caretVisible() ? 1 : 0);
        (field->caretVisible() ? sawOn : sawOff) = true;
    }
    EXPECT_TRUE(sawOn && sawOff) << "the caret should blink";
}

TEST(DrawInterface, AGroupFadesItsGraphicsOnce) {
    Engine engine;
    GameObject* canvas = Ui::Canvas("HUD", 0);
    Image* panel =
        Ui::Panel(canvas, "Panel", Placement::At({0.5f, 0.5f}, {400, 400}), {1, 1, 1, 1});
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    engine.Step(1.f / 60);
    draw::DrawList list;
    draw::DrawInterface(engine, {540, 960}, list);
    ASSERT_FALSE(list.vertices.empty());
    EXPECT_FLOAT_EQ(list.vertices.front().color.a, 0.5f);
}

TEST(DrawInterface, TheTextOfATurnedElementIsCentredWhereItsCentreTurnedTo) {
    Engine engine;
    GameObject* canvas = Ui::Canvas("HUD", 0);
    // A label 200 units above a hub, as a wheel's prize sits above the wheel's centre.
    auto hub = Ui::Element(canvas, "Hub", Placement::At({0.5f, 0.5f}, {10, 10}));
    Ui::Label(hub, "Prize", Placement::At({0.5f, 0.5f}, {120, 60}, {0, 200}), "500", 40);
    auto centreOf = [&](float turn) {
        hub->transform()->SetLocalEulerAngles({0, 0, turn});
        engine.Step(1.f / 60);
        draw::DrawList list;
        draw::DrawInterface(engine, {540, 960}, list);
        for (const auto& t : list.texts)
            if (t.text == "500") return Vec2{t.origin.x, t.origin.y};
        ADD_FAILURE() << "the label was not drawn";
        return Vec2{};
    };
    const Vec2 upright = centreOf(0);
    // Turned a quarter clockwise (-90 about the axis out of the screen): the label's centre
    // moves from above the hub to its right, and the upright text moves with it (200 units
    // are 100 pixels on the 540 × 960 screen).
    const Vec2 turned = centreOf(-90);
    EXPECT_NEAR(turned.x - upright.x, 100, 1);
    EXPECT_NEAR(turned.y - upright.y, 100, 1);
    const Vec2 half = centreOf(180);
    EXPECT_NEAR(half.x - upright.x, 0, 1);
    EXPECT_NEAR(half.y - upright.y, 200, 1);
}

TEST(DrawInterface, AnIconIsItsShapeFittedSquareAndCentredInItsRectangle) {
    for (const char* name : {"star", "gear", "wheel", "gift", "gift-ribbon", "reload", "shuffle",
                             "check", "note", "plus", "question", "bead", "shine", "key", "padlock",
                             "padlock-shackle", "padlock-keyhole"}) {
        SCOPED_TRACE(name);
        const std::string sprite = std::string("icon/") + name;
        const std::vector<Vec2>* shape = draw::IconTriangles(sprite);
        ASSERT_NE(shape, nullptr);
        ASSERT_FALSE(shape->empty());
        EXPECT_EQ(shape->size() % 3, 0u);
        Engine engine;
        GameObject* canvas = Ui::Canvas("HUD", 0);
        // A wide rectangle, drawn plain as well: the icon keeps its proportions and stands in
        // the middle of it.
        const Placement wide = Placement::At({0.5f, 0.5f}, {300, 100});
        Ui::Panel(canvas, "Plain", wide, {0, 0, 1, 1});
        Ui::Panel(canvas, "Icon", wide, {1, 0, 0, 1}).Sprite(sprite);
        engine.Step(1.f / 60);
        draw::DrawList list;
        draw::DrawInterface(engine, {540, 960}, list);
        struct Box {
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            void Take(Vec2 p) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        } plain, icon;
        size_t iconCorners = 0;
        for (const draw::Vertex& v : list.vertices)
            if (v.color == Color{1, 0, 0, 1}) {
                icon.Take(v.pos);
                ++iconCorners;
            } else {
                plain.Take(v.pos);
            }
        EXPECT_EQ(iconCorners, shape->size());
        const float side = plain.y1 - plain.y0, cx = (plain.x0 + plain.x1) / 2;
        ASSERT_GT(plain.x1 - plain.x0, 2.9f * side);
        EXPECT_GE(icon.x0, cx - side / 2 - 0.01f);
        EXPECT_LE(icon.x1, cx + side / 2 + 0.01f);
        EXPECT_GE(icon.y0, plain.y0 - 0.01f);
        EXPECT_LE(icon.y1, plain.y1 + 0.01f);
        EXPECT_GT(std::max(icon.x1 - icon.x0, icon.y1 - icon.y0), side / 4)
            << "the shape fills a good part of its square";
    }
    EXPECT_EQ(draw::IconTriangles("icon/nothing"), nullptr);
    EXPECT_EQ(draw::IconTriangles("rounded"), nullptr);
}
