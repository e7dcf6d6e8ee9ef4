/*
 * Builds interface objects in code: a placement turns anchors and offsets into rectangle values,
 * and the builders create an object, place it and attach graphics and controls. Larger controls
 * are put together from smaller ones through Element, Panel and MakeLabel, and the control
 * component is then pointed at the parts it drives. Starting values go in through the setters that
 * don't notify, so building a control doesn't report a change.
 */
#include "host/ui/Ui.h"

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

Placement Placement::At(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) {
    // The braces follow the member order: both anchors, pivot, position, size. With equal anchors
    // there is no stretch, so sizeDelta is the full size.
    return {anchor, anchor, pivot, position, size};
}

Placement Placement::Stretch(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
    // The pivot isn't given here, so it keeps its centred default, which the position below
    // depends on.
    Placement p{anchorMin, anchorMax};
    // sizeDelta is what the rectangle adds to the span between its anchors. Offsets {-10, 0} and
    // {10, 0} give (20, 0), and the position is -10 + 20 * 0.5 = 0.
    p.sizeDelta = offsetMax - offsetMin;
    p.anchoredPosition = offsetMin + Scale(p.sizeDelta, p.pivot);
    return p;
}

Placement Placement::Fill(float inset) {
    // The upper offset is negative because it is measured from the parent's far corner. An inset
    // of 4 gives a sizeDelta of (-8, -8) and a position of (0, 0).
    return Stretch({0, 0}, {1, 1}, {inset, inset}, {-inset, -inset});
}

Placement Placement::WithPivot(Vec2 p) const {
    Placement out = *this;
    // Keep the corners where they were: the pivot moves inside the same rectangle.
    Vec2 offsetMin = anchoredPosition - Scale(sizeDelta, pivot);
    // For a 100 by 100 element at (0, 0) with a centred pivot, offsetMin is (-50, -50). Moving the
    // pivot to (0.5, 1) then gives the position (0, 50), with the same rectangle.
    out.pivot = p;
    out.anchoredPosition = offsetMin + Scale(sizeDelta, p);
    return out;
}

void Placement::ApplyTo(RectTransform* rect) const {
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetPivot(pivot);
    rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(anchoredPosition);
}

namespace {
Text* MakeLabel(GameObject* parent, const std::string& name, const Placement& placement,
                const std::string& text, int fontSize, TextAnchor alignment, Color color) {
    RectTransform* r = Ui::Element(parent, name, placement);
    auto* t = r->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->color = color;
    // Keeps the text from taking the pointer from the graphic it lies on, such as a button's face.
    t->raycastTarget = false;
    return t;
}
} // namespace

GameObject* Ui::Canvas(const std::string& name, int sortingOrder, bool takesInput) {
    GameObject* g = GameObject::Create(name);
    RectTransform::Of(g);
    g->AddComponent<CanvasScaler>();
    // The ui:: prefix is needed because, inside Ui, the plain name Canvas finds this builder and
    // not the component type. The other controls that share a builder's name need it too.
    auto* c = g->AddComponent<ui::Canvas>();
    c->renderMode = ui::Canvas::RenderMode::ScreenSpaceOverlay;
    c->sortingOrder = sortingOrder;
    if (takesInput) g->AddComponent<GraphicRaycaster>();
    // Runs after the mode and order are set and gives the root its size at once, without waiting
    // for the next layout phase to fit the canvases.
    c->FitToScreen();
    return g;
}

EventSystem* Ui::EnsureEventSystem() {
    Engine& engine = Engine::Current();
    // The registered event system is asked first; the object search finds one that exists in the
    // scene but isn't registered. Only when both fail is a new one made, so repeated calls don't
    // pile up objects.
    if (auto* es = UiSystem::Of(engine).eventSystem()) return es;
    if (auto* es = engine.FindObjectOfType<ui::EventSystem>()) return es;
    GameObject* g = GameObject::Create("EventSystem");
    engine.DontDestroyOnLoad(g);
    return g->AddComponent<ui::EventSystem>();
}

RectTransform* Ui::Element(GameObject* parent, const std::string& name,
                           const Placement& placement) {
    // A null parent makes a root object.
    GameObject* g = GameObject::Create(name, parent ? parent->transform() : nullptr);
    RectTransform* r = RectTransform::Of(g);
    placement.ApplyTo(r);
    return r;
}

