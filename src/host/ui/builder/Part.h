// Part: what the interface builder (Ui) hands back — the component it made, usable wherever a
// pointer to that component or to its object is wanted (so a part can be the parent of the
// next one), with finishing touches that chain:
//
//   auto pill = Ui::Panel(bar, "Coins", Placement::At({1, 1}, {270, 100}), navy).Rounded();
//   Ui::Label(pill, "Amount", Placement::Fill(), "$100", 54).Bold().PassThrough();
#pragma once

#include <concepts>
#include <functional>
#include <string>

#include "host/objects/GameObject.h"
#include "host/ui/builder/Placement.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

namespace host::ui {

// Sprite names the interface renderer draws as shapes (there are no bitmaps).
namespace sprite {
inline constexpr const char* Rounded = "rounded";
inline constexpr const char* Circle = "circle";
} // namespace sprite

// Gives `object` a row layout: children side by side at their own sizes, `spacing` apart,
// the row centred.
void LayOutAsRow(GameObject* object, float spacing);

template <class T> class Part {
  public:
    explicit Part(T* made) : made_(made) {}

    T* get() const { return made_; }
    T* operator->() const { return made_; }
    operator T*() const { return made_; }
    operator GameObject*() const { return object(); }
    template <class U>
    requires std::convertible_to<T*, U*>
    operator Ref<U>() const { return Ref<U>(made_); }
    GameObject* object() const { return made_->gameObject(); }
    RectTransform* rect() const { return RectTransform::Of(object()); }

    Part& Place(const Placement& placement) {
        placement.ApplyTo(rect());
        return *this;
    }
    Part& Hidden() {
        object()->SetActive(false);
        return *this;
    }
    Part& Row(float spacing) {
        LayOutAsRow(object(), spacing);
        return *this;
    }

    Part& Tint(Color color) requires std::derived_from<T, Graphic> {
        made_->color = color;
        return *this;
    }
    // Lets the pointer through to what is behind.
    Part& PassThrough() requires std::derived_from<T, Graphic> {
        made_->raycastTarget = false;
        return *this;
    }

    Part& Sprite(const std::string& name) requires std::derived_from<T, Image> {
        made_->sprite = name;
        return *this;
    }
    Part& Rounded() requires std::derived_from<T, Image> { return Sprite(sprite::Rounded); }
    Part& Ellipse() requires std::derived_from<T, Image> { return Sprite(sprite::Circle); }

    Part& Bold() requires std::derived_from<T, Text> {
        made_->fontStyle = FontStyle::Bold;
        return *this;
    }
    // Shrinks the text, down to `minSize`, until it fits its rectangle.
    Part& ShrinkToFit(int minSize) requires std::derived_from<T, Text> {
        made_->resizeTextForBestFit = true;
        made_->resizeTextMinSize = minSize;
        made_->resizeTextMaxSize = made_->fontSize;
        return *this;
    }

    Part& OnClick(std::function<void()> action) requires std::derived_from<T, Button> {
        made_->onClick.AddListener(std::move(action));
        return *this;
    }

  private:
    T* made_;
};

} // namespace host::ui
