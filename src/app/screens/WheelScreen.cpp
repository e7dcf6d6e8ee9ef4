/*
 * Builds the lucky wheel's objects and hands them to the two components that run it. WheelPrizes
 * supplies the list; the RewardWheel gets it together with the disc, the parents and two functions
 * that make one segment or one line on request. The SpinWheelTimer gets the wheel, the labels, the
 * prize panel and the buttons. Taps on spin and claim go to the timer, which is the only way from
 * the buttons to the wheel, so the rules of a spin belong there and not in this layout code.
 */
#include "app/screens/WheelScreen.h"

#include <string>

#include "app/Look.h"
#include "bus/views/Utility.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/wheel/RewardWheel.h"
#include "game/wheel/SpinWheelTimer.h"
#include "host/Resources.h"
#include "host/objects/GameObject.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

using host::Color;
using host::Vec2;
using host::ui::Placement;
using host::ui::Ui;

constexpr Vec2 WheelCentre{0.5f, 0.5f};
// Card units (the card is 880 × 1300, its centre the origin).
constexpr float DiscSize = 660;
// With a radius of 330 the disc reaches from y -220 to 440, which leaves the lower part of the
// card to the countdown at -285 and the buttons at -405.
constexpr float DiscY = 110;
// 0.34 * 660 is about 224, roughly two thirds of the way from the centre to the rim at 330.
constexpr float LabelRadius = 0.34f * DiscSize; // from the disc's centre to a segment's label
constexpr const char* TickClipPath = "Audio/Tick";

// Alternating segment faces, bright on the dark card.
constexpr Color SegmentColors[] = {
    {0.98f, 0.42f, 0.36f}, {1.f, 0.72f, 0.22f},  {0.3f, 0.74f, 0.46f}, {0.26f, 0.6f, 0.95f},
    {0.62f, 0.44f, 0.9f},  {0.95f, 0.45f, 0.7f}, {0.2f, 0.78f, 0.8f},  {0.55f, 0.8f, 0.3f}};
constexpr Color LineColor{1, 1, 1, 0.75f};
constexpr Color RimColor{0.98f, 0.8f, 0.32f};

// Text on the disc turns with it, and a turned rectangle makes a poor clip: let it overflow.
void Unclipped(host::ui::Text* text) {
    text->horizontalOverflow = host::ui::HorizontalWrapMode::Overflow;
    text->verticalOverflow = host::ui::VerticalWrapMode::Overflow;
}

// The segment: a wedge of the disc centred on its up axis, its prize near the rim.
host::GameObject* MakeSegment(host::GameObject* parent, const WheelSegment& segment, Vec2 labelSize,
                              float segmentAngle, int index) {
    auto piece = Ui::Element(parent, "Segment_" + std::to_string(index), Placement::Fill());
    // The index wraps round the eight colours, so a ninth segment would start again with the
    // first.
    auto wedge = Ui::Panel(piece, "Wedge", Placement::Fill(),
                           SegmentColors[index % std::size(SegmentColors)])
                     .PassThrough();
    wedge->type = host::ui::Image::Type::Filled;
    wedge->fillMethod = host::ui::Image::FillMethod::Radial360;
    wedge->fillOrigin = 2; // from the top, clockwise
    wedge->fillClockwise = true;
    // The share of the full circle: 45 degrees give 45 / 360 = 0.125.
    wedge->fillAmount = segmentAngle / 360.f;
    wedge->sprite = host::ui::sprite::Circle;
    // The fill starts at the top and runs clockwise, so turning it back by half its angle centres
    // it: a 45 degree wedge then covers 22.5 degrees on each side of up.
    wedge->transform()->SetLocalEulerAngles({0, 0, segmentAngle / 2});

    // Hangs on the piece and not on the wedge, or the half-angle turn above would tilt the prize
    // as well.
    auto label =
        Ui::Element(piece, "Prize", Placement::At(WheelCentre, labelSize, {0, LabelRadius}));
    if (segment.Icon == "coin")
        look::Coin(label, "Icon", Placement::At({0.5f, 1}, {56, 56}, {0, -34}));
    else
        look::Icon(label, "Icon", Placement::At({0.5f, 1}, {58, 58}, {0, -34}), segment.Icon,
                   look::White);
    Unclipped(Ui::Label(label, "Text", Placement::At({0.5f, 0}, {labelSize.x + 40, 60}, {0, 50}),
                        segment.WheelText(), 42)
                  .Bold());
    return piece;
}

