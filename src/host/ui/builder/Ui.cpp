/*
 * Assembles interface elements as small object trees. Element creates the object and applies its
 * placement, Panel and Label add a graphic to that, and the widget builders combine these pieces,
 * add the controlling component and hand it pointers to the finished children. Toggle, slider and
 * input field get their starting state last, through the WithoutNotify setters, so building them
 * does not announce a change. The returned Part holds a plain pointer to the component and owns
 * nothing.
 */
#include "host/ui/builder/Ui.h"

#include "host/engine/Engine.h"
#include "host/ui/UiSystem.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/events/GraphicRaycaster.h"
#include "host/ui/layout/ContentSizeFitter.h"
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/tree/RectMask2D.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"
#include "host/ui/widgets/ScrollRect.h"
#include "host/ui/widgets/Slider.h"
#include "host/ui/widgets/Toggle.h"

namespace host::ui {

Part<ui::Canvas> Ui::Canvas(const std::string& name, int sortingOrder, bool takesInput) {
    GameObject* g = GameObject::Create(name);
    // Called for its effect, not its result: the new object needs its RectTransform before the
    // canvas is fitted.
    RectTransform::Of(g);
    g->AddComponent<CanvasScaler>();
    auto* c = g->AddComponent<ui::Canvas>();
    c->renderMode = ui::Canvas::RenderMode::ScreenSpaceOverlay;
    c->sortingOrder = sortingOrder;
    if (takesInput) g->AddComponent<GraphicRaycaster>();
    // Canvases are otherwise fitted in the Layout phase, so without this call, code that reads
    // sizes right after building would see an unfitted canvas.
    c->FitToScreen();
    return Part(c);
}

EventSystem* Ui::EnsureEventSystem() {
    Engine& engine = Engine::Current();
    if (auto* es = UiSystem::Of(engine).eventSystem()) return es;
    if (auto* es = engine.FindObjectOfType<ui::EventSystem>(true)) return es;
    GameObject* g = GameObject::Create("EventSystem");
    engine.DontDestroyOnLoad(g);
    return g->AddComponent<ui::EventSystem>();
}

Part<RectTransform> Ui::Element(GameObject* parent, const std::string& name,
                                const Placement& placement) {
    // A null parent is accepted and passes a null transform on to Create.
    GameObject* g = GameObject::Create(name, parent ? parent->transform() : nullptr);
    RectTransform* r = RectTransform::Of(g);
    placement.ApplyTo(r);
    return Part(r);
}

Part<Image> Ui::Panel(GameObject* parent, const std::string& name, const Placement& placement,
                      Color color) {
    auto* image = Element(parent, name, placement).object()->AddComponent<Image>();
    image->color = color;
    return Part(image);
}

Part<Text> Ui::Label(GameObject* parent, const std::string& name, const Placement& placement,
                     const std::string& text, int fontSize, TextAnchor alignment, Color color) {
    auto* t = Element(parent, name, placement).object()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    // With this off, hit testing passes over the text and lands on the graphic behind it, such as
    // the image of a button.
    t->raycastTarget = false;
    return Part(t);
}

Part<ui::Button> Ui::Button(GameObject* parent, const std::string& name, const Placement& placement,
                            const std::string& label, std::function<void()> onClick, Color color,
                            int fontSize) {
    Part<Image> image = Panel(parent, name, placement, color);
    // The same image is passed twice: it converts to its GameObject for the first parameter and to
    // a Graphic pointer for the second.
    Part<ui::Button> b = Clickable(image, image);
    // An empty function is not registered as a listener.
    if (onClick) b.OnClick(std::move(onClick));
    if (fontSize > 0) Label(image, "Text", Placement::Fill(), label, fontSize);
    return b;
}

Part<ui::Button> Ui::Clickable(GameObject* object, Graphic* face) {
    auto* b = object->AddComponent<ui::Button>();
    b->targetGraphic = face;
    return Part(b);
}

Part<ui::Toggle> Ui::Toggle(GameObject* parent, const std::string& name, const Placement& placement,
                            bool isOn) {
    Part<RectTransform> root = Element(parent, name, placement);
    // The root has no graphic of its own, so the pointer hits this box and the event climbs to the
    // toggle on the root.
    Part<Image> box = Panel(root, "Background", Placement::Fill());
    Part<Image> check =
        Panel(box, "Checkmark", Placement::Fill(4), Color{0.196f, 0.196f, 0.196f, 1}).PassThrough();
    auto* t = root.object()->AddComponent<ui::Toggle>();
    t->targetGraphic = box;
    t->graphic = check;
    t->SetIsOnWithoutNotify(isOn);
    return Part(t);
}

Part<ui::Slider> Ui::Slider(GameObject* parent, const std::string& name, const Placement& placement,
                            float minValue, float maxValue, float value, bool handle,
                            float fillInset) {
    Part<RectTransform> root = Element(parent, name, placement);
    Panel(root, "Background", Placement::Fill(), Color{1, 1, 1, 0.12f});
    Part<RectTransform> area = Element(root, "Fill Area", Placement::Fill(fillInset));
    Part<Image> fill = Panel(area, "Fill", Placement::Fill());
    auto* s = root.object()->AddComponent<ui::Slider>();
    // The fill takes the tint only while there is no handle; the branch below replaces it with the
    // knob.
    s->targetGraphic = fill;
    s->fillRect = fill.rect();
    if (handle) {
        Part<RectTransform> slide = Element(root, "Handle Slide Area", Placement::Fill());
        // Offsets of -10 and 10 around the left edge make a knob 20 wide, centred on that edge and
        // as tall as the slide area.
        Part<Image> knob =
            Panel(slide, "Handle", Placement::Stretch({0, 0}, {0, 1}, {-10, 0}, {10, 0}));
        s->handleRect = knob.rect();
        s->targetGraphic = knob;
    }
    // The range goes in before the value, so a value of 5 in a range of 0 to 10 meets its own
    // limits, not the slider's initial ones.
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->SetValueWithoutNotify(value);
    return Part(s);
}

Part<ScrollRect> Ui::ScrollView(GameObject* parent, const std::string& name,
                                const Placement& placement, float spacing) {
    // Alpha 0 keeps the frame unseen, yet it is still a graphic that hit testing can find, so
    // drags and wheel scrolls between rows have something to land on.
    Part<Image> frame = Panel(parent, name, placement, Color{1, 1, 1, 0});
    Part<Image> viewport = Panel(frame, "Viewport", Placement::Fill(), Color{1, 1, 1, 0});
    viewport.object()->AddComponent<RectMask2D>();
    // Both vertical anchors are at the top and the pivot is on the top edge, so added height
    // extends downwards while the width follows the viewport.
    Part<RectTransform> content =
        Element(viewport, "Content", Placement::Stretch({0, 1}, {1, 1}).WithPivot({0.5f, 1}));
    auto* column = content.object()->AddComponent<VerticalLayoutGroup>();
    column->spacing = spacing;
    column->childForceExpandHeight = false;
    auto* fitter = content.object()->AddComponent<ContentSizeFitter>();
    // Fits the height to the column's preferred height, which is what gives the scroll view its
    // content length.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* s = frame.object()->AddComponent<ScrollRect>();
    s->viewport = viewport.rect();
    s->content = content;
    s->horizontal = false;
    s->vertical = true;
    return Part(s);
}

Part<ui::InputField> Ui::InputField(GameObject* parent, const std::string& name,
                                    const Placement& placement, const std::string& placeholder,
                                    int fontSize) {
    constexpr Color Ink{0.196f, 0.196f, 0.196f, 1};
    Part<Image> frame = Panel(parent, name, placement);
    // Placeholder and typed text share one rectangle, inset by 10, so they line up; the hint uses
    // the same ink at half alpha.
    Part<Text> hint = Label(frame, "Placeholder", Placement::Fill(10), placeholder, fontSize,
                            TextAnchor::MiddleLeft, Color{Ink.r, Ink.g, Ink.b, 0.5f});
    hint->fontStyle = FontStyle::Italic;
    Part<Text> shown =
        Label(frame, "Text", Placement::Fill(10), "", fontSize, TextAnchor::MiddleLeft, Ink);
    // Long input runs on along one line instead of wrapping at the field's width.
    shown->horizontalOverflow = HorizontalWrapMode::Overflow;
    auto* f = frame.object()->AddComponent<ui::InputField>();
    f->targetGraphic = frame;
    f->textComponent = shown;
    f->placeholder = hint;
    f->SetTextWithoutNotify("");
    return Part(f);
}

} // namespace host::ui
