// ScreenTransitions: how the level screen's panels and the screen itself come and go — popped
// panels' dims fade in while their cards scale, a hidden card panel leaves as its dim lifting and
// its card shrinking away, and a freshly loaded level screen fades up from dark. All of it is only
// shown: the flow has already shown or hidden the panel for play.
#pragma once

namespace host {
class GameObject;
}

namespace tangle {

class GameManager;

// Fades the panel's dim in whenever the panel is shown (the whole panel when it has none).
void FadeInWhenShown(host::GameObject& panel);
// Shows the card panel the flow has just hidden leaving, beside it on its canvas.
void ShowPanelLeaving(host::GameObject& panel);
// The flow's hidden panels leave as ShowPanelLeaving shows.
void ShowPanelsLeaving(GameManager& flow);
// A dark veil over the whole screen that lifts over the first moments of a new scene.
void FadeUpFromDark();

} // namespace tangle
