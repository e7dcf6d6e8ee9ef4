#include "app/UiBuild.h"

#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Text.h"

namespace tangle::ui {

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
    rect->SetOffsetMax({-inset, -inset});
    return rect;
}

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

host::ui::Text* Label(host::GameObject* parent, const std::string& name, const std::string& text,
                      int fontSize, host::Color color, host::ui::TextAnchor alignment) {
    auto* object = Element(parent, name);
    Stretch(object);
    auto* label = object->AddComponent<host::ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->raycastTarget = false;
    return label;
}

host::ui::Button* Button(host::GameObject* parent, const std::string& name, host::Color color,
                         const std::string& caption, int fontSize) {
    auto* image = Panel(parent, name, color, "button");
    auto* button = image->gameObject()->AddComponent<host::ui::Button>();
    if (!caption.empty()) {
        auto* label = Label(image->gameObject(), "Label", caption, fontSize);
        label->fontStyle = host::ui::FontStyle::Bold;
    }
    return button;
}

} // namespace tangle::ui
