// CoinsManager: the player's coin balance. It keeps the balance in memory for quick
// affordability checks, shows it on the balance label, stores it under "CoinsAmount" and marks
// the cloud save dirty on every change. One shared instance that survives scene changes.
#pragma once

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Text;
}

namespace tangle {

class CoinsManager : public host::ComponentOf<CoinsManager> {
  public:
    static constexpr const char* CoinsKey = "CoinsAmount";
    static constexpr int StartingCoins = 100;
    static constexpr int DeveloperCoinGift = 50000;

    // The shared instance of the current engine, or of the given one; null when there is none.
    static CoinsManager* Instance();
    static CoinsManager* Instance(const host::Engine& engine);

    int collectedCoins = 0;
    host::Ref<host::ui::Text> collectedCoinsText;

    void Awake() override;
    void Start() override;
    void Update() override;

    void AddCoins(int amount);
    void LessCoins(int amount);
    bool TrySpendCoins(int amount);
    void ShowAndSave();
    void SetCoinsText(int amount);
};

} // namespace tangle
