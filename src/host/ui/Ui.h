// Ui: short builders for interfaces made in code, so a screen reads as a list of its parts:
//
//   GameObject* canvas = Ui::Canvas("HUD", 10);
//   Image* card = Ui::Panel(canvas, "Card", Placement::At({0.5f, 0.5f}, {760, 320}),
//                           Color{1, 1, 1, 0.08f});
//   Ui::Label(card->gameObject(), "Title", Placement::At({0.5f, 0.78f}, {620, 60}), "Hi", 42);
//   Ui::Button(card->gameObject(), "Retry", Placement::At({0.5f, 0.5f}, {180, 52}, {-110, -20}),
//              "Retry", [] { … });
//
// Every element gets a RectTransform placed by a Placement; texts use the built-in font
// "Arial.ttf", are white and let touches pass through unless told otherwise.
#pragma once

#include <functional>
#include <string>

#include "host/objects/GameObject.h"
#include "host/ui/text/TextLayout.h"

namespace host::ui {

class Button;
class EventSystem;
class Image;
class InputField;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
class Toggle;

// Where an element sits in its parent: anchors, pivot, anchored position and size delta.
struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Anchored at one point of the parent with a fixed size, offset by `position`.
    static Placement At(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivot = {0.5f, 0.5f});
    // Stretched between two anchor points, its corners `offsetMin`/`offsetMax` from them.
    static Placement Stretch(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin = {},
                             Vec2 offsetMax = {});
    // Filling the parent, `inset` in from every edge.
    static Placement Fill(float inset = 0);
    Placement WithPivot(Vec2 p) const;
    void ApplyTo(RectTransform* rect) const;
};

class Ui {
  public:
    // A root screen-space canvas scaled from 1080 × 1920 (match 0.5). With takesInput it also
    // gets a GraphicRaycaster, so its graphics take the pointer.
    static GameObject* Canvas(const std::string& name, int sortingOrder, bool takesInput = true);
    // The engine's event system, created (on an object "EventSystem" kept across scene loads)
    // when there is none.
    static ui::EventSystem* EnsureEventSystem();

    // An empty element.
    static RectTransform* Element(GameObject* parent, const std::string& name,
                                  const Placement& placement);
    // An element filled with a colour.
    static Image* Panel(GameObject* parent, const std::string& name, const Placement& placement,
                        Color color = Color::White());
    static Text* Label(GameObject* parent, const std::string& name, const Placement& placement,
                       const std::string& text, int fontSize,
                       TextAnchor alignment = TextAnchor::MiddleCenter,
                       Color color = Color::White());
    // An image with a button and a centred child label "Text" (fontSize 0: no label).
    static ui::Button* Button(GameObject* parent, const std::string& name,
                              const Placement& placement, const std::string& label,
                              std::function<void()> onClick = {}, Color color = Color::White(),
                              int fontSize = 22);
    // A box ("Background") with a checkmark ("Checkmark") shown while on.
    static ui::Toggle* Toggle(GameObject* parent, const std::string& name,
                              const Placement& placement, bool isOn);
    // A bar: "Background", "Fill Area"/"Fill" (inset by `fillInset`), optionally
    // "Handle Slide Area"/"Handle".
    static ui::Slider* Slider(GameObject* parent, const std::string& name,
                              const Placement& placement, float minValue = 0, float maxValue = 1,
                              float value = 0, bool handle = false, float fillInset = 0);
    // A vertical scroll view: "Viewport" (clipping) and "Content" (a column anchored to the
    // top that grows with its rows).
    static ScrollRect* ScrollView(GameObject* parent, const std::string& name,
                                  const Placement& placement, float spacing = 0);
    static ui::InputField* InputField(GameObject* parent, const std::string& name,
                                      const Placement& placement, const std::string& placeholder,
                                      int fontSize = 28);
};

} // namespace host::ui
