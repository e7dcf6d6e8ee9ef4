// Look: the game's own look on top of the interface builder — its palette, raised rounded
// buttons that sink while pressed, cards with fixed rounded corners, gold coins, and the dark
// coin pills that show a price — so the screens say what they show and this says how it looks.
#pragma once

#include <string>

#include "host/Math.h"
#include "host/ui/builder/Ui.h"

namespace tangle::look {

using host::Color;
using host::ui::Part;
using host::ui::Placement;

// Type sizes in canvas units (reference 1080 × 1920), so like texts match on every screen.
namespace type {
inline constexpr int Title = 72;   // panel headers
inline constexpr int Heading = 56; // main buttons, the level's name
inline constexpr int Body = 44;    // secondary buttons, messages
inline constexpr int Small = 36;   // captions under icons, notes
} // namespace type

// The palette: saturated button faces, a dark navy for cards and bars, white text on everything.
inline constexpr Color Dim{0.02f, 0.03f, 0.08f, 0.62f};
inline constexpr Color LightDim{0.02f, 0.03f, 0.08f, 0.3f};
inline constexpr Color Bar{0.04f, 0.05f, 0.12f, 0.5f};
inline constexpr Color CardColor{0.14f, 0.16f, 0.27f};
inline constexpr Color CardHeader{0.2f, 0.23f, 0.38f, 1};
inline constexpr Color Pill{0.04f, 0.05f, 0.12f, 0.55f};
inline constexpr Color ToastColor{0.08f, 0.09f, 0.16f, 0.92f};
inline constexpr Color Green{0.29f, 0.76f, 0.4f};
inline constexpr Color Blue{0.22f, 0.54f, 0.95f};
inline constexpr Color Orange{1.f, 0.6f, 0.16f};
inline constexpr Color Red{0.92f, 0.3f, 0.34f};
inline constexpr Color Slate{0.35f, 0.4f, 0.55f};
inline constexpr Color Gold{1.f, 0.84f, 0.3f};
inline constexpr Color BadgeRed{0.93f, 0.2f, 0.26f};
inline constexpr Color White{1, 1, 1, 1};

// A raised rounded button: a darker lip under a face of `color` (the face takes the press
// tint), a bold caption child named "Label" (when caption is given), and a press that sinks it.
Part<host::ui::Button> RaisedButton(host::GameObject* parent, const std::string& name,
                                    const Placement& placement, Color color,
                                    const std::string& caption = "", int fontSize = 48);
// The raised button's caption, or none.
host::ui::Text* Caption(host::ui::Button* button);

// An opaque panel of a fixed size (placement's sizeDelta) with corners rounded by `radius`
// units whatever its size (the renderer's rounded sprite rounds in proportion to the shorter
// side, too much for large cards), built from two crossed bars and four corner discs.
Part<host::ui::RectTransform> Card(host::GameObject* parent, const std::string& name,
                                   const Placement& placement, Color color, float radius);

// A vector icon (host/draw/Icons.h names them: "gear", "wheel", "star", …) in one colour,
// fitted square into the placement; it lets presses through to what it sits on.
Part<host::ui::Image> Icon(host::GameObject* parent, const std::string& name,
                           const Placement& placement, const std::string& icon, Color color);
// A white gift box tied with a red ribbon.
Part<host::ui::Image> GiftIcon(host::GameObject* parent, const std::string& name,
                               const Placement& placement);
// The raised button's face above its lip, where a caption or an icon goes.
Placement ButtonFace(float insetLeft = 0, float insetRight = 0);

// A gold coin with a lighter face and a star struck in it, as wide as the placement's
// sizeDelta.
Part<host::ui::Image> Coin(host::GameObject* parent, const std::string& name,
                           const Placement& placement);

// A price: a dark pill with a coin and the amount in a row.
struct PriceTagParts {
    host::GameObject* root;
    host::ui::Text* amount;
};
PriceTagParts PriceTag(host::GameObject* parent, const std::string& name,
                       const Placement& placement, const std::string& price);

} // namespace tangle::look
