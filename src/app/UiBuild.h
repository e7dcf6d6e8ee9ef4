// UiBuild: short helpers that build the level screen's interface in code — a layer, a
// rectangle placed by anchors, a panel, a label, a raised rounded button with a caption, a
// coin — so the screen builders read as a list of what is on screen.
#pragma once

#include <string>

#include "host/Math.h"
#include "host/objects/GameObject.h"
#include "host/ui/text/TextLayout.h"

namespace host::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
} // namespace host::ui

namespace tangle::ui {

// A screen-space layer scaled from 1080 × 1920 (match 0.5); `input` gives it a raycaster.
host::ui::Canvas* Layer(const std::string& name, int sortingOrder, bool input);

// A rectangle with both anchors at `anchor`, pivot at its centre, at `position` from the anchor.
host::ui::RectTransform* Place(host::GameObject* object, host::Vec2 anchor, host::Vec2 position,
                               host::Vec2 size);
// A rectangle stretched over its parent, inset by `inset` on every side.
host::ui::RectTransform* Stretch(host::GameObject* object, float inset = 0);
// A full-width band of `height` along the top (top = true) or bottom edge of its parent.
host::ui::RectTransform* Band(host::GameObject* object, bool top, float height);

host::GameObject* Element(host::GameObject* parent, const std::string& name);
host::ui::Image* Panel(host::GameObject* parent, const std::string& name, host::Color color,
                       const std::string& sprite = "");
host::ui::Text* Label(host::GameObject* parent, const std::string& name, const std::string& text,
                      int fontSize, host::Color color = host::Color(1, 1, 1, 1),
                      host::ui::TextAnchor alignment = host::ui::TextAnchor::MiddleCenter);
// Sprite names the renderer draws as rounded rectangles and as ellipses.
inline constexpr const char* Rounded = "rounded";
inline constexpr const char* Circle = "circle";

// A raised rounded button filling its rectangle: a darker lip under a face of `color` (the
// face takes the press tint), a caption child named "Label" (when caption is given), and a
// press that sinks it.
host::ui::Button* Button(host::GameObject* parent, const std::string& name, host::Color color,
                         const std::string& caption = "", int fontSize = 48);
// The button's caption, or none.
host::ui::Text* Caption(host::ui::Button* button);
// An opaque panel with corners rounded by `radius` units whatever its size (the renderer's
// rounded sprite rounds in proportion to the shorter side, too much for large cards), built
// from two crossed bars and four corner discs under an element named `name`.
host::GameObject* Card(host::GameObject* parent, const std::string& name, host::Color color,
                       host::Vec2 size, float radius);
// A gold coin of `size` units with a lighter face, centred at `position` from `anchor`.
host::ui::Image* Coin(host::GameObject* parent, const std::string& name, host::Vec2 anchor,
                      host::Vec2 position, float size);

} // namespace tangle::ui
