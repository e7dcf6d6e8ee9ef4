/*
 * Builds controls with the Ui helpers and checks the objects, rectangles and references that come
 * out. Most tests make a UiWorld, build under its canvas, run a frame where layout or raycasts
 * need one, and then read screen rectangles or tap at a point. Screen coordinates have their
 * origin at the bottom left with y up, and the expected rectangles assume a 1080 × 1920 screen
 * unless the test passes its own size. Expected values are written as sums so that the anchor, the
 * offset and half the size can be read from them.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "host/engine/Engine.h"
#include "host/render/Camera.h"
#include "host/ui/events/GraphicRaycaster.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"
#include "host/ui/widgets/ScrollRect.h"
#include "host/ui/widgets/Slider.h"
#include "host/ui/widgets/Toggle.h"

using namespace host;
using namespace host::ui;
using uitest::UiWorld;

// The screen is half the reference resolution both ways (540 / 1080 and 960 / 1920), so the scale
// is 0.5 whatever the width and height match is; the match is therefore checked on its own. The
// last line shows that passing false leaves the canvas without a raycaster.
TEST(Ui, CanvasIsAScaledInputTakingLayer) {
    UiWorld w(540, 960);
    GameObject* c = Ui::Canvas("SdkCanvas", 2000);
    auto* canvas = c->GetComponent<Canvas>();
    EXPECT_EQ(canvas->sortingOrder, 2000);
    EXPECT_EQ(canvas->renderMode, Canvas::RenderMode::ScreenSpaceOverlay);
    EXPECT_NE(c->GetComponent<GraphicRaycaster>(), nullptr);
    auto* scaler = c->GetComponent<CanvasScaler>();
    EXPECT_EQ(scaler->referenceResolution, (Vec2{1080, 1920}));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(Ui::Canvas("Toast", 2000, false)->GetComponent<GraphicRaycaster>(), nullptr);
}

// The second call has to hand back the same object, and that object has to be current still after
// a frame has run in the newly loaded scene.
TEST(Ui, EventSystemIsMadeOnceAndSurvivesSceneLoads) {
    UiWorld w;
    EventSystem* first = Ui::EnsureEventSystem();
    EXPECT_EQ(Ui::EnsureEventSystem(), first);
    EXPECT_EQ(first->gameObject()->name(), "EventSystem");
    w.engine.RegisterScene("Next", [] {});
    w.engine.LoadScene("Next");
    w.Frame();
    EXPECT_EQ(EventSystem::current(), first);
}

// The search has to reach inactive objects too: one that saw only active ones would miss this
// event system and add another. The count passes true for the same reason, as the one event system
// there is inactive.
TEST(Ui, ASwitchedOffEventSystemIsKeptRatherThanJoinedByASecond) {
    Engine engine;
    GameObject* own = GameObject::Create("SceneEvents");
    auto* events = own->AddComponent<EventSystem>();
    own->SetActive(false);
    EXPECT_EQ(Ui::EnsureEventSystem(), events);
    EXPECT_EQ(engine.FindObjectsOfType<EventSystem>(true).size(), 1u);
}

TEST(Ui, BuildersPlaceAndStyleTheirParts) {
    UiWorld w;
    Image* card =
        Ui::Panel(w.canvas, "Card", Placement::At({0.5f, 0.5f}, {760, 320}), Color{1, 1, 1, 0.08f});
    // Centred on (540, 960), so the lower left corner is half the size away, at (160, 800).
    EXPECT_EQ(card->rectTransform()->ScreenRect(), (Rect{540 - 380, 960 - 160, 760, 320}));
    EXPECT_EQ(card->color.a, 0.08f);

    Text* title = Ui::Label(card->gameObject(), "LoadingText",
                            Placement::At({0.5f, 0.78f}, {620, 60}), "Loading", 42);
    EXPECT_EQ(title->font, "Arial.ttf");
    EXPECT_EQ(title->fontSize, 42);
    EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(title->raycastTarget);
    // The anchor is a fraction of the parent card, not of the screen: 0.78 of its 320 units is
    // 249.6 above its bottom edge at 800, which puts the centre at 1049.6.
    EXPECT_FLOAT_EQ(title->rectTransform()->ScreenRect().center().y, 800 + 320 * 0.78f);

    int clicks = 0;
    Button* retry = Ui::Button(
        card->gameObject(), "RetryButton", Placement::At({0.5f, 0.5f}, {180, 52}, {-110, -20}),
        "Retry", [&] { ++clicks; }, Color{0.22f, 0.45f, 0.82f, 1});
    Text* label =
        retry->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->text, "Retry");
    EXPECT_EQ(retry->targetGraphic.get(), retry->gameObject()->GetComponent<Image>());
    // The button is offset (-110, -20) from the card's centre, which is also the screen's centre,
    // so the tap goes to (430, 940).
    w.Tap({540 - 110, 960 - 20});
    EXPECT_EQ(clicks, 1);

    Slider* bar = Ui::Slider(card->gameObject(), "ProgressBar",
                             Placement::At({0.5f, 0.22f}, {620, 30}), 0, 1, 0, false, 4);
    EXPECT_EQ(bar->fillRect->gameObject()->name(), "Fill");
    EXPECT_EQ(bar->fillRect->parentRectTransform()->gameObject()->name(), "Fill Area");
    bar->SetValue(0.5f);
    // The last builder argument insets the fill area by 4 on each side, which leaves 612 of the
    // 620 units; half of that is 306.
    EXPECT_FLOAT_EQ(bar->fillRect->ScreenRect().width, (620 - 8) * 0.5f);

    Toggle* box = Ui::Toggle(card->gameObject(), "AgreementToggle",
                             Placement::At({0.1f, 0.5f}, {40, 40}), true);
    EXPECT_TRUE(box->isOn());
    ScrollRect* list = Ui::ScrollView(w.canvas, "ScrollView", Placement::Fill());
    EXPECT_EQ(list->content->gameObject()->name(), "Content");
    EXPECT_EQ(list->content->parentRectTransform()->gameObject()->name(), "Viewport");
    InputField* code =
        Ui::InputField(w.canvas, "Input", Placement::At({0.5f, 0.9f}, {600, 80}), "Enter code");
    EXPECT_EQ(code->placeholder->GetComponent<Text>()->text, "Enter code");
}

// Each call on a part returns a part, so touches chain, and the part itself can be passed as a
// parent or stored in a Ref. The pill hangs from the top right corner with its centre at (920,
// 1860), so it starts at (770, 1810).
TEST(Ui, PartsChainTheirTouchesAndServeAsParentsAndReferences) {
    UiWorld w;
    auto pill = Ui::Panel(w.canvas, "Pill", Placement::At({1, 1}, {300, 100}, {-160, -60}),
                          Color{0, 0, 0, 0.5f})
                    .Rounded()
                    .PassThrough();
    EXPECT_EQ(pill->sprite, "rounded");
    EXPECT_FALSE(pill->raycastTarget);

    auto dot = Ui::Panel(pill, "Dot", Placement::Fill(10)).Ellipse().Tint(Color{1, 0, 0, 1});
    EXPECT_EQ(dot->transform()->parent(), pill->transform()) << "a part is a parent";
    EXPECT_EQ(dot->sprite, "circle");
    EXPECT_EQ(dot->color, (Color{1, 0, 0, 1}));
    // Fill(10) keeps 10 units clear on every side of the 300 × 100 pill, which leaves 280 × 80.
    EXPECT_EQ(dot.rect()->ScreenRect(), (Rect{1080 - 310 + 10, 1920 - 110 + 10, 280, 80}));
    w.Frame();
    EXPECT_EQ(w.events()->RaycastTop(UiWorld::Centre(dot.rect())), dot.object());
    // This point is 5 units inside the pill's left edge, within the 10 unit margin, so it misses
    // the dot and could only hit the pill.
    EXPECT_EQ(w.events()->RaycastTop({1080 - 310 + 5, 1920 - 60}), nullptr)
        << "the pill around the dot lets the pointer through";

    Ref<Image> kept = dot;
    EXPECT_EQ(kept.get(), dot.get());
    dot.Hidden();
    EXPECT_FALSE(dot.object()->activeSelf());

    int clicks = 0;
    auto face = Ui::Panel(w.canvas, "Face", Placement::At({0.5f, 0.5f}, {200, 100}));
    auto button = Ui::Clickable(face, face).OnClick([&] { ++clicks; });
    EXPECT_EQ(button->targetGraphic.get(), face.get());
    w.Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST(Ui, BandsRunAlongAnEdgeAndRowsLineUpTheirChildren) {
    UiWorld w;
    auto bar = Ui::Element(w.canvas, "Bar", Placement::Band(Placement::Edge::Top, 250));
    EXPECT_EQ(bar->ScreenRect(), (Rect{0, 1920 - 250, 1080, 250}));
    // The pivot lies on the edge the band hangs from, so a change of its height would grow it down
    // into the screen.
    EXPECT_EQ(bar->pivot(), (Vec2{0.5f, 1}));
    auto floor = Ui::Element(w.canvas, "Floor", Placement::Band(Placement::Edge::Bottom, 100));
    EXPECT_EQ(floor->ScreenRect(), (Rect{0, 0, 1080, 100}));

    auto row = Ui::Element(w.canvas, "Row", Placement::At({0.5f, 0.5f}, {400, 100})).Row(10);
    auto a = Ui::Element(row, "A", Placement::At({0.5f, 0.5f}, {50, 50}));
    auto b = Ui::Element(row, "B", Placement::At({0.5f, 0.5f}, {90, 30}));
    w.Frame();
    // 150 units wide in all, centred in the row, each keeping its own size.
    EXPECT_EQ(a->ScreenRect(), (Rect{540 - 75, 960 - 25, 50, 50}));
    // B starts one width of A and one gap to the right of A's left edge: 50 + 10 = 60, so x is
    // 525. Each child is centred vertically by its own height.
    EXPECT_EQ(b->ScreenRect(), (Rect{540 - 75 + 60, 960 - 15, 90, 30}));
}

// The size passed to Label is the upper limit and the argument of ShrinkToFit the lower one. The
// short text keeps 76; the long one in a 200 unit box has to land between 40 and 76, without the
// test fixing the exact size.
TEST(Ui, LabelsShrinkToFitFromTheirOwnSizeAndCanBeBold) {
    UiWorld w;
    auto fits = Ui::Label(w.canvas, "Fits", Placement::At({0.5f, 0.5f}, {600, 100}), "Level 1", 76)
                    .Bold()
                    .ShrinkToFit(40);
    auto tight =
        Ui::Label(w.canvas, "Tight", Placement::At({0.5f, 0.3f}, {200, 100}), "Level 1234567", 76)
            .ShrinkToFit(40);
    w.Frame();
    EXPECT_EQ(fits->fontStyle, FontStyle::Bold);
    EXPECT_EQ(fits->EffectiveFontSize(), 76) << "no smaller than needed, no larger than set";
    EXPECT_LT(tight->EffectiveFontSize(), 76);
    EXPECT_GE(tight->EffectiveFontSize(), 40);
}

// The canvas is put together by hand here, so the raycaster that Ui::Canvas would bring is added
// explicitly. The plate is 2 × 1 world units and 10 units straight ahead of the camera, so its
// centre lands in the middle of the 540 × 960 screen.
TEST(Ui, WorldSpaceCanvasIsSeenThroughTheMainCamera) {
    UiWorld w(540, 960);
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject* label = GameObject::Create("Label");
    RectTransform* r = RectTransform::Of(label);
    r->SetSizeDelta({2, 1});
    label->transform()->SetPosition({0, 0, 10});
    auto* canvas = label->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    label->AddComponent<GraphicRaycaster>();
    Image* plate = Ui::Panel(label, "Plate", Placement::Fill());
    w.Frame();
    Rect s = plate->rectTransform()->ScreenRect();
    EXPECT_NEAR(s.center().x, 270, 0.01f);
    EXPECT_NEAR(s.center().y, 480, 0.01f);
    EXPECT_GT(s.width, s.height);
    EXPECT_EQ(w.events()->RaycastTop({270, 480}), plate->gameObject());
    // A full width from the centre is half a width beyond the right edge, so nothing is hit.
    EXPECT_EQ(w.events()->RaycastTop({270 + s.width, 480}), nullptr);
}

// References between the parts of a template have to lead to the matching parts of the copy, while
// listeners are carried over as they are: the copied button calls the same lambda and raises the
// same counter.
TEST(Ui, CopiedControlsPointInsideTheCopy) {
    UiWorld w;
    int clicks = 0;
    Button* b = Ui::Button(w.canvas, "Tool", Placement::At({0.5f, 0.5f}, {200, 100}, {-300, 0}),
                           "Tool", [&] { ++clicks; });
    Slider* s = Ui::Slider(w.canvas, "Bar", Placement::At({0.5f, 0.2f}, {400, 30}));
    GameObject* bc = w.engine.Instantiate(Template(b->gameObject()), w.canvas->transform());
    GameObject* sc = w.engine.Instantiate(Template(s->gameObject()), w.canvas->transform());
    auto* copy = bc->GetComponent<Button>();
    EXPECT_EQ(copy->targetGraphic.get(), bc->GetComponent<Image>());
    EXPECT_EQ(copy->onClick.ListenerCount(), 1u);
    copy->Click();
    EXPECT_EQ(clicks, 1);
    auto* sliderCopy = sc->GetComponent<Slider>();
    EXPECT_TRUE(sliderCopy->fillRect->transform()->IsChildOf(sc->transform()));
    sliderCopy->SetValue(0.5f);
    // The original's fill still stands at 0. Had the copy kept a reference to it, setting the copy
    // to 0.5 would have moved this one instead.
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax().x, 0);
    EXPECT_FLOAT_EQ(sliderCopy->fillRect->anchorMax().x, 0.5f);
}
