#include "app/GameplayHud.h"

#include <functional>
#include <string>

#include "app/GameplayScene.h"
#include "app/UiBuild.h"
#include "game/audio/Toast.h"
#include "game/audio/ToastAnimation.h"
#include "game/economy/CoinsAnimation.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "host/engine/Engine.h"
#include "host/ui/layout/LayoutGroup.h"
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

// One palette for the whole screen: saturated button faces, a dark navy for cards and bars,
// white text on everything.
constexpr Color Dim{0.02f, 0.03f, 0.08f, 0.62f};
constexpr Color StartDim{0.02f, 0.03f, 0.08f, 0.3f};
constexpr Color Bar{0.04f, 0.05f, 0.12f, 0.5f};
constexpr Color CardColor{0.14f, 0.16f, 0.27f};
constexpr Color CardHeader{0.2f, 0.23f, 0.38f, 1};
constexpr Color Pill{0.04f, 0.05f, 0.12f, 0.55f};
constexpr Color Green{0.29f, 0.76f, 0.4f};
constexpr Color Blue{0.22f, 0.54f, 0.95f};
constexpr Color Orange{1.f, 0.6f, 0.16f};
constexpr Color Red{0.92f, 0.3f, 0.34f};
constexpr Color Slate{0.35f, 0.4f, 0.55f};
constexpr Color Gold{1.f, 0.84f, 0.3f};
constexpr Color BadgeRed{0.93f, 0.2f, 0.26f};
constexpr Color White{1, 1, 1, 1};

// Canvas units (reference 1080 × 1920).
constexpr float TopBarHeight = 250;
constexpr float CardRadius = 48;
constexpr float BarMargin = 20;    // between the bar's controls and the screen's edges
constexpr float CornerWidth = 270; // the wheel button and the coin counter
constexpr float TopRow = -78;      // centre of the first row of the bar, from the top
constexpr float SecondRow = -188;  // centre of the second row
constexpr float ToolSize = 210;
constexpr float ToolMargin = 40; // between a tool button and the screen's edges
constexpr float ToolRowHeight = ToolSize + ToolMargin + 30; // the badge pokes out above
// The popped-in panel's backdrop reaches this far past the screen on each side, so it still
// covers the screen while the panel scales in from PanelStartScale.
constexpr float BackdropOverhang = 900;
// Panels pop in from this scale to full size.
constexpr float PanelStartScale = 0.6f;
constexpr int CoinPileSize = 8;
// Above the board's world-space labels (order 0), so panels cover them.
constexpr int GameSortingOrder = 100;
constexpr int ToastSortingOrder = 1500;

void OnClick(host::ui::Button* button, std::function<void()> action) {
    button->onClick.AddListener(std::move(action));
}

// An action on the level flow that does nothing once the flow is gone.
template <class F> std::function<void()> Flow(GameManager& flow, F f) {
    host::Ref<GameManager> ref(&flow);
    return [ref, f] {
        if (ref) f(*ref);
    };
}

host::ui::Text* BoldLabel(host::GameObject* parent, const char* name, const std::string& text,
                          int size, Color color = White) {
    auto* label = ui::Label(parent, name, text, size, color);
    label->fontStyle = host::ui::FontStyle::Bold;
    return label;
}

// A full-screen panel that dims what is behind it, with a centred rounded card under a
// coloured header holding the title; hidden, at its pop-in start scale.
host::GameObject* PopupPanel(host::GameObject* canvas, const char* name, const std::string& title,
                             Vec2 cardSize, host::GameObject** card) {
    auto* panel = ui::Element(canvas, name);
    ui::Stretch(panel);
    ui::Stretch(ui::Panel(panel, "Backdrop", Dim)->gameObject(), -BackdropOverhang);
    auto* box = ui::Card(panel, "Card", CardColor, cardSize, CardRadius);
    auto* header = ui::Card(box, "Header", CardHeader, {cardSize.x - 60, 160}, CardRadius - 12);
    ui::Place(header, {0.5f, 1}, {0, -110}, {cardSize.x - 60, 160});
    BoldLabel(header, "Title", title, 72);
    panel->transform()->SetLocalScale(host::Vec3::One() * PanelStartScale);
    panel->SetActive(false);
    *card = box;
    return panel;
}

