// UiBuild: short helpers that build the level screen's interface in code — a layer, a
// rectangle placed by anchors, a panel, a label, a button with a caption — so the screen
// builders read as a list of what is on screen.
#pragma once

#include <string>

#include "host/GameObject.h"
#include "host/Math.h"
#include "host/ui/TextLayout.h"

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

host::GameObject* Element(host::GameObject* parent, const std::string& name);
host::ui::Image* Panel(host::GameObject* parent, const std::string& name, host::Color color,
                       const std::string& sprite = "");
host::ui::Text* Label(host::GameObject* parent, const std::string& name, const std::string& text,
                      int fontSize, host::Color color = host::Color(1, 1, 1, 1),
                      host::ui::TextAnchor alignment = host::ui::TextAnchor::MiddleCenter);
// A button filling its rectangle, with a caption child named "Label" (when caption is given).
host::ui::Button* Button(host::GameObject* parent, const std::string& name, host::Color color,
                         const std::string& caption = "", int fontSize = 48);

} // namespace tangle::ui
