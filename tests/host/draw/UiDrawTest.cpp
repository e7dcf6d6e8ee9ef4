// The interface as it is drawn: a focused input field shows its caret while it blinks on, and
// not when it is not focused; a faded group draws its graphics once faded, not twice.
#include <gtest/gtest.h>

#include "host/draw/UiDraw.h"
#include "host/engine/Engine.h"
#include "host/ui/build/Ui.h"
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