host::ui::Button* CardButton(host::GameObject* card, const char* name, Color color,
                             const std::string& caption, float y) {
    auto* button = ui::Button(card, name, color, caption, 56);
    ui::Place(button->gameObject(), {0.5f, 0.5f}, {0, y}, {600, 150});
    return button;
}

// A price tag: a dark pill with a coin and the amount, laid out in a row.
host::GameObject* PriceTag(host::GameObject* parent, const char* name, const std::string& price,
                           Vec2 anchor, Vec2 position, Vec2 size) {
    auto* pill = ui::Panel(parent, name, Pill, ui::Rounded);
    pill->raycastTarget = false;
    auto* root = pill->gameObject();
    ui::Place(root, anchor, position, size);
    auto* row = root->AddComponent<host::ui::HorizontalLayoutGroup>();
    row->childAlignment = host::ui::TextAnchor::MiddleCenter;
    row->spacing = 8;
    row->childControlWidth = false;
    row->childControlHeight = false;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    float icon = size.y * 0.72f;
    ui::Coin(root, "PriceIcon", {0.5f, 0.5f}, {0, 0}, icon);
    auto* label = BoldLabel(root, "PriceText", price, int(size.y * 0.62f));
    ui::Place(label->gameObject(), {0.5f, 0.5f}, {0, 0}, {size.x - icon - 30, size.y});
    return root;
}

struct ToolButtonParts {
    host::ui::Button* button;
    host::GameObject* badge;
    host::ui::Text* count;
    host::GameObject* priceRoot;
    host::ui::Text* price;
};

ToolButtonParts ToolButton(host::GameObject* canvas, const char* name, const std::string& icon,
                           const std::string& caption, int price, float anchorX) {
    ToolButtonParts parts{};
    parts.button = ui::Button(canvas, name, Blue);
    auto* object = parts.button->gameObject();
    float x = anchorX == 0 ? ToolMargin + ToolSize / 2 : -(ToolMargin + ToolSize / 2);
    ui::Place(object, {anchorX, 0}, {x, ToolMargin + ToolSize / 2}, {ToolSize, ToolSize});
    ui::Place(BoldLabel(object, "Icon", icon, 76)->gameObject(), {0.5f, 1}, {0, -58},
              {ToolSize, 110});
    ui::Place(BoldLabel(object, "Label", caption, 36)->gameObject(), {0.5f, 0.5f}, {0, -4},
              {ToolSize, 50});
    parts.priceRoot =
        PriceTag(object, "PriceRoot", std::to_string(price), {0.5f, 0}, {0, 44}, {178, 56});
    parts.price =
        parts.priceRoot->transform()->GetChild(1)->gameObject()->GetComponent<host::ui::Text>();
    // A white ring around a red count, at the top right corner.
    auto* badge = ui::Panel(object, "CountBadge", White, ui::Circle);
    ui::Place(badge->gameObject(), {1, 1}, {-12, -12}, {76, 76});
    badge->raycastTarget = false;
    auto* fill = ui::Panel(badge->gameObject(), "BadgeFill", BadgeRed, ui::Circle);
    fill->raycastTarget = false;
    ui::Stretch(fill->gameObject(), 6);
    parts.badge = badge->gameObject();
    parts.count = BoldLabel(parts.badge, "CountText", "", 40);
    return parts;
}

void BuildCoinPile(host::GameObject* card) {
    auto* pile = ui::Element(card, N::CoinPile);
    ui::Place(pile, {0.5f, 0.5f}, {0, 75}, {420, 220});
    auto* coins = ui::Element(pile, "PileOfCoins");
    ui::Stretch(coins);
    for (int i = 0; i < CoinPileSize; ++i) {
        float x = float(i % 4) * 74 - 111;
        float y = float(i / 4) * 56 - 28;
        auto* coin = ui::Coin(coins, "Coin", {0.5f, 0.5f}, {x, y}, 80);
        coin->gameObject()->transform()->SetLocalEulerAngles({0, 0, float(i * 23 % 40) - 20});
    }
    coins->SetActive(false);
    pile->AddComponent<CoinsAnimation>()->pileOfCoins = coins;
}

