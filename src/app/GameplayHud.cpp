#include "app/GameplayHud.h"
#include "app/analytics/LevelEventRecorder.h"

#include <algorithm>
#include <functional>
#include <string>

#include "app/GameplayScene.h"
#include "app/LevelScreenBack.h"
#include "app/Look.h"
#include "app/SharedManagers.h"
#include "app/ToastPresenter.h"
#include "app/effects/BalanceBump.h"
#include "app/effects/Confetti.h"
#include "app/effects/ScreenTransitions.h"
#include "app/giftcode/GiftCodeView.h"
#include "app/screens/SettingView.h"
#include "app/screens/WheelScreen.h"
#include "app/shop/CoinShopScreen.h"
#include "app/startup/OfflineBadge.h"
#include "bus/views/TopLayerView.h"
#include "game/audio/Toast.h"
#include "game/audio/ToastAnimation.h"
#include "game/economy/CoinsAnimation.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "game/wheel/SpinWheelTimer.h"
#include "host/Math.h"
#include "host/objects/GameObject.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/tree/CanvasGroup.h"
#include "host/ui/tree/CanvasScaler.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"

namespace tangle {

namespace {

namespace N = GameplayNames;
using host::Color;
using host::Vec2;
using host::ui::Part;
using host::ui::Placement;
using host::ui::Ui;

// Canvas units (reference 1080 × 1920).
constexpr float TopBarHeight = 250;
constexpr float CardRadius = 48;
constexpr float BarMargin = 20;      // between the bar's controls and the screen's edges
constexpr float CornerWidth = 270;   // the wheel button
constexpr float IconButtonSide = 96; // the icon at the wheel button's left
// The coin counter: a coin, then the balance up to nine digits at a readable size.
constexpr float CoinsWidth = 340;
constexpr float CoinIconSize = 76;
constexpr float CoinIconInset = 14;  // from the pill's left edge
constexpr float CoinsTextGap = 8;    // between the coin and the balance
constexpr float CoinsTextInset = 18; // from the pill's right edge
constexpr float TopRow = -78;        // centre of the first row of the bar, from the top
constexpr float SecondRow = -188;    // centre of the second row
constexpr float ToolSize = 210;
constexpr float ToolMargin = 40; // between a tool button and the screen's edges
// 210 + 40 + 30 = 280. A button's top edge is at 250 and its badge, 76 high and centred 12 below
// that edge, reaches 276, so the row just contains it.
constexpr float ToolRowHeight = ToolSize + ToolMargin + 30; // the badge pokes out above
// The popped-in panel's backdrop reaches this far past the screen on each side, so it still
// covers the screen while the panel scales in from PanelStartScale.
constexpr float BackdropOverhang = 900;
// Panels pop in from this scale to full size.
constexpr float PanelStartScale = 0.6f;
constexpr int CoinPileSize = 8;
// Above the board's world-space labels (order 0), so panels cover them.
constexpr int GameSortingOrder = 100;
// Higher than GameSortingOrder, so a toast also shows over this screen's open panels.
constexpr int ToastSortingOrder = 1500;

constexpr Vec2 Centre{0.5f, 0.5f};

// An action on the level flow that does nothing once the flow is gone.
template <class F> std::function<void()> Flow(GameManager& flow, F f) {
    // The closure holds a Ref and tests it at each click; capturing `flow` itself would leave a
    // dangling reference once the manager is destroyed.
    host::Ref<GameManager> ref(&flow);
    return [ref, f] {
        if (ref) f(*ref);
    };
}

Part<host::ui::Text> BoldLabel(host::GameObject* parent, const char* name,
                               const Placement& placement, const std::string& text, int size,
                               Color color = look::White) {
    return Ui::Label(parent, name, placement, text, size, host::ui::TextAnchor::MiddleCenter, color)
        .Bold();
}

struct Popup {
    host::GameObject* panel;
    host::GameObject* card;
    host::GameObject* backdrop;
};

// A full-screen panel that dims what is behind it, with a centred rounded card under a
// coloured header holding the title; hidden, at its pop-in start scale.
Popup PopupPanel(host::GameObject* canvas, const char* name, const std::string& title,
                 Vec2 cardSize) {
    auto panel = Ui::Element(canvas, name, Placement::Fill());
    auto backdrop = Ui::Panel(panel, "Backdrop", Placement::Fill(-BackdropOverhang), look::Dim);
    auto card =
        look::Card(panel, "Card", Placement::At(Centre, cardSize), look::CardColor, CardRadius);
    auto header =
        look::Card(card, "Header", Placement::At({0.5f, 1}, {cardSize.x - 60, 160}, {0, -110}),
                   look::CardHeader, CardRadius - 12);
    BoldLabel(header, "Title", Placement::Fill(), title, look::type::Title);
    panel->transform()->SetLocalScale(host::Vec3::One() * PanelStartScale);
    FadeInWhenShown(*panel.object());
    panel.Hidden();
    return {panel, card, backdrop.object()};
}

// `y` is the button's centre measured from the card's centre, positive upwards. Buttons are 150
// high, so two of them need centres more than 150 apart to leave a gap.
Part<host::ui::Button> CardButton(host::GameObject* card, const char* name, Color color,
                                  const std::string& caption, float y) {
    return look::RaisedButton(card, name, Placement::At(Centre, {600, 150}, {0, y}), color, caption,
                              56);
}

// Non-owning pointers to the parts of one tool button that the tool manager drives; BuildTools
// copies them into its fields.
struct ToolButtonParts {
    host::ui::Button* button;
    host::GameObject* badge;
    host::ui::Text* count;
    host::GameObject* priceRoot;
    host::ui::Text* price;
};

ToolButtonParts ToolButton(host::GameObject* canvas, const char* name, const char* icon,
                           const std::string& caption, int price, float anchorX) {
    float x = anchorX == 0 ? ToolMargin + ToolSize / 2 : -(ToolMargin + ToolSize / 2);
    auto button = look::RaisedButton(
        canvas, name,
        Placement::At({anchorX, 0}, {ToolSize, ToolSize}, {x, ToolMargin + ToolSize / 2}),
        look::Blue);
    look::Icon(button, "Icon", Placement::At({0.5f, 1}, {84, 84}, {0, -62}), icon, look::White);
    BoldLabel(button, "Label", Placement::At(Centre, {ToolSize, 50}, {0, -4}), caption,
              look::type::Small + 4);
    look::PriceTagParts tag = look::PriceTag(
        button, "PriceRoot", Placement::At({0.5f, 0}, {178, 56}, {0, 44}), std::to_string(price));
    // A white ring around a red count, at the top right corner.
    auto badge =
        Ui::Panel(button, "CountBadge", Placement::At({1, 1}, {76, 76}, {-12, -12}), look::White)
            .Ellipse()
            .PassThrough();
    Ui::Panel(badge, "BadgeFill", Placement::Fill(6), look::BadgeRed).Ellipse().PassThrough();
    auto count = BoldLabel(badge, "CountText", Placement::Fill(), "", 40);
    return {button, badge, count, tag.root, tag.amount};
}

void BuildCoinPile(host::GameObject* card, const SharedManagers& managers) {
    auto pile = Ui::Element(card, N::CoinPile, Placement::At(Centre, {420, 220}, {0, 75}));
    auto coins = Ui::Element(pile, "PileOfCoins", Placement::Fill());
    for (int i = 0; i < CoinPileSize; ++i) {
        float x = float(i % 4) * 74 - 111;
        float y = float(i / 4) * 56 - 28;
        auto coin = look::Coin(coins, "Coin", Placement::At(Centre, {80, 80}, {x, y}));
        coin->transform()->SetLocalEulerAngles({0, 0, float(i * 23 % 40) - 20});
    }
    coins.Hidden();
    auto* animation = pile.object()->AddComponent<CoinsAnimation>();
    animation->pileOfCoins = coins.object();
    managers.Bind(*animation);
}

void BuildTopBar(host::GameObject* canvas, GameManager& flow, GameplayHud& hud) {
    Ui::Panel(canvas, "TopBar", Placement::Band(Placement::Edge::Top, TopBarHeight), look::Bar)
        .PassThrough();

    // The label takes the width the corner controls leave, shrinking to fit narrow screens.
    constexpr float Side = std::max(CornerWidth, CoinsWidth) + 2 * BarMargin;
    constexpr float Middle = (TopRow + SecondRow) / 2;
    flow.levelText =
        BoldLabel(canvas, N::LevelLabel,
                  Placement::Stretch({0, 1}, {1, 1}, {Side, Middle - 60}, {-Side, Middle + 60}),
                  "Level 1", 76)
            .ShrinkToFit(40);

    auto coins =
        Ui::Panel(canvas, "CoinsPanel",
                  Placement::At({1, 1}, {CoinsWidth, 100}, {-(BarMargin + CoinsWidth / 2), TopRow}),
                  look::Pill)
            .Rounded();
    look::Coin(coins, "CoinIcon",
               Placement::At({0, 0.5f}, {CoinIconSize, CoinIconSize},
                             {CoinIconInset + CoinIconSize / 2, 0}));
    // The balance has the pill right of the coin to itself; bought packs make balances of
    // six digits and more, which shrink to fit it.
    constexpr float TextLeft = CoinIconInset + CoinIconSize + CoinsTextGap;
    hud.coinsLabel =
        BoldLabel(coins, N::CoinsLabel,
                  Placement::Stretch({0, 0}, {1, 1}, {TextLeft, 5}, {-CoinsTextInset, -5}), "", 54,
                  look::Gold)
            .ShrinkToFit(28);
    coins->gameObject()->AddComponent<BalanceBump>()->label = hud.coinsLabel;

    auto wheel = look::RaisedButton(
        canvas, N::SpinWheelButton,
        Placement::At({0, 1}, {CornerWidth, 100}, {BarMargin + CornerWidth / 2, TopRow}),
        look::Orange, "Wheel", look::type::Heading);
    look::Caption(wheel)->rectTransform()->SetOffsetMin({IconButtonSide, 12});
    look::Icon(wheel, "Icon", Placement::At({0, 0.5f}, {64, 64}, {58, 6}), "wheel", look::White);
    wheel.OnClick(Flow(flow, [](GameManager& g) { g.SetActiveSpinWheelPanel(true); }));
    auto settings =
        look::RaisedButton(canvas, N::SettingsButton,
                           Placement::At({0, 1}, {110, 100}, {75, SecondRow}), look::Slate)
            .OnClick(Flow(flow, [](GameManager& g) { g.OpenSettingView(); }));
    look::Icon(settings, "Icon", look::ButtonFace(18, 18), "gear", look::White);
    auto gift = look::RaisedButton(
        canvas, N::GiftCodeButton,
        Placement::At({0, 1}, {110, 100}, {75 + 55 + BarMargin + 55, SecondRow}), look::Blue);
    look::GiftIcon(gift, "Icon", look::ButtonFace(16, 16));
    gift->gameObject()->AddComponent<GiftCodeEntryButton>();
    // Shown only while the game does not reach its server; under the level's name.
    startup::OfflineBadge::Build(canvas,
                                 Placement::At({0.5f, 1}, {190, 54}, {0, -TopBarHeight + 30}));
    // More coins: a coin with a plus.
    auto shop = look::RaisedButton(
                    canvas, N::ShopButton,
                    Placement::At({1, 1}, {150, 100}, {-(75 + 55 + BarMargin + 75), SecondRow}),
                    look::Green)
                    .OnClick([] { CoinShopScreen::OpenView(); });
    look::Coin(shop, "Icon", Placement::At({0.5f, 0.5f}, {66, 66}, {-20, 6}));
    look::Icon(shop, "Plus", Placement::At({0.5f, 0.5f}, {40, 40}, {38, 6}), "plus", look::White);
    auto reload =
        look::RaisedButton(canvas, N::ReloadButton,
                           Placement::At({1, 1}, {110, 100}, {-75, SecondRow}), look::Slate)
            .OnClick(Flow(flow, [](GameManager& g) { g.Reload(); }));
    look::Icon(reload, "Icon", look::ButtonFace(18, 18), "reload", look::White);
    flow.reloadButton = reload.object();
}

void BuildTools(host::GameObject* canvas, GameplayToolManager& tools) {
    ToolButtonParts shuffle = ToolButton(canvas, N::ShuffleButton, "shuffle", "Shuffle",
                                         GameplayToolConfig::ShuffleItemCost, 0);
    ToolButtonParts collect = ToolButton(canvas, N::ForceCollectButton, "star", "Collect",
                                         GameplayToolConfig::ForceCollectItemCost, 1);
    tools.shuffleToolButton = shuffle.button;
    tools.shuffleCountBadge = shuffle.badge;
    tools.shuffleCountText = shuffle.count;
    tools.shufflePriceRoot = shuffle.priceRoot;
    tools.shufflePriceText = shuffle.price;
    tools.forceCollectToolButton = collect.button;
    tools.forceCollectCountBadge = collect.badge;
    tools.forceCollectCountText = collect.count;
    tools.forceCollectPriceRoot = collect.priceRoot;
    tools.forceCollectPriceText = collect.price;
    shuffle.button->gameObject()->SetActive(false);
    collect.button->gameObject()->SetActive(false);

    // Covers the buttons while a tool animates (taps on rolls stay possible).
    auto blocker =
        Ui::Panel(canvas, N::ToolInputBlocker, Placement::Fill(), Color(0, 0, 0, 0)).Hidden();
    tools.toolInputBlocker = blocker.object();
}

void BuildStartPanel(host::GameObject* canvas, GameManager& flow) {
    // Below the top bar, so the wheel and settings buttons stay in reach before play starts.
    auto start =
        Ui::Panel(canvas, N::StartPanel,
                  Placement::Stretch({0, 0}, {1, 1}, {0, 0}, {0, -TopBarHeight}), look::LightDim);
    // In the tool row, which is empty until play starts, so the whole level stays in view.
    auto startButton = look::RaisedButton(
        start, N::StartButton, Placement::At({0.5f, 0}, {640, 190}, {0, ToolMargin + ToolSize / 2}),
        look::Green, "LEVEL 1", 76);
    // The flow keeps the caption's text component, so the level number can change without
    // rebuilding the button.
    flow.startLevelButtonText = look::Caption(startButton);
    startButton.OnClick(Flow(flow, [](GameManager& g) { g.StartGame(); }));
    flow.startPanel = start.object();
}

// Escape and a press on the backdrop leave the panel by this button.
void LeaveBy(LevelScreenBack& back, const Popup& popup, host::ui::Button* button) {
    back.exits.push_back({popup.panel, button});
    LeaveOnBackdrop(popup.backdrop, back);
}

void BuildOutcomePanels(host::GameObject* canvas, GameManager& flow, GameplayToolManager& tools,
                        const SharedManagers& managers, LevelScreenBack& back) {
    Popup win = PopupPanel(canvas, N::WinPanel, "Level Complete!", {880, 860});
    flow.winPanel = win.panel;
    BuildCoinPile(win.card, managers);
    BoldLabel(win.card, "RewardText", Placement::At(Centre, {600, 90}, {0, -115}),
              '+' + std::to_string(CoinsAnimation::PileCoins) + " coins", 60, look::Gold);
    auto next = CardButton(win.card, N::NextButton, look::Green, "Next", -270)
                    .OnClick(Flow(flow, [](GameManager& g) { g.Next(); }));
    LeaveBy(back, win, next);
    Confetti::Build(win.panel); // last, so the strips fly over the card

    Popup retry = PopupPanel(canvas, N::RetryPanel, "Out of Space!", {880, 880});
    flow.retryPanel = retry.panel;
    auto retryButton = CardButton(retry.card, N::RetryButton, look::Blue, "Retry", 120)
                           .OnClick(Flow(flow, [](GameManager& g) { g.Reload(); }));
    LeaveBy(back, retry, retryButton);
    auto skip = CardButton(retry.card, N::SkipButton, look::Orange, "Skip Level", -60);
    look::Caption(skip)->rectTransform()->SetOffsetMax({-170, 0});
    flow.skipPriceText =
        look::PriceTag(skip, "PriceRoot", Placement::At({1, 0.5f}, {170, 64}, {-105, 6}), "")
            .amount;
    skip.OnClick(Flow(flow, [](GameManager& g) { g.SkipLevel(); }));
    // Taller, with the caption above its price tag.
    auto revive =
        look::RaisedButton(retry.card, N::ReviveButton,
                           Placement::At(Centre, {600, 180}, {0, -255}), look::Red, "Revive", 56);
    look::Caption(revive)->rectTransform()->SetOffsetMin({0, 70});
    look::PriceTag(revive, "PriceRoot", Placement::At({0.5f, 0}, {200, 52}, {0, 46}), "");
    revive.Hidden();
    tools.reviveButton = revive; // its click is bound by the tool manager

    Popup soon = PopupPanel(canvas, N::ComingSoonPanel, "More Levels Soon", {880, 760});
    flow.commingSoonPanel = soon.panel;
    auto again = CardButton(soon.card, N::PlayAgainButton, look::Green, "Play Again", 20)
                     .OnClick(Flow(flow, [](GameManager& g) { g.Reload(); }));
    LeaveBy(back, soon, again);
    CardButton(soon.card, "ResetButton", look::Slate, "Start Over", -180)
        .OnClick(Flow(flow, [](GameManager& g) { g.ResetGame(); }));
}

void BuildWheelPanel(host::GameObject* canvas, GameManager& flow, GameplayToolManager& tools,
                     const SharedManagers& managers, LevelScreenBack& back) {
    Popup wheel = PopupPanel(canvas, N::SpinWheelPanel, "Lucky Wheel", {880, 1300});
    // The wheel panel is switched on and off directly, with no pop-in.
    wheel.panel->transform()->SetLocalScale(host::Vec3::One());
    auto close =
        look::RaisedButton(wheel.card, N::SpinWheelCloseButton,
                           Placement::At(Centre, {600, 110}, {0, -565}), look::Slate, "Close", 52)
            .OnClick(Flow(flow, [](GameManager& g) { g.SetActiveSpinWheelPanel(false); }));
    SpinWheelTimer& rules = *BuildWheelScreen(wheel.panel, wheel.card, close).timer;
    managers.Bind(rules);
    // A prize on show is collected before the wheel closes.
    back.exits.insert(
        back.exits.begin(),
        LevelScreenBack::Exit{rules.winCoinsPanel,
                              wheel.panel->FindComponentInDescendant<host::ui::Button>(
                                  WheelNames::PrizeCloseButton)});
    LeaveBy(back, wheel, close);
    host::Ref<GameplayToolManager> toolsRef(&tools);
    rules.onItemsGranted = [toolsRef] {
        if (toolsRef) toolsRef->UpdateToolButtonUI();
    };
    flow.spinWheelPanel = wheel.panel;
}

} // namespace

void EnsureToast() {
    if (Toast::Instance()) return;
    auto canvas = Ui::Canvas("ToastCanvas", ToastSortingOrder, false);
    auto panel =
        Ui::Panel(canvas, "ToastPanel", Placement::At({0.5f, 0.3f}, {800, 130}), look::ToastColor)
            .Rounded()
            .PassThrough();
    auto* group = panel.object()->AddComponent<host::ui::CanvasGroup>();
    group->alpha = 0;
    group->blocksRaycasts = false;
    auto text = BoldLabel(panel, "ToastText", Placement::At(Centre, {740, 110}), "", 44);
    auto* animation = panel.object()->AddComponent<ToastAnimation>();
    animation->group = group;

    host::GameObject* root = canvas.object();
    root->SetActive(false); // so the toast wakes with its parts in place
    auto* toast = root->AddComponent<Toast>();
    toast->text = text;
    toast->toastAnim = animation;
    // The online layer's floating texts show on this toast while it lives.
    root->AddComponent<ToastPresenter>()->toast = toast;
    root->SetActive(true);
}

GameplayHud BuildGameplayHud(GameManager& flow, GameplayToolManager& tools,
                             const SharedManagers& managers) {
    GameplayHud hud;
    flow.openSettingView = [] { SettingView::OpenView(); };
    flow.levelEvents = &LevelEventRecorder::Shared();
    flow.floatingText = [](const std::string& message) {
        Bus::TopLayerView::FloatingTextRaw(message);
    };
    ShowPanelsLeaving(flow);
    auto canvas = Ui::Canvas("GameCanvas", GameSortingOrder, true);
    hud.scaler = canvas->GetComponent<host::ui::CanvasScaler>();
    // The whole reference layout fits every window: a wide window does not blow the bars up
    // over the board's height, a tall narrow one does not push the corners off the sides.
    hud.scaler->screenMatchMode = host::ui::CanvasScaler::ScreenMatchMode::Expand;
    hud.topBarHeight = TopBarHeight;
    hud.toolRowHeight = ToolRowHeight;

    BuildTopBar(canvas, flow, hud);
    BuildTools(canvas, tools);
    BuildStartPanel(canvas, flow);
    // Refusals for want of coins lead to the shop.
    if (managers.coins) managers.coins->offerCoins = [] { CoinShopScreen::OpenView(); };
    auto* back = canvas->gameObject()->AddComponent<LevelScreenBack>();
    BuildOutcomePanels(canvas, flow, tools, managers, *back);
    BuildWheelPanel(canvas, flow, tools, managers, *back);
    return hud;
}

} // namespace tangle
