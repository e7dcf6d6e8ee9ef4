#include <gtest/gtest.h>

#include "UiWorld.h"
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

TEST(Ui, BuildersPlaceAndStyleTheirParts) {
    UiWorld w;
    Image* card =
        Ui::Panel(w.canvas, "Card", Placement::At({0.5f, 0.5f}, {760, 320}), Color{1, 1, 1, 0.08f});
    EXPECT_EQ(card->rectTransform()->ScreenRect(), (Rect{540 - 380, 960 - 160, 760, 320}));
    EXPECT_EQ(card->color.a, 0.08f);

    Text* title = Ui::Label(card->gameObject(), "LoadingText",
                            Placement::At({0.5f, 0.78f}, {620, 60}), "Loading", 42);
    EXPECT_EQ(title->font, "Arial.ttf");
    EXPECT_EQ(title->fontSize, 42);
    EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(title->raycastTarget);
    EXPECT_FLOAT_EQ(title->rectTransform()->ScreenRect().center().y, 800 + 320 * 0.78f);

    int clicks = 0;
    Button* retry = Ui::Button(
        card->gameObject(), "RetryButton", Placement::At({0.5f, 0.5f}, {180, 52}, {-110, -20}),
        "Retry", [&] { ++clicks; }, Color{0.22f, 0.45f, 0.82f, 1});
    Text* label =
        retry->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->text, "Retry");
    EXPECT_EQ(retry->targetGraphic.get(), retry->gameObject()->GetComponent<Image>());
    w.Tap({540 - 110, 960 - 20});
    EXPECT_EQ(clicks, 1);

    Slider* bar = Ui::Slider(card->gameObject(), "ProgressBar",
                             Placement::At({0.5f, 0.22f}, {620, 30}), 0, 1, 0, false, 4);
    EXPECT_EQ(bar->fillRect->gameObject()->name(), "Fill");
    EXPECT_EQ(bar->fillRect->parentRectTransform()->gameObject()->name(), "Fill Area");
    bar->SetValue(0.5f);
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
    EXPECT_EQ(w.events()->RaycastTop({270 + s.width, 480}), nullptr);
}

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
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax().x, 0);
    EXPECT_FLOAT_EQ(sliderCopy->fillRect->anchorMax().x, 0.5f);
}