void BuildTopBar(host::GameObject* canvas, GameManager& flow, GameplayHud& hud) {
    auto* bar = ui::Panel(canvas, "TopBar", Bar);
    bar->raycastTarget = false;
    ui::Band(bar->gameObject(), true, TopBarHeight);

    // The label takes the width the corner controls leave, shrinking to fit narrow screens.
    flow.levelText = BoldLabel(canvas, N::LevelLabel, "Level 1", 76);
    flow.levelText->resizeTextForBestFit = true;
    flow.levelText->resizeTextMinSize = 40;
    flow.levelText->resizeTextMaxSize = 76;
    auto* label = flow.levelText->rectTransform();
    label->SetAnchors({0, 1}, {1, 1});
    label->SetPivot({0.5f, 0.5f});
    label->SetSizeDelta({-2 * (CornerWidth + 2 * BarMargin), 120});
    label->SetAnchoredPosition({0, (TopRow + SecondRow) / 2});

    auto* coins = ui::Panel(canvas, "CoinsPanel", Pill, ui::Rounded)->gameObject();
    ui::Place(coins, {1, 1}, {-(BarMargin + CornerWidth / 2), TopRow}, {CornerWidth, 100});
    ui::Coin(coins, "CoinIcon", {0, 0.5f}, {52, 0}, 76);
    hud.coinsLabel = BoldLabel(coins, N::CoinsLabel, "", 54, Gold);
    ui::Place(hud.coinsLabel->gameObject(), {0.5f, 0.5f}, {38, 0}, {200, 90});

    auto* wheel = ui::Button(canvas, N::SpinWheelButton, Orange, "\u2605 Wheel", 44);
    ui::Place(wheel->gameObject(), {0, 1}, {BarMargin + CornerWidth / 2, TopRow},
              {CornerWidth, 100});
    OnClick(wheel, Flow(flow, [](GameManager& g) { g.SetActiveSpinWheelPanel(true); }));

    auto* settings = ui::Button(canvas, N::SettingsButton, Slate, "\u2699", 64);
    ui::Place(settings->gameObject(), {0, 1}, {75, SecondRow}, {110, 100});
    OnClick(settings, Flow(flow, [](GameManager& g) { g.OpenSettingView(); }));
    auto* reload = ui::Button(canvas, N::ReloadButton, Slate, "\u21bb", 64);
    ui::Place(reload->gameObject(), {1, 1}, {-75, SecondRow}, {110, 100});
    OnClick(reload, Flow(flow, [](GameManager& g) { g.Reload(); }));
    flow.reloadButton = reload->gameObject();
}