// The returned element fills its parent, so turning it swings the line round the disc's centre.
host::GameObject* MakeLine(host::GameObject* parent) {
    auto line = Ui::Element(parent, "Separator", Placement::Fill());
    // The pivot at the bottom middle puts the line's lower end on the centre, and its length of
    // half the disc takes it to the rim.
    Ui::Panel(line, "Line", Placement::At(WheelCentre, {6, DiscSize / 2}, {0, 0}, {0.5f, 0}),
              LineColor)
        .PassThrough();
    return line;
}

} // namespace

// The chances add up to 100, so each can be read as a percentage: coins hold 69 and items 31, with
// 1000 coins at 1. Changing one weight changes the share of all the others unless the sum is kept.
std::vector<WheelSegment> WheelPrizes() {
    auto coins = [](int amount, float chance) {
        WheelSegment s;
        s.Icon = "coin";
        s.Label = std::to_string(amount) + " Coins";
        s.RewardType = WheelRewardType::Coins;
        s.Amount = amount;
        s.Chance = chance;
        return s;
    };
    auto item = [](WheelRewardType type, int count, float chance) {
        WheelSegment s;
        // Any type other than ShuffleItem gets the star and the force-collect name, so a new item
        // type needs a case of its own here.
        bool shuffle = type == WheelRewardType::ShuffleItem;
        s.Icon = shuffle ? "shuffle" : "star";
        s.Label = std::string(shuffle ? GameplayToolConfig::ShuffleName
                                      : GameplayToolConfig::ForceCollectName) +
                  " x" + std::to_string(count);
        s.RewardType = type;
        s.ItemCount = count;
        s.DisplayText = 'x' + std::to_string(count);
        s.Chance = chance;
        return s;
    };
    return {coins(100, 24), item(WheelRewardType::ShuffleItem, 1, 15),
            coins(200, 20), item(WheelRewardType::ForceCollectItem, 1, 10),
            coins(50, 20),  item(WheelRewardType::ShuffleItem, 2, 6),
            coins(500, 4),  coins(1000, 1)};
}

