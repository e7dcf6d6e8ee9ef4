/*
 * Builds interface objects straight from engine components, each helper returning the part a
 * caller is likely to adjust next. Element is the base: it makes a named child with a rectangle,
 * Panel adds an image to it and Label adds text. Place, Stretch and Band then set that rectangle,
 * and Button, Card and Coin are put together from all of these. Panels come back without a layout,
 * so the caller must position them.
 */
#include "app/UiBuild.h"

#include "app/PressFeedback.h"
#include "host/ui/events/GraphicRaycaster.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

namespace tangle::ui {

namespace {
// Units of the darker lip under a button's face.
constexpr float LipHeight = 12;
// Darkens the colour channels and leaves alpha alone, so 0.5 becomes 0.36.
constexpr float LipShade = 0.72f;
constexpr host::Color CoinRim{0.9f, 0.62f, 0.12f};
constexpr host::Color CoinFace{1.f, 0.84f, 0.3f};
constexpr float CoinFaceInset = 0.14f;
} // namespace

// The object is created without a parent, as the root of its own canvas. Without a raycaster its
// graphics take no pointer input, which suits layers that only display.
host::ui::Canvas* Layer(const std::string& name, int sortingOrder, bool input) {
    auto* object = host::GameObject::Create(name);
    host::ui::RectTransform::Of(object);
    auto* canvas = object->AddComponent<host::ui::Canvas>();
    canvas->renderMode = host::ui::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = sortingOrder;
    object->AddComponent<host::ui::CanvasScaler>();
    if (input) object->AddComponent<host::ui::GraphicRaycaster>();
    return canvas;
}

// With both anchors on one point the size delta is the actual size, so the rectangle does not
// follow its parent's size. An anchor of {1, 0} with position {-50, 50} puts the centre 50 units
// in from the bottom right corner.
host::ui::RectTransform* Place(host::GameObject* object, host::Vec2 anchor, host::Vec2 position,
                               host::Vec2 size) {
    auto* rect = host::ui::RectTransform::Of(object);
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

host::ui::RectTransform* Stretch(host::GameObject* object, float inset) {
    auto* rect = host::ui::RectTransform::Of(object);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetOffsetMin({inset, inset});
    // The upper offsets are measured from the parent's top right corner, so an inset needs them
    // negative.
    rect->SetOffsetMax({-inset, -inset});
    return rect;
}

// The anchors span the parent's width, so a width delta of 0 means exactly as wide as the parent.
// The pivot lies on the same edge as the anchors, which makes the height grow inward from that
// edge.
host::ui::RectTransform* Band(host::GameObject* object, bool top, float height) {
    auto* rect = host::ui::RectTransform::Of(object);
    float edge = top ? 1.f : 0.f;
    rect->SetAnchors({0, edge}, {1, edge});
    rect->SetPivot({0.5f, edge});
    rect->SetSizeDelta({0, height});
    rect->SetAnchoredPosition({0, 0});
    return rect;
}

// A null parent gives a root object.
host::GameObject* Element(host::GameObject* parent, const std::string& name) {
    auto* object = host::GameObject::Create(name, parent ? parent->transform() : nullptr);
    host::ui::RectTransform::Of(object);
    return object;
}

host::ui::Image* Panel(host::GameObject* parent, const std::string& name, host::Color color,
                       const std::string& sprite) {
    auto* image = Element(parent, name)->AddComponent<host::ui::Image>();
    image->color = color;
    image->sprite = sprite;
    return image;
}

// The label starts out filling its parent; callers that want less adjust its rectangle afterwards.
host::ui::Text* Label(host::GameObject* parent, const std::string& name, const std::string& text,
                      int fontSize, host::Color color, host::ui::TextAnchor alignment) {
    auto* object = Element(parent, name);
    Stretch(object);
    auto* label = object->AddComponent<host::ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    // Text lies over its control, so it must not catch the pointer in the control's place.
    label->raycastTarget = false;
    return label;
}

// The base image is the lip and receives the pointer; the face above it ignores the pointer but is
// the target graphic, so it shows the tint. The caller still has to place the returned button's
// rectangle, and the children stretch with it.
host::ui::Button* Button(host::GameObject* parent, const std::string& name, host::Color color,
                         const std::string& caption, int fontSize) {
    host::Color lip{color.r * LipShade, color.g * LipShade, color.b * LipShade, color.a};
    auto* base = Panel(parent, name, lip, Rounded);
    host::GameObject* object = base->gameObject();
    auto* face = Panel(object, "Face", color, Rounded);
    face->raycastTarget = false;
    // Fills the base, then lifts only the bottom edge: on a button 100 units tall the face covers
    // the upper 88.
    Stretch(face->gameObject())->SetOffsetMin({0, LipHeight});
    auto* button = object->AddComponent<host::ui::Button>();
    button->targetGraphic = face;
    object->AddComponent<PressFeedback>();
    if (!caption.empty()) {
        auto* label = Label(object, "Label", caption, fontSize);
        label->fontStyle = host::ui::FontStyle::Bold;
        // Raises the caption's bottom edge like the face's, so the text is centred on the face.
        label->rectTransform()->SetOffsetMin({0, LipHeight});
    }
    return button;
}

// Searches direct children only and returns null for a button built without a caption.
host::ui::Text* Caption(host::ui::Button* button) {
    for (host::Transform* child : button->transform()->children())
        if (child->gameObject()->name() == "Label")
            return child->gameObject()->GetComponent<host::ui::Text>();
    return nullptr;
}

// The card is centred in its parent. At 500 by 300 with radius 30 the bars are 500 by 240 and 440
// by 300, and discs of diameter 60 fill the corners. Keep radius within half the shorter side, or
// a bar's extent turns negative.
host::GameObject* Card(host::GameObject* parent, const std::string& name, host::Color color,
                       host::Vec2 size, float radius) {
    auto* card = Element(parent, name);
    Place(card, {0.5f, 0.5f}, {0, 0}, size);
    auto piece = [&](const char* part, const std::string& sprite, host::Vec2 anchor,
                     host::Vec2 position, host::Vec2 extent) {
        auto* image = Panel(card, part, color, sprite);
        Place(image->gameObject(), anchor, position, extent);
    };
    float d = 2 * radius;
    piece("Across", "", {0.5f, 0.5f}, {0, 0}, {size.x, size.y - d});
    piece("Along", "", {0.5f, 0.5f}, {0, 0}, {size.x - d, size.y});
    // The two bits of corner choose the side: corner 1 has anchor {1, 0} and moves inward by
    // {-radius, radius}, so its disc touches the right and bottom edges.
    for (int corner = 0; corner < 4; ++corner) {
        host::Vec2 anchor{float(corner & 1), float(corner >> 1)};
        host::Vec2 inward{corner & 1 ? -radius : radius, corner >> 1 ? -radius : radius};
        piece("Corner", Circle, anchor, inward, {d, d});
    }
    return card;
}

// Rim and face both ignore the pointer, so a coin laid on a button does not block it. A size of
// 100 insets the face by 14 on each side, leaving it 72 wide.
host::ui::Image* Coin(host::GameObject* parent, const std::string& name, host::Vec2 anchor,
                      host::Vec2 position, float size) {
    auto* rim = Panel(parent, name, CoinRim, Circle);
    rim->raycastTarget = false;
    Place(rim->gameObject(), anchor, position, {size, size});
    auto* face = Panel(rim->gameObject(), "CoinFace", CoinFace, Circle);
    face->raycastTarget = false;
    Stretch(face->gameObject(), size * CoinFaceInset);
    return rim;
}

} // namespace tangle::ui
