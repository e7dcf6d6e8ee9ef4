// RuntimeToastOverlay: a floating-message panel built in code for when the game's toast is not
// around (loading and sign-in screens). It never takes input, hides itself 2 s of real time
// after the last message and survives scene changes.
#pragma once

#include <string>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host::ui {
class Text;
class CanvasGroup;
} // namespace host::ui

namespace Bus {

class RuntimeToastOverlay : public host::ComponentOf<RuntimeToastOverlay> {
  public:
    static constexpr float HideAfterSeconds = 2.f;
    static constexpr int SortingOrder = 2000;

    // The overlay of the current engine, or of the given one; null before its first message.
    static RuntimeToastOverlay* Instance();
    static RuntimeToastOverlay* Instance(const host::Engine& engine);

    host::Ref<host::ui::Text> messageText;
    host::Ref<host::ui::CanvasGroup> canvasGroup;

    static void Show(const std::string& message);
    static void EnsureInstance();

    void ShowMessage(const std::string& message);

  private:
    host::Task HideAfterDelay();
    host::TaskHandle hideTask_;
};

} // namespace Bus