// Meant to run once per card, since each call adds a whole wheel and another timer. The timer sits
// on the panel and the wheel on its own "Wheel" element; the returned pointers only refer to these
// components, which belong to their objects.
WheelScreenParts BuildWheelScreen(host::GameObject* panel, host::GameObject* card,
                                  host::ui::Button* exitButton) {
    // The wheel: a gold rim, the turning disc, a hub and the pointer at the top.
    auto root =
        Ui::Element(card, "Wheel", Placement::At(WheelCentre, {DiscSize, DiscSize}, {0, DiscY}));
    // Made before the disc so that the disc lies over it and only the outer edge shows.
    Ui::Panel(root, "Rim", Placement::Fill(-18), RimColor).Ellipse().PassThrough();
    auto disc = Ui::Element(root, WheelNames::Disc, Placement::Fill());
    auto segments = Ui::Element(disc, "Segments", Placement::Fill());
    auto lines = Ui::Element(disc, "Lines", Placement::Fill());
    // A child of the root and not of the disc, as are its face and the pointer, so these stay
    // still while the disc turns. Coming after the disc, it covers the tips of the wedges.
    Ui::Panel(root, "Hub", Placement::At(WheelCentre, {110, 110}), RimColor)
        .Ellipse()
        .PassThrough();
    Ui::Panel(root, "HubFace", Placement::At(WheelCentre, {70, 70}), look::CardColor)
        .Ellipse()
        .PassThrough();
    auto pointer =
        Ui::Panel(root, "Pointer", Placement::At({0.5f, 1}, {64, 64}, {0, 6}), look::White)
            .PassThrough();
    pointer->transform()->SetLocalEulerAngles({0, 0, 45});

    auto* wheel = root.object()->AddComponent<RewardWheel>();
    wheel->segments = WheelPrizes();
    wheel->disc = disc.object();
    wheel->segmentsParent = segments.object();
    wheel->linesParent = lines.object();
    wheel->tickClip = host::Resources::LoadAudioClip(TickClipPath);
    // Whole degrees: eight prizes give 45. The division drops a remainder, so the number of prizes
    // should divide 360, and the list must not be empty.
    const float angle = float(360 / int(wheel->segments.size()));
    int made = 0;
    // The function carries its own counter, and each call takes the next number for the segment's
    // name and colour. The first call makes "Segment_0".
    wheel->makeSegment = [angle, made](host::GameObject* parent, const WheelSegment& segment,
                                       Vec2 labelSize) mutable {
        return MakeSegment(parent, segment, labelSize, angle, made++);
    };
    wheel->makeLine = MakeLine;

    auto timerText =
        Ui::Label(card, WheelNames::TimerLabel, Placement::At(WheelCentre, {700, 70}, {0, -285}),
                  SpinWheelTimer::ReadyText, 50, host::ui::TextAnchor::MiddleCenter, look::Gold)
            .Bold();
    auto freeSpin = look::RaisedButton(card, WheelNames::FreeSpinButton,
                                       Placement::At(WheelCentre, {600, 140}, {0, -405}),
                                       look::Green, "FREE SPIN", 60);
    // Shares the free button's exact place, so only one of the two may be visible at a time; this
    // one starts hidden.
    auto paidSpin = look::RaisedButton(card, WheelNames::PaidSpinButton,
                                       Placement::At(WheelCentre, {600, 140}, {0, -405}),
                                       look::Orange, "SPIN", 60);
    // Pulls the caption's right edge in by 190 to make room for the price tag at that end.
    look::Caption(paidSpin)->rectTransform()->SetOffsetMax({-190, 0});
    look::PriceTag(paidSpin, "PriceRoot", Placement::At({1, 0.5f}, {180, 70}, {-115, 6}),
                   std::to_string(WheelSpinCost));
    paidSpin.Hidden();

    // The prize, over the wheel until the player claims it.
    auto prize = Ui::Panel(card, WheelNames::PrizePanel, Placement::Fill(), look::Dim);
    auto prizeCard = look::Card(prize, "PrizeCard", Placement::At(WheelCentre, {700, 520}, {0, 60}),
                                look::CardHeader, 40);
    Ui::Label(prizeCard, "Title", Placement::At({0.5f, 1}, {600, 90}, {0, -80}), "You won!", 64)
        .Bold();
    auto prizeText =
        Ui::Label(prizeCard, WheelNames::PrizeText, Placement::At(WheelCentre, {600, 120}, {0, 20}),
                  "", 84, host::ui::TextAnchor::MiddleCenter, look::Gold)
            .Bold();
    auto collect = look::RaisedButton(prizeCard, WheelNames::PrizeCloseButton,
                                      Placement::At({0.5f, 0}, {420, 120}, {0, 100}), look::Green,
                                      "Claim", 56);
    prize.Hidden();

    auto* timer = panel->AddComponent<SpinWheelTimer>();
    // The same constant is printed on the price tag above, so the price shown and the price set
    // here stay equal.
    timer->spinCost = WheelSpinCost;
    timer->wheel = wheel;
    timer->timerText = timerText;
    timer->winCoinsPanel = prize.object();
    timer->winText = prizeText;
    timer->spinBtn = freeSpin;
    timer->spinCoinLessBtn = paidSpin;
    timer->exitBtn = exitButton;
    timer->utcNow = &Bus::Utility::GetCurTimeStamp;
    // The click handlers test this reference before use, so a tap after the timer is gone does
    // nothing.
    host::Ref<SpinWheelTimer> rules(timer);
    auto spin = [rules] {
        if (rules) rules->SpinWheelOnCLick();
    };
    // Both buttons share one handler, so the timer itself has to tell a free spin from a paid one.
    freeSpin.OnClick(spin);
    paidSpin.OnClick(spin);
    collect.OnClick([rules] {
        if (rules) rules->CloseWinPanel();
    });
    return {wheel, timer};
}

} // namespace tangle
