// CoinsManager: the player's coin balance. It keeps the balance in memory for quick
// affordability checks, shows it on the balance label and stores it through Progress, which
// tells the cloud save of every change. One shared instance that survives scene changes.
#pragma once

#include <functional>

#include "game/save/Progress.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Text;
}

namespace tangle {

class Toast;

class CoinsManager : public host::ComponentOf<CoinsManager> {
  public:
    static constexpr const char* CoinsKey = Progress::CoinsKey;
    static constexpr int StartingCoins = Progress::StartingCoins;
    static constexpr int DeveloperCoinGift = 50000;
    // Shown by every refusal for want of coins.
    static constexpr const char* NotEnoughCoinsText = "Not Enough Coins";

    // The shared instance of the current engine, or of the given one; null when there is none.
    static CoinsManager* Instance();
    static CoinsManager* Instance(const host::Engine& engine);

    int collectedCoins = 0;
    host::Ref<host::ui::Text> collectedCoinsText;
    // Tells the player of a refused spend; set by the screen that makes the manager.
    host::Ref<Toast> toast;
    // Where a refusal for want of coins leads the player: the level screen opens its coin
    // shop. Without one the toast alone tells.
    std::function<void()> offerCoins;

    void Awake() override;
    void Start() override;

    void AddCoins(int amount);
    // A reward credited now (stored and told at once) whose label catches up while an
    // animation shows it; nothing of it is lost however soon the screen goes.
    void AddCoinsShownLater(int amount);
    // The animation has shown this much more of the credited reward on the label.
    void ShowCreditedCoins(int amount);
    int UnshownCoins() const { return unshownCoins_; }
    // The balance on a new screen's label, every credited reward shown.
    void ShowOn(host::ui::Text* label);
    void LessCoins(int amount);
    bool TrySpendCoins(int amount);
    // "Not Enough Coins", and the way to more.
    void RefuseForWantOfCoins();
    void ShowAndSave();
    void SetCoinsText(int amount);
    // The balance back to a new player's (after the stored progress was wiped).
    void ResetBalance();

  private:
    void ShowAndSave(ProgressReason reason);
    void ShowBalance();

    int unshownCoins_ = 0;
};

} // namespace tangle
