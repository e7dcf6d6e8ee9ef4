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
#include "host/Engine.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Image.h"
#include "host/ui/LayoutGroup.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Text.h"

namespace tangle {

namespace {

namespace N = GameplayNames;
using host::Color;
using host::Vec2;

constexpr Color Dim{0, 0, 0, 0.6f};
constexpr Color Card{0.16f, 0.17f, 0.24f, 0.96f};
constexpr Color Green{0.3f, 0.72f, 0.4f};
constexpr Color Blue{0.25f, 0.5f, 0.85f};
constexpr Color Orange{0.95f, 0.6f, 0.2f};
constexpr Color Red{0.85f, 0.3f, 0.3f};
constexpr Color Grey{0.4f, 0.42f, 0.5f};
constexpr Color Gold{0.98f, 0.8f, 0.25f};
constexpr Color BadgeRed{0.9f, 0.2f, 0.25f};
// Panels pop in from this scale to full size.
constexpr float PanelStartScale = 0.6f;
constexpr int CoinPileSize = 8;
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

// A full-screen dimmed panel with a centred card; hidden, at its pop-in start scale.
host::GameObject* PopupPanel(host::GameObject* canvas, const char* name, const std::string& title,
                             host::GameObject** card) {
    auto* panel = ui::Panel(canvas, name, Dim)->gameObject();
    ui::Stretch(panel);
    auto* box = ui::Panel(panel, "Card", Card)->gameObject();
    ui::Place(box, {0.5f, 0.5f}, {0, 0}, {860, 900});
    auto* heading = ui::Label(box, "Title", title, 72);
    ui::Place(heading->gameObject(), {0.5f, 1}, {0, -130}, {780, 140});
    panel->transform()->SetLocalScale(host::Vec3::One() * PanelStartScale);
    panel->SetActive(false);
    *card = box;
    return panel;
}

host::ui::Button* CardButton(host::GameObject* card, const char* name, Color color,
                             const std::string& caption, float y) {
    auto* button = ui::Button(card, name, color, caption, 52);
    ui::Place(button->gameObject(), {0.5f, 0.5f}, {0, y}, {560, 150});
    return button;
}

// A price tag: coin icon and amount, laid out in a row.
host::GameObject* PriceTag(host::GameObject* parent, const char* name, const std::string& price,
                           Vec2 anchor, Vec2 position, Vec2 size) {
    auto* root = ui::Element(parent, name);
    ui::Place(root, anchor, position, size);
    auto* row = root->AddComponent<host::ui::HorizontalLayoutGroup>();
    row->childAlignment = host::ui::TextAnchor::MiddleCenter;
    row->spacing = 8;
    row->childControlWidth = false;
    row->childControlHeight = false;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    auto* icon = ui::Panel(root, "PriceIcon", Gold, "coin");
    ui::Place(icon->gameObject(), {0.5f, 0.5f}, {0, 0}, {44, 44});
    icon->raycastTarget = false;
    auto* label = ui::Label(root, "PriceText", price, 40);
    ui::Place(label->gameObject(), {0.5f, 0.5f}, {0, 0}, {120, 50});
    return root;
}

struct ToolButtonParts {
    host::ui::Button* button;
    host::GameObject* badge;
    host::ui::Text* count;
    host::GameObject* priceRoot;
    host::ui::Text* price;
};

ToolButtonParts ToolButton(host::GameObject* canvas, const char* name, const std::string& caption,
                           int price, Vec2 anchor, Vec2 position) {
    ToolButtonParts parts{};
    parts.button = ui::Button(canvas, name, Blue, caption, 40);
    auto* object = parts.button->gameObject();
    ui::Place(object, anchor, position, {230, 230});
    auto* badge = ui::Panel(object, "CountBadge", BadgeRed, "circle");
    ui::Place(badge->gameObject(), {1, 1}, {-20, -20}, {80, 80});
    badge->raycastTarget = false;
    parts.badge = badge->gameObject();
    parts.count = ui::Label(parts.badge, "CountText", "", 40);
    parts.priceRoot =
        PriceTag(object, "PriceRoot", std::to_string(price), {0.5f, 0}, {0, 40}, {220, 60});
    parts.price =
        parts.priceRoot->transform()->GetChild(1)->gameObject()->GetComponent<host::ui::Text>();
    return parts;
}

void BuildCoinPile(host::GameObject* card) {
    auto* pile = ui::Element(card, N::CoinPile);
    ui::Place(pile, {0.5f, 0.5f}, {0, 60}, {400, 200});
    auto* coins = ui::Element(pile, "PileOfCoins");
    ui::Stretch(coins);
    for (int i = 0; i < CoinPileSize; ++i) {
        auto* coin = ui::Panel(coins, "Coin", Gold, "coin");
        float x = float(i % 4) * 70 - 105;
        float y = float(i / 4) * 50 - 25;
        ui::Place(coin->gameObject(), {0.5f, 0.5f}, {x, y}, {64, 64});
        coin->raycastTarget = false;
        coin->gameObject()->transform()->SetLocalEulerAngles({0, 0, float(i * 23 % 40) - 20});
    }
    coins->SetActive(false);
    pile->AddComponent<CoinsAnimation>()->pileOfCoins = coins;
}

} // namespace

void EnsureToast() {
    if (Toast::Instance) return;
    auto* canvas = ui::Layer("ToastCanvas", ToastSortingOrder, false);
    auto* root = canvas->gameObject();
    auto* panel = ui::Panel(root, "ToastPanel", Color(0.1f, 0.1f, 0.14f, 0.9f), "rounded");
    ui::Place(panel->gameObject(), {0.5f, 0.3f}, {0, 0}, {760, 120});
    panel->raycastTarget = false;
    auto* group = panel->gameObject()->AddComponent<host::ui::CanvasGroup>();
    group->alpha = 0;
    group->blocksRaycasts = false;
    auto* text = ui::Label(panel->gameObject(), "ToastText", "", 44);
    ui::Place(text->gameObject(), {0.5f, 0.5f}, {0, 0}, {700, 100});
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
    auto* canvas = ui::Layer("GameCanvas", 0, true)->gameObject();

    // Top bar: level, coins, wheel, settings, reload.
    flow.levelText = ui::Label(canvas, N::LevelLabel, "Level 1", 72);
    ui::Place(flow.levelText->gameObject(), {0.5f, 1}, {0, -100}, {600, 110});
    auto* coins = ui::Panel(canvas, "CoinsPanel", Color(0, 0, 0, 0.35f), "rounded")->gameObject();
    ui::Place(coins, {1, 1}, {-190, -100}, {320, 100});
    auto* coinIcon = ui::Panel(coins, "CoinIcon", Gold, "coin");
    ui::Place(coinIcon->gameObject(), {0, 0.5f}, {55, 0}, {70, 70});
    hud.coinsLabel = ui::Label(coins, N::CoinsLabel, "", 56);
    ui::Place(hud.coinsLabel->gameObject(), {0.5f, 0.5f}, {35, 0}, {230, 90});

    auto* wheel = ui::Button(canvas, N::SpinWheelButton, Orange, "Wheel", 40);
    ui::Place(wheel->gameObject(), {0, 1}, {120, -100}, {200, 100});
    OnClick(wheel, Flow(flow, [](GameManager& g) { g.SetActiveSpinWheelPanel(true); }));
    auto* settings = ui::Button(canvas, N::SettingsButton, Grey, "Settings", 36);
    ui::Place(settings->gameObject(), {0, 1}, {120, -220}, {200, 100});
    OnClick(settings, Flow(flow, [](GameManager& g) { g.OpenSettingView(); }));
    auto* reload = ui::Button(canvas, N::ReloadButton, Grey, "Reload", 36);
    ui::Place(reload->gameObject(), {1, 1}, {-120, -220}, {200, 100});
    OnClick(reload, Flow(flow, [](GameManager& g) { g.Reload(); }));
    flow.reloadButton = reload->gameObject();

    // Tools at the bottom corners.
    ToolButtonParts shuffle = ToolButton(canvas, N::ShuffleButton, "Shuffle",
                                         GameplayToolConfig::ShuffleItemCost, {0, 0}, {170, 170});
    ToolButtonParts collect =
        ToolButton(canvas, N::ForceCollectButton, "Collect",
                   GameplayToolConfig::ForceCollectItemCost, {1, 0}, {-170, 170});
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

    // Start: the whole screen until play starts.
    auto* start = ui::Panel(canvas, N::StartPanel, Color(0, 0, 0, 0.25f))->gameObject();
    ui::Stretch(start);
    auto* startButton = ui::Button(start, N::StartButton, Green, "LEVEL 1", 64);
    ui::Place(startButton->gameObject(), {0.5f, 0.5f}, {0, -300}, {620, 180});
    flow.startLevelButtonText = startButton->gameObject()
                                    ->transform()
                                    ->GetChild(0)
                                    ->gameObject()
                                    ->GetComponent<host::ui::Text>();
    OnClick(startButton, Flow(flow, [](GameManager& g) { g.StartGame(); }));
    flow.startPanel = start;

    host::GameObject* card = nullptr;
    flow.winPanel = PopupPanel(canvas, N::WinPanel, "Level Complete!", &card);
    BuildCoinPile(card);
    OnClick(CardButton(card, N::NextButton, Green, "Next", -250),
            Flow(flow, [](GameManager& g) { g.Next(); }));

    flow.retryPanel = PopupPanel(canvas, N::RetryPanel, "Out of Space!", &card);
    OnClick(CardButton(card, N::RetryButton, Blue, "Retry", 170),
            Flow(flow, [](GameManager& g) { g.Reload(); }));
    auto* skip = CardButton(card, N::SkipButton, Orange, "Skip Level", -10);
    PriceTag(skip->gameObject(), "PriceRoot",
             std::to_string(GameManager::DefaultSkipLevelCoinAmount), {1, 0.5f}, {-90, 0},
             {170, 60});
    OnClick(skip, Flow(flow, [](GameManager& g) { g.SkipLevel(); }));
    auto* revive = CardButton(card, N::ReviveButton, Red, "Revive", -190);
    PriceTag(revive->gameObject(), "PriceRoot", "", {0.5f, 0}, {0, 30}, {200, 50});
    revive->gameObject()->SetActive(false);
    tools.reviveButton = revive; // its click is bound by the tool manager

    flow.commingSoonPanel =
        PopupPanel(canvas, N::ComingSoonPanel, "More Levels Coming Soon", &card);
    OnClick(CardButton(card, "PlayAgainButton", Green, "Play Again", 0),
            Flow(flow, [](GameManager& g) { g.Reload(); }));
    OnClick(CardButton(card, "ResetButton", Grey, "Start Over", -200),
            Flow(flow, [](GameManager& g) { g.ResetGame(); }));

    auto* wheelPanel = ui::Panel(canvas, N::SpinWheelPanel, Dim)->gameObject();
    ui::Stretch(wheelPanel);
    auto* wheelCard = ui::Panel(wheelPanel, "Card", Card)->gameObject();
    ui::Place(wheelCard, {0.5f, 0.5f}, {0, 0}, {860, 1100});
    ui::Place(ui::Label(wheelCard, "Title", "Lucky Wheel", 72)->gameObject(), {0.5f, 1}, {0, -120},
              {780, 140});
    OnClick(CardButton(wheelCard, N::SpinWheelCloseButton, Grey, "Close", -420),
            Flow(flow, [](GameManager& g) { g.SetActiveSpinWheelPanel(false); }));
    wheelPanel->SetActive(false);
    flow.spinWheelPanel = wheelPanel;
    return hud;
}

} // namespace tangle
