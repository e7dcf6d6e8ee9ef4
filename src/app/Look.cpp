/*
 * Composes the game's buttons, cards, icons, coins and price tags from the interface builder's
 * plain panels and labels. Larger pieces reuse smaller ones: a price tag holds a coin, and a coin
 * holds a star icon. Sizes inside a coin, card or price tag are worked out from the placement's
 * sizeDelta, so those placements must carry a real size rather than only stretch anchors.
 * Decorative parts let presses through to the control beneath them.
 */
#include "app/Look.h"

#include "app/PressFeedback.h"

namespace tangle::look {

namespace {
using host::ui::Ui;

// Units of the darker lip under a button's face.
constexpr float LipHeight = 12;
constexpr float LipShade = 0.72f;
constexpr Color CoinRim{0.9f, 0.62f, 0.12f};
constexpr Color CoinFace{1.f, 0.84f, 0.3f};
constexpr float CoinFaceInset = 0.14f;
constexpr float CoinStarShare = 0.5f; // of the coin's width
constexpr Color CoinStar{0.93f, 0.68f, 0.14f};
constexpr Color RibbonRed{0.9f, 0.22f, 0.3f};
// The amount in a price tag, relative to the tag's height: the coin, the text.
constexpr float PriceIconShare = 0.72f;
constexpr float PriceTextShare = 0.62f;

} // namespace

Part<host::ui::Button> RaisedButton(host::GameObject* parent, const std::string& name,
                                    const Placement& placement, Color color,
                                    const std::string& caption, int fontSize) {
    // Only the colour channels are darkened and alpha is kept: a red of 0.5 becomes 0.36.
    Color lip{color.r * LipShade, color.g * LipShade, color.b * LipShade, color.a};
    // The base is the lip and also the clickable object. The face lies over it but passes presses
    // on, so the lip and the face act as one button.
    auto base = Ui::Panel(parent, name, placement, lip).Rounded();
    auto face = Ui::Panel(base, "Face", ButtonFace(), color).Rounded().PassThrough();
    auto button = Ui::Clickable(base, face);
    // PressFeedback looks for the control on its own object, so it must sit on the base; scaling
    // the base also shrinks the face and caption with it.
    base.object()->AddComponent<PressFeedback>();
    if (!caption.empty()) Ui::Label(base, "Label", ButtonFace(), caption, fontSize).Bold();
    return button;
}

host::ui::Text* Caption(host::ui::Button* button) {
    // Only direct children are searched, and by the name RaisedButton gives its caption, so
    // renaming either side makes this return null.
    for (host::Transform* child : button->transform()->children())
        if (child->gameObject()->name() == "Label")
            return child->gameObject()->GetComponent<host::ui::Text>();
    return nullptr;
}

Part<host::ui::RectTransform> Card(host::GameObject* parent, const std::string& name,
                                   const Placement& placement, Color color, float radius) {
    auto card = Ui::Element(parent, name, placement);
    host::Vec2 size = placement.sizeDelta;
    // For an 800 by 600 card with radius 40, d is 80: one bar is 800 by 520, the other 720 by 600,
    // and 80-unit discs fill the four notches. The pieces overlap, so a translucent colour would
    // show the seams.
    float d = 2 * radius;
    Ui::Panel(card, "Across", Placement::At({0.5f, 0.5f}, {size.x, size.y - d}), color);
    Ui::Panel(card, "Along", Placement::At({0.5f, 0.5f}, {size.x - d, size.y}), color);
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner picks left or right and bit 1 bottom or top: corner 2 anchors at {0, 1}
        // and is moved by {radius, -radius}, towards the card's middle.
        host::Vec2 anchor{float(corner & 1), float(corner >> 1)};
        host::Vec2 inward{corner & 1 ? -radius : radius, corner >> 1 ? -radius : radius};
        Ui::Panel(card, "Corner", Placement::At(anchor, {d, d}, inward), color).Ellipse();
    }
    return card;
}

Part<host::ui::Image> Icon(host::GameObject* parent, const std::string& name,
                           const Placement& placement, const std::string& icon, Color color) {
    return Ui::Panel(parent, name, placement, color).Sprite("icon/" + icon).PassThrough();
}

Part<host::ui::Image> GiftIcon(host::GameObject* parent, const std::string& name,
                               const Placement& placement) {
    auto box = Icon(parent, name, placement, "gift", White);
    // The ribbon fills the same square as the box, so the two drawings line up at any size.
    Icon(box, "Ribbon", Placement::Fill(), "gift-ribbon", RibbonRed);
    return box;
}

Placement ButtonFace(float insetLeft, float insetRight) {
    // The right inset is negated because it is an offset from the right edge: insets 90 and 10
    // give offsets {90, 12} and {-10, 0}.
    return Placement::Stretch({0, 0}, {1, 1}, {insetLeft, LipHeight}, {-insetRight, 0});
}

Part<host::ui::Image> Coin(host::GameObject* parent, const std::string& name,
                           const Placement& placement) {
    auto rim = Ui::Panel(parent, name, placement, CoinRim).Ellipse().PassThrough();
    // A coin 100 wide gets a face inset by 14 on each side, so 72 wide, and a star of 50, measured
    // from the whole coin and not from the face.
    float inset = placement.sizeDelta.x * CoinFaceInset;
    auto face =
        Ui::Panel(rim, "CoinFace", Placement::Fill(inset), CoinFace).Ellipse().PassThrough();
    float star = placement.sizeDelta.x * CoinStarShare;
    Icon(face, "CoinStar", Placement::At({0.5f, 0.5f}, {star, star}), "star", CoinStar);
    return rim;
}

PriceTagParts PriceTag(host::GameObject* parent, const std::string& name,
                       const Placement& placement, const std::string& price) {
    host::Vec2 size = placement.sizeDelta;
    auto pill = Ui::Panel(parent, name, placement, Pill).Rounded().PassThrough().Row(8);
    // A tag 200 by 60 gets a coin of 43.2, leaving 126.8 for the amount, whose type size is 37 and
    // may shrink to 18.
    float icon = size.y * PriceIconShare;
    Coin(pill, "PriceIcon", Placement::At({0.5f, 0.5f}, {icon, icon}));
    auto amount =
        Ui::Label(pill, "PriceText", Placement::At({0.5f, 0.5f}, {size.x - icon - 30, size.y}),
                  price, int(size.y * PriceTextShare))
            .Bold()
            .ShrinkToFit(int(size.y * PriceTextShare / 2)); // a long price shrinks, never wraps
    return {pill, amount};
}

} // namespace tangle::look
