/*
 * Drives toggles, sliders, input fields and scroll views as a player would, and checks their
 * values, their notices and what they show. Pointer and key input is queued and a frame is run to
 * deliver it, while setters called directly are checked without one. Field and List set up the
 * input field and the scrolling list that their tests share; each test builds its own world, so
 * focus, text and scroll position start fresh.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "host/engine/Engine.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"
#include "host/ui/widgets/ScrollRect.h"
#include "host/ui/widgets/Slider.h"
#include "host/ui/widgets/Toggle.h"
#include "host/ui/widgets/ToggleGroup.h"

using namespace host;
using namespace host::ui;
using uitest::Middle;
using uitest::UiWorld;

TEST(Toggle, ClickFlipsAndShowsTheCheckmark) {
    UiWorld w;
    Toggle* t = Ui::Toggle(w.canvas, "Agree", Placement::At({0.5f, 0.5f}, {60, 60}), false);
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    EXPECT_EQ(t->graphic->DrawColor().a, 0.f);
    w.Tap(Middle);
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(t->graphic->DrawColor().a, 1.f);
    w.Tap(Middle);
    EXPECT_FALSE(t->isOn());
    t->SetIsOn(false); // no change, no notice
    // Turns the toggle on without telling listeners, so the list below must still hold just the
    // two taps. It also leaves it on for the last check, where a tap that got through would switch
    // it off.
    t->SetIsOnWithoutNotify(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    t->interactable = false;
    w.Tap(Middle);
    EXPECT_TRUE(t->isOn());
}

// Turning one member on turns the other off and notifies its listeners. Turning the last one off
// is refused until allowSwitchOff is set.
TEST(ToggleGroup, KeepsOneOn) {
    UiWorld w;
    auto* group = w.canvas->AddComponent<ToggleGroup>();
    Toggle* a = Ui::Toggle(w.canvas, "A", Placement::At({0.5f, 0.5f}, {60, 60}, {-100, 0}), true);
    Toggle* b = Ui::Toggle(w.canvas, "B", Placement::At({0.5f, 0.5f}, {60, 60}, {100, 0}), false);
    a->SetGroup(group);
    b->SetGroup(group);
    std::vector<std::string> log;
    a->onValueChanged.AddListener([&](bool on) { log.push_back(on ? "a on" : "a off"); });
    b->SetIsOn(true);
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"a off"}));
    b->SetIsOn(false); // the last one on stays on
    EXPECT_TRUE(b->isOn());
    group->allowSwitchOff = true;
    b->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST(Slider, ClampsRoundsAndMovesItsFill) {
    UiWorld w;
    Slider* s = Ui::Slider(w.canvas, "Progress", Placement::At({0.5f, 0.5f}, {620, 30}));
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    struct Case {
        float set, expected;
    };
    // The range is 0 to 1 here, so values outside it end at the nearer limit and 0.25 passes
    // unchanged.
    for (Case c : {Case{1.5f, 1}, Case{-0.2f, 0}, Case{0.25f, 0.25f}}) {
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected);
    }
    EXPECT_EQ(s->fillRect->anchorMax(), (Vec2{0.25f, 1}));
    // The fill's right anchor is the normalized value, so its width is 0.25 × 620 = 155.
    EXPECT_FLOAT_EQ(s->fillRect->ScreenRect().width, 155);
    // Setting the value it already has must raise no notice, so three entries are expected after
    // four calls.
    s->SetValue(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 0.25f}));

    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    s->SetValue(3.6f);
    // With whole numbers 3.6 rounds to 4, which is 0.4 of the range 0 to 10.
    EXPECT_FLOAT_EQ(s->value(), 4);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.4f);
    s->maxValue = 2; // a narrower range clamps what is read
    EXPECT_FLOAT_EQ(s->value(), 2);
}

TEST(Slider, PointerSetsTheValueAlongTheTrack) {
    UiWorld w;
    Slider* s =
        Ui::Slider(w.canvas, "Volume", Placement::At({0.5f, 0.5f}, {400, 40}), 0, 1, 0, true);
    // The track runs from x = 340 to 740.
    w.Tap({440, 960});
    // The value is the pointer's share of the track: (440 - 340) / 400 = 0.25. The drag to 700
    // gives 360 / 400 = 0.9 in the same way.
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
    w.Drag({440, 960}, {700, 960});
    EXPECT_NEAR(s->value(), 0.9f, 1e-4f);
    EXPECT_NEAR(s->handleRect->ScreenRect().center().x, 700, 1e-3f);
    w.Drag({700, 960}, {2000, 960});
    EXPECT_FLOAT_EQ(s->value(), 1);
    s->interactable = false;
    // This is the left end of the track, where a working slider would fall to 0.
    w.Tap({340, 960});
    EXPECT_FLOAT_EQ(s->value(), 1);
    s->interactable = true;
    s->direction = Slider::Direction::RightToLeft;
    w.Tap({440, 960});
    // Measured from the right end now: the same point that gave 0.25 gives 1 - 0.25.
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
}

namespace {
// An input field in its own world, with its change and end-of-edit notices recorded in order. The
// listeners capture `this`, so a Field has to stay where it was built and must not be copied or
// moved.
struct Field {
    // Before the world: a focused field still ends its edit while the world is torn down.
    std::vector<std::string> changes, ends;
    UiWorld w;
    InputField* f;
    Field() {
        f = Ui::InputField(w.canvas, "Code", Placement::At({0.5f, 0.5f}, {600, 80}), "Enter code");
        f->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        f->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    }
    // The whole string arrives in one frame, and a test sees it as a single change notice.
    void Type(const std::string& s) {
        Input::TypeText(s);
        w.Frame();
    }
    // Press and release get a frame each, so that calling this twice counts as two presses. The
    // parameter type is written host::Key because the method's own name hides it inside the
    // struct.
    void Key(host::Key k) {
        Input::PressKey(k);
        w.Frame();
        Input::ReleaseKey(k);
        w.Frame();
    }
};
} // namespace

TEST(InputField, TypingNeedsFocusAndRespectsTheLimit) {
    Field t;
    t.f->characterLimit = 5;
    t.Type("ignored");
    EXPECT_EQ(t.f->text(), "");
    t.w.Tap(Middle);
    EXPECT_TRUE(t.f->isFocused());
    t.Type("ab");
    // Only three more characters fit under the limit of 5, so "cde" is kept and "fg" dropped, with
    // one notice for the result. The text typed before the tap was lost, not held back until focus
    // came.
    t.Type("cdefg");
    EXPECT_EQ(t.f->text(), "abcde");
    EXPECT_EQ(t.f->caretPosition(), 5);
    EXPECT_EQ(t.f->textComponent->text, "abcde");
    EXPECT_EQ(t.changes, (std::vector<std::string>{"ab", "abcde"}));
}

// Caret positions count characters, not bytes: é is two bytes in UTF-8 but one step for the caret
// and one deletion. After the first Backspace the caret is at 4, and three steps left bring it to
// 1, just behind the h.
TEST(InputField, EditingKeysAndCaret) {
    Field t;
    t.f->ActivateInputField();
    t.Type("héllo");
    t.Key(Key::Backspace);
    EXPECT_EQ(t.f->text(), "héll");
    t.Key(Key::Left);
    t.Key(Key::Left);
    t.Key(Key::Left);
    EXPECT_EQ(t.f->caretPosition(), 1);
    t.Key(Key::Backspace);
    EXPECT_EQ(t.f->text(), "éll");
    t.Key(Key::Delete);
    EXPECT_EQ(t.f->text(), "ll");
    t.Type("x");
    EXPECT_EQ(t.f->text(), "xll");
    t.Key(Key::Right);
    t.Key(Key::Right);
    // The caret was at 1 after the x, so two steps reach the end and this third one must leave it
    // at 3.
    t.Key(Key::Right);
    EXPECT_EQ(t.f->caretPosition(), 3);
    t.Key(Key::Return);
    EXPECT_FALSE(t.f->isFocused());
    EXPECT_EQ(t.ends, (std::vector<std::string>{"xll"}));
}

// An integer field takes a minus only as the first character: "-12-3a4" loses the second minus and
// the a, and "1-2" loses its minus. A new Field for each case keeps text from one out of the next.
TEST(InputField, ContentTypesFilterCharacters) {
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {InputField::ContentType::Standard, "a b-1!", "a b-1!"},
        {InputField::ContentType::Alphanumeric, "a b-1!Z", "ab1Z"},
        {InputField::ContentType::IntegerNumber, "-12-3a4", "-1234"},
        {InputField::ContentType::IntegerNumber, "1-2", "12"},
    };
    for (const Case& c : cases) {
        Field t;
        t.f->contentType = c.type;
        t.f->ActivateInputField();
        t.Type(c.typed);
        EXPECT_EQ(t.f->text(), c.kept) << c.typed;
    }
    Field limited;
    limited.f->characterLimit = 5;
    // The limit holds for text set from code as well, not just for typing.
    limited.f->SetText("abcdefgh");
    EXPECT_EQ(limited.f->text(), "abcde");
    Field p;
    p.f->contentType = InputField::ContentType::Password;
    p.f->SetText("secret");
    // Only the label is masked, with one asterisk for each character.
    EXPECT_EQ(p.f->textComponent->text, "******");
}

TEST(InputField, PlaceholderShowsOnlyWhenEmpty) {
    Field t;
    EXPECT_TRUE(t.f->placeholder->enabled());
    t.f->SetText("GIFT");
    EXPECT_FALSE(t.f->placeholder->enabled());
    t.f->SetText("");
    EXPECT_TRUE(t.f->placeholder->enabled());
}

TEST(InputField, PressElsewhereEndsTheEditAndEscapeRestores) {
    Field t;
    t.w.Tap(Middle);
    t.Type("abc");
    t.w.Tap({10, 10});
    EXPECT_FALSE(t.f->isFocused());
    EXPECT_EQ(t.ends, (std::vector<std::string>{"abc"}));
    t.w.Tap(Middle);
    t.Type("def");
    t.Key(Key::Escape);
    // Escape goes back to the text the field had when this edit began, not to an empty field, and
    // the end notice carries that restored text.
    EXPECT_EQ(t.f->text(), "abc");
    EXPECT_EQ(t.ends.back(), "abc");
}

TEST(InputField, CaretBlinksInRealTime) {
    Field t;
    t.f->ActivateInputField();
    EXPECT_TRUE(t.f->caretVisible());
    // A time scale of 0 stops game time, so the caret can change only if it blinks in unscaled
    // time. Half a blink is about 0.59 s, and 0.7 s is past it but short of the next blink.
    Time::SetTimeScale(0);
    t.w.engine.RunFor(0.7f); // a blink lasts 1 / 0.85 s; the caret is off in its second half
    EXPECT_FALSE(t.f->caretVisible());
    t.Type("a"); // typing shows it again
    EXPECT_TRUE(t.f->caretVisible());
    t.f->DeactivateInputField();
    EXPECT_FALSE(t.f->caretVisible());
}

namespace {
// A 400 × 300 view, by default with ten rows of 100, so the content is 1000 high and can scroll
// 1000 - 300 = 700 units, the figure the tests below build on. The frame at the end lets the
// layout size the content before a test reads it.
struct List {
    UiWorld w;
    ScrollRect* s;
    List(int rows = 10) {
        s = Ui::ScrollView(w.canvas, "List", Placement::At({0.5f, 0.5f}, {400, 300}));
        for (int i = 0; i < rows; ++i) {
            Image* r = Ui::Panel(s->content->gameObject(), "Row", Placement::Fill());
            r->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100;
        }
        w.Frame();
    }
};
} // namespace

TEST(ScrollRect, StartsAtTheTopAndScrollsWithTheWheel) {
    List l;
    l.s->movementType = ScrollRect::MovementType::Clamped;
    EXPECT_FLOAT_EQ(l.s->content->rect().height, 1000);
    EXPECT_NEAR(l.s->verticalNormalizedPosition(), 1, 1e-4f);
    l.s->scrollSensitivity = 50;
    l.w.Post(PointerEvent::Type::Scroll, Middle, -2); // towards the player: down the list
    l.w.Frame();
    // Two notches at a sensitivity of 50 move the content 100 units up, which shows rows further
    // down. The normalized position runs the other way, from 1 at the top to 0 at the bottom.
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 100, 1e-3f);
    EXPECT_NEAR(l.s->verticalNormalizedPosition(), 1 - 100.f / 700, 1e-4f);
    l.w.Post(PointerEvent::Type::Scroll, Middle, 50); // far up: stops at the top
    l.w.Frame();
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 0, 1e-3f);
}

TEST(ScrollRect, NormalizedPositionMovesTheContent) {
    List l;
    l.s->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 700, 1e-3f);
    l.s->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 350, 1e-3f);
    EXPECT_NEAR(l.s->verticalNormalizedPosition(), 0.5f, 1e-4f);
}

// Pulling the content up by 2000 stops at the 700 it can scroll, and the excess is not remembered:
// dragging back by 400 gives 300 at once. Inertia is off so that nothing coasts on between the two
// drags.
TEST(ScrollRect, ClampedDragStopsAtTheEnd) {
    List l;
    l.s->movementType = ScrollRect::MovementType::Clamped;
    l.s->inertia = false;
    l.w.Drag({540, 900}, {540, 900 + 2000}, 10);
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 700, 1e-3f);
    l.w.Drag({540, 900}, {540, 500}, 10);
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 300, 1e-3f);
}

TEST(ScrollRect, ElasticPullSpringsBack) {
    List l;
    l.s->inertia = false;
    l.w.Post(PointerEvent::Type::Down, {540, 900});
    // Pulls down by 200 while the list is already at its top; without resistance the content would
    // follow the whole way to -200.
    l.w.Post(PointerEvent::Type::Move, {540, 700});
    l.w.Frame();
    float pulled = l.s->content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);    // past the top ...
    EXPECT_GT(pulled, -200); // ... with resistance
    l.w.Release({540, 700});
    l.w.engine.RunFor(1.f);
    EXPECT_NEAR(l.s->content->anchoredPosition().y, 0, 0.5f);
}

// The pointer moves 20 units in each of five frames, so the list has a speed when it is let go. It
// must go on moving after the release, then come to rest within its range of 700.
TEST(ScrollRect, InertiaCoastsAndStops) {
    List l;
    l.s->movementType = ScrollRect::MovementType::Clamped;
    l.w.Post(PointerEvent::Type::Down, {540, 850});
    for (int i = 1; i <= 5; ++i) {
        l.w.Post(PointerEvent::Type::Move, {540, 850.f + 20 * float(i)});
        l.w.Frame();
    }
    l.w.Release({540, 950});
    float released = l.s->content->anchoredPosition().y;
    l.w.engine.RunFor(0.2f);
    EXPECT_GT(l.s->content->anchoredPosition().y, released);
    l.w.engine.RunFor(5.f);
    // An exact comparison: the speed has to be set to zero in the end, not just fade towards it.
    EXPECT_EQ(l.s->velocity(), (Vec2{}));
    EXPECT_LE(l.s->content->anchoredPosition().y, 700);
}

TEST(InputField, CaretRectFollowsTheCaret) {
    Field t;
    // The text sits 10 units inside a 600 × 80 field, left-aligned and centred vertically;
    // at size 28 a character is 14 wide and a line 33.6 high.
    t.f->ActivateInputField();
    Rect r;
    ASSERT_TRUE(t.f->CaretRect(r));
    // The rectangle is measured from the centre of the field: its left edge at -300 plus the 10
    // units of margin. Half the line height below the centre gives y = -16.8.
    EXPECT_NEAR(r.x, -290, 1e-3f);
    EXPECT_NEAR(r.height, 33.6f, 1e-3f);
    EXPECT_NEAR(r.y, -16.8f, 1e-3f);
    t.Type("abc");
    ASSERT_TRUE(t.f->CaretRect(r));
    // Three characters of 14 put the caret 42 further right; one step left takes it back to 28.
    EXPECT_NEAR(r.x, -290 + 42, 1e-3f);
    t.Key(Key::Left);
    ASSERT_TRUE(t.f->CaretRect(r));
    EXPECT_NEAR(r.x, -290 + 28, 1e-3f);
}

// The text is set while the field has no label yet; the frame after the label is assigned has to
// replace its "old" with that text.
TEST(InputField, PartsAssignedLaterShowTheText) {
    UiWorld w;
    Image* box = Ui::Panel(w.canvas, "GiftCode", Placement::At({0.5f, 0.5f}, {560, 64}));
    Text* label = Ui::Label(box->gameObject(), "GiftCodeText", Placement::Fill(), "old", 26);
    auto* f = box->gameObject()->AddComponent<InputField>();
    f->SetTextWithoutNotify("CODE1");
    f->textComponent = label;
    w.Frame();
    EXPECT_EQ(label->text, "CODE1");
}