void BuildTools(host::GameObject* canvas, GameplayToolManager& tools) {
    ToolButtonParts shuffle = ToolButton(canvas, N::ShuffleButton, "\u21c4", "Shuffle",
                                         GameplayToolConfig::ShuffleItemCost, 0);
    ToolButtonParts collect = ToolButton(canvas, N::ForceCollectButton, "\u2605", "Collect",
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
    auto* blocker = ui::Panel(canvas, N::ToolInputBlocker, Color(0, 0, 0, 0));
    ui::Stretch(blocker->gameObject());
    blocker->gameObject()->SetActive(false);
    tools.toolInputBlocker = blocker->gameObject();
}

void BuildStartPanel(host::GameObject* canvas, GameManager& flow) {
    auto* start = ui::Panel(canvas, N::StartPanel, StartDim)->gameObject();
    ui::Stretch(start);
    auto* startButton = ui::Button(start, N::StartButton, Green, "LEVEL 1", 76);
    // In the tool row, which is empty until play starts, so the whole level stays in view.
    ui::Place(startButton->gameObject(), {0.5f, 0}, {0, ToolMargin + ToolSize / 2}, {640, 190});
    flow.startLevelButtonText = ui::Caption(startButton);
    OnClick(startButton, Flow(flow, [](GameManager& g) { g.StartGame(); }));
    flow.startPanel = start;
}

void BuildOutcomePanels(host::GameObject* canvas, GameManager& flow, GameplayToolManager& tools) {
    host::GameObject* card = nullptr;
    flow.winPanel = PopupPanel(canvas, N::WinPanel, "Level Complete!", {880, 860}, &card);
    BuildCoinPile(card);
    auto* reward = BoldLabel(
        card, "RewardText",
        "+" + std::to_string(CoinsAnimation::PayoutSteps * CoinsAnimation::CoinsPerStep) + " coins",
        60, Gold);
    ui::Place(reward->gameObject(), {0.5f, 0.5f}, {0, -115}, {600, 90});
    OnClick(CardButton(card, N::NextButton, Green, "Next", -270),
            Flow(flow, [](GameManager& g) { g.Next(); }));

    flow.retryPanel = PopupPanel(canvas, N::RetryPanel, "Out of Space!", {880, 880}, &card);
    OnClick(CardButton(card, N::RetryButton, Blue, "Retry", 120),
            Flow(flow, [](GameManager& g) { g.Reload(); }));
    auto* skip = CardButton(card, N::SkipButton, Orange, "Skip Level", -60);
    ui::Caption(skip)->rectTransform()->SetOffsetMax({-170, 0});
    PriceTag(skip->gameObject(), "PriceRoot",
             std::to_string(GameManager::DefaultSkipLevelCoinAmount), {1, 0.5f}, {-105, 6},
             {170, 64});
    OnClick(skip, Flow(flow, [](GameManager& g) { g.SkipLevel(); }));
    // Taller, with the caption above its price tag.
    auto* revive = CardButton(card, N::ReviveButton, Red, "Revive", -255);
    ui::Place(revive->gameObject(), {0.5f, 0.5f}, {0, -255}, {600, 180});
    ui::Caption(revive)->rectTransform()->SetOffsetMin({0, 70});
    PriceTag(revive->gameObject(), "PriceRoot", "", {0.5f, 0}, {0, 46}, {200, 52});
    revive->gameObject()->SetActive(false);
    tools.reviveButton = revive; // its click is bound by the tool manager

    flow.commingSoonPanel =
        PopupPanel(canvas, N::ComingSoonPanel, "More Levels Soon", {880, 760}, &card);
    OnClick(CardButton(card, "PlayAgainButton", Green, "Play Again", 20),
            Flow(flow, [](GameManager& g) { g.Reload(); }));
    OnClick(CardButton(card, "ResetButton", Slate, "Start Over", -180),
            Flow(flow, [](GameManager& g) { g.ResetGame(); }));
}

void BuildWheelPanel(host::GameObject* canvas, GameManager& flow) {
    host::GameObject* card = nullptr;
    auto* panel = PopupPanel(canvas, N::SpinWheelPanel, "Lucky Wheel", {880, 1100}, &card);
    // The wheel panel is switched on and off directly, with no pop-in.
    panel->transform()->SetLocalScale(host::Vec3::One());
    OnClick(CardButton(card, N::SpinWheelCloseButton, Slate, "Close", -410),
            Flow(flow, [](GameManager& g) { g.SetActiveSpinWheelPanel(false); }));
    flow.spinWheelPanel = panel;
}

} // namespace

void EnsureToast() {
    if (Toast::Instance()) return;
    auto* canvas = ui::Layer("ToastCanvas", ToastSortingOrder, false);
    auto* root = canvas->gameObject();
    auto* panel = ui::Panel(root, "ToastPanel", Color(0.08f, 0.09f, 0.16f, 0.92f), ui::Rounded);
    ui::Place(panel->gameObject(), {0.5f, 0.3f}, {0, 0}, {800, 130});
    panel->raycastTarget = false;
    auto* group = panel->gameObject()->AddComponent<host::ui::CanvasGroup>();
    group->alpha = 0;
    group->blocksRaycasts = false;
    auto* text = BoldLabel(panel->gameObject(), "ToastText", "", 44);
    ui::Place(text->gameObject(), {0.5f, 0.5f}, {0, 0}, {740, 110});
    auto* animation = panel->gameObject()->AddComponent<ToastAnimation>();
    animation->group = group;

    root->SetActive(false); // so the toast wakes with its parts in place
    auto* toast = root->AddComponent<Toast>();
    toast->text = text;
    toast->toastAnim = animation;
    root->SetActive(true);
}

GameplayHud BuildGameplayHud(GameManager& flow, GameplayToolManager& tools) {
    GameplayHud hud;
    auto* layer = ui::Layer("GameCanvas", GameSortingOrder, true);
    auto* canvas = layer->gameObject();
    hud.scaler = canvas->GetComponent<host::ui::CanvasScaler>();
    hud.topBarHeight = TopBarHeight;
    hud.toolRowHeight = ToolRowHeight;

    BuildTopBar(canvas, flow, hud);
    BuildTools(canvas, tools);
    BuildStartPanel(canvas, flow);
    BuildOutcomePanels(canvas, flow, tools);
    BuildWheelPanel(canvas, flow);
    return hud;
}

} // namespace tangle
