// The level screen's interface: a top bar (level, coins, wheel, settings, reload) on a dark
// band, the tool buttons with badges and price tags in the bottom corners, the input blocker
// and the start, win, retry, coming-soon and wheel panels, each button wired to its action on
// the level flow or the tool manager.
#pragma once

namespace host::ui {
class CanvasScaler;
class Text;
} // namespace host::ui

namespace tangle {

class GameManager;
class GameplayToolManager;
struct SharedManagers;

struct GameplayHud {
    host::ui::Text* coinsLabel = nullptr;
    host::ui::CanvasScaler* scaler = nullptr;
    // Canvas units the top bar and the tool row take from the screen's top and bottom; the
    // board is framed between them.
    float topBarHeight = 0;
    float toolRowHeight = 0;
};

// Each piece is handed the shared managers it uses.
GameplayHud BuildGameplayHud(GameManager& flow, GameplayToolManager& tools,
                             const SharedManagers& managers);

// The game's toast on a layer of its own that outlives the screen (made once).
void EnsureToast();

} // namespace tangle