Image* Ui::Panel(GameObject* parent, const std::string& name, const Placement& placement,
                 Color color) {
    auto* image = Element(parent, name, placement)->gameObject()->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* Ui::Label(GameObject* parent, const std::string& name, const Placement& placement,
                const std::string& text, int fontSize, TextAnchor alignment, Color color) {
    return MakeLabel(parent, name, placement, text, fontSize, alignment, color);
}

Button* Ui::Button(GameObject* parent, const std::string& name, const Placement& placement,
                   const std::string& label, std::function<void()> onClick, Color color,
                   int fontSize) {
    // The face and the button share one object, so the returned button's object is also the parent
    // for anything added on top of the face.
    Image* image = Panel(parent, name, placement, color);
    auto* b = image->gameObject()->AddComponent<ui::Button>();
    b->targetGraphic = image;
    // An empty function is not registered, so the button starts without a listener.
    if (onClick) b->onClick.AddListener(std::move(onClick));
    if (fontSize > 0)
        MakeLabel(image->gameObject(), "Text", Placement::Fill(), label, fontSize,
                  TextAnchor::MiddleCenter, Color::White());
    return b;
}

Toggle* Ui::Toggle(GameObject* parent, const std::string& name, const Placement& placement,
                   bool isOn) {
    RectTransform* root = Element(parent, name, placement);
    // The box fills the root and the checkmark sits inside the box, 4 in from each edge. The
    // toggle itself lives on the root, so placing the root moves all of it.
    Image* box = Panel(root->gameObject(), "Background", Placement::Fill());
    Image* check =
        Panel(box->gameObject(), "Checkmark", Placement::Fill(4), Color{0.196f, 0.196f, 0.196f, 1});
    check->raycastTarget = false;
    auto* t = root->gameObject()->AddComponent<ui::Toggle>();
    t->targetGraphic = box;
    t->graphic = check;
    // Comes after `graphic` is assigned, so the starting state is applied with the checkmark
    // already known to the toggle.
    t->SetIsOnWithoutNotify(isOn);
    return t;
}

Slider* Ui::Slider(GameObject* parent, const std::string& name, const Placement& placement,
                   float minValue, float maxValue, float value, bool handle, float fillInset) {
    RectTransform* root = Element(parent, name, placement);
    GameObject* g = root->gameObject();
    Panel(g, "Background", Placement::Fill(), Color{1, 1, 1, 0.12f});
    // The fill has a parent area of its own, so fillInset narrows the room the fill moves in while
    // the background keeps the full size.
    RectTransform* area = Element(g, "Fill Area", Placement::Fill(fillInset));
    Image* fill = Panel(area->gameObject(), "Fill", Placement::Fill());
    auto* s = g->AddComponent<ui::Slider>();
    // The fill is the target graphic only for a slider without a handle; the branch below hands
    // that role to the knob.
    s->targetGraphic = fill;
    s->fillRect = fill->rectTransform();
    if (handle) {
        RectTransform* slide = Element(g, "Handle Slide Area", Placement::Fill());
        // The knob is 20 wide, as tall as its slide area and centred on the area's left edge: both
        // x anchors are 0 and the offsets reach 10 to either side.
        Image* knob = Panel(slide->gameObject(), "Handle",
                            Placement::Stretch({0, 0}, {0, 1}, {-10, 0}, {10, 0}));
        s->handleRect = knob->rectTransform();
        s->targetGraphic = knob;
    }
    // The limits go in before the value, so the slider receives the value with its final range in
    // place.
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->SetValueWithoutNotify(value);
    return s;
}

ScrollRect* Ui::ScrollView(GameObject* parent, const std::string& name, const Placement& placement,
                           float spacing) {
    // Frame and viewport have alpha 0, so they lend their rectangles to scrolling and clipping
    // without showing a fill.
    Image* frame = Panel(parent, name, placement, Color{1, 1, 1, 0});
    GameObject* g = frame->gameObject();
    Image* viewport = Panel(g, "Viewport", Placement::Fill(), Color{1, 1, 1, 0});
    viewport->gameObject()->AddComponent<RectMask2D>();
    // The content spans the viewport's width along its top edge and starts with no height. With
    // the pivot on that edge, added height extends downward and the first row stays at the top.
    RectTransform* content = Element(viewport->gameObject(), "Content",
                                     Placement::Stretch({0, 1}, {1, 1}).WithPivot({0.5f, 1}));
    auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->spacing = spacing;
    // Rows aren't stretched to share spare height. The fitter below sets the content's height to
    // what the column prefers, which is what makes it grow with its rows.
    column->childForceExpandHeight = false;
    auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* s = g->AddComponent<ScrollRect>();
    s->viewport = viewport->rectTransform();
    s->content = content;
    s->horizontal = false;
    s->vertical = true;
    return s;
}

InputField* Ui::InputField(GameObject* parent, const std::string& name, const Placement& placement,
                           const std::string& placeholder, int fontSize) {
    Image* frame = Panel(parent, name, placement);
    GameObject* g = frame->gameObject();
    // The hint and the typed text get the same rectangle, 10 in from the frame, so they line up
    // when one replaces the other.
    Text* hint = MakeLabel(g, "Placeholder", Placement::Fill(10), placeholder, fontSize,
                           TextAnchor::MiddleLeft, Color{0.196f, 0.196f, 0.196f, 0.5f});
    hint->fontStyle = FontStyle::Italic;
    Text* shown = MakeLabel(g, "Text", Placement::Fill(10), "", fontSize, TextAnchor::MiddleLeft,
                            Color{0.196f, 0.196f, 0.196f, 1});
    // Lets a long entry run on sideways instead of wrapping to another line.
    shown->horizontalOverflow = HorizontalWrapMode::Overflow;
    auto* f = g->AddComponent<ui::InputField>();
    f->targetGraphic = frame;
    f->textComponent = shown;
    f->placeholder = hint;
    // The text is set last, once the field knows both the text it writes to and its placeholder.
    f->SetTextWithoutNotify("");
    return f;
}

} // namespace host::ui
