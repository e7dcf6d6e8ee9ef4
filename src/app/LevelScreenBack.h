// LevelScreenBack: the level screen's way back. Escape (the desktop's back button) leaves what
// is on top — the settings, gift-code or shop view, else the open panel — and a press on a
// panel's dimmed backdrop leaves that panel the same way. A panel is left through its own back
// button (Next, Retry, Play Again, Collect, Close), so leaving does exactly what that button
// does, and nothing while the button is switched off.
#pragma once

#include <vector>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Button;
}

namespace tangle {

class LevelScreenBack : public host::ComponentOf<LevelScreenBack> {
  public:
    // A panel and the button that leaves it.
    struct Exit {
        host::Ref<host::GameObject> panel;
        host::Ref<host::ui::Button> button;
    };
    // The level screen's panels, the one to leave first when several are open listed first.
    std::vector<Exit> exits;

    void Update() override;
    void LateUpdate() override;

    // Leaves what is on top; false when nothing could be left.
    bool GoBack();

  private:
    void LetViewBackdropsLeave();

    bool editedText_ = false; // a text field was being edited at the end of the last frame
};

// A press on a panel's backdrop goes back as Escape does (a prize shown on the wheel is
// collected before the wheel closes).
void LeaveOnBackdrop(host::GameObject* backdrop, LevelScreenBack& back);

} // namespace tangle
