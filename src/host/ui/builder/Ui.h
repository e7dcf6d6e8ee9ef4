// Ui: the builder of interfaces made in code, so a screen reads as a list of its parts:
//
//   auto canvas = Ui::Canvas("HUD", 10);
//   auto card = Ui::Panel(canvas, "Card", Placement::At({0.5f, 0.5f}, {760, 320}),
//                         Color{1, 1, 1, 0.08f}).Rounded();
//   Ui::Label(card, "Title", Placement::At({0.5f, 0.78f}, {620, 60}), "Hi", 42).Bold();
//   Ui::Button(card, "Retry", Placement::At({0.5f, 0.5f}, {180, 52}, {-110, -20}), "Retry")
//       .OnClick([] { … });
//
// Every element gets a RectTransform placed by a Placement; each builder returns a Part (see
// Part.h) for chained touches. Texts use the built-in font "Arial.ttf", are white and let
// touches pass through unless told otherwise.
#pragma once

#include <functional>
#include <string>

#include "host/objects/GameObject.h"
#include "host/ui/builder/Part.h"
#include "host/ui/builder/Placement.h"
#include "host/ui/text/TextLayout.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/widgets/InputField.h"
#include "host/ui/widgets/ScrollRect.h"
#include "host/ui/widgets/Slider.h"
#include "host/ui/widgets/Toggle.h"

namespace host::ui {

class EventSystem;
class Graphic;

class Ui {
  public:
    // A root screen-space canvas scaled from 1080 × 1920 (match 0.5), fitted to the screen at
    // once. With takesInput it also gets a GraphicRaycaster, so its graphics take the pointer.
    static Part<ui::Canvas> Canvas(const std::string& name, int sortingOrder,
                                   bool takesInput = true);
    // The engine's event system: the current one, else any there is (even switched off, so a
    // scene that turned it off is not given a second), else a new one on an object
    // "EventSystem" kept across scene loads.
    static ui::EventSystem* EnsureEventSystem();

    // An empty element.
    static Part<RectTransform> Element(GameObject* parent, const std::string& name,
                                       const Placement& placement);
    // An element filled with a colour.
    static Part<Image> Panel(GameObject* parent, const std::string& name,
                             const Placement& placement, Color color = Color::White());
    static Part<Text> Label(GameObject* parent, const std::string& name, const Placement& placement,
                            const std::string& text, int fontSize,
                            TextAnchor alignment = TextAnchor::MiddleCenter,
                            Color color = Color::White());
    // An image with a button and a centred child label "Text" (fontSize 0: no label).
    static Part<ui::Button> Button(GameObject* parent, const std::string& name,
                                   const Placement& placement, const std::string& label,
                                   std::function<void()> onClick = {}, Color color = Color::White(),
                                   int fontSize = 22);
    // Makes an element a button whose `face` takes the press tint.
    static Part<ui::Button> Clickable(GameObject* object, Graphic* face);
    // A box ("Background") with a checkmark ("Checkmark") shown while on.
    static Part<ui::Toggle> Toggle(GameObject* parent, const std::string& name,
                                   const Placement& placement, bool isOn);
    // A bar: "Background", "Fill Area"/"Fill" (inset by `fillInset`), optionally
    // "Handle Slide Area"/"Handle".
    static Part<ui::Slider> Slider(GameObject* parent, const std::string& name,
                                   const Placement& placement, float minValue = 0,
                                   float maxValue = 1, float value = 0, bool handle = false,
                                   float fillInset = 0);
    // A vertical scroll view: "Viewport" (clipping) and "Content" (a column anchored to the
    // top that grows with its rows).
    static Part<ScrollRect> ScrollView(GameObject* parent, const std::string& name,
                                       const Placement& placement, float spacing = 0);
    static Part<ui::InputField> InputField(GameObject* parent, const std::string& name,
                                           const Placement& placement,
                                           const std::string& placeholder, int fontSize = 28);
};

} // namespace host::ui
