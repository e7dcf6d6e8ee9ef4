// The level screen's interface: labels, coins, the in-game buttons, the tool buttons with
// badges and price tags, the input blocker and the start, win, retry, coming-soon and wheel
// panels, each button wired to its action on the level flow or the tool manager.
#pragma once

namespace host::ui {
class Text;
}

namespace tangle {

class GameManager;
class GameplayToolManager;

struct GameplayHud {
    host::ui::Text* coinsLabel = nullptr;
};

GameplayHud BuildGameplayHud(GameManager& flow, GameplayToolManager& tools);

// The game's toast on a layer of its own that outlives the screen (made once).
void EnsureToast();

} // namespace tangle
