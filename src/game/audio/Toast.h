// Toast: the game's one-line message on the level screen. It plays "Toast", fits the message on
// one line (auto-sizing down to 28 and cutting with an ellipsis) and fires its animation. One
// shared instance; the app has it present the online layer's floating texts too.
#pragma once

#include <string>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Text;
class RectTransform;
} // namespace host::ui

namespace tangle {

class AudioManager;
class ToastAnimation;

class Toast : public host::ComponentOf<Toast> {
  public:
    // The shared instance of the current engine, or of the given one; null when there is none.
    static Toast* Instance();
    static Toast* Instance(const host::Engine& engine);

    host::Ref<ToastAnimation> toastAnim;
    host::Ref<host::ui::Text> text;
    float maxTextWidth = 700;
    float minAutoFontSize = 28;
    host::Ref<host::ui::RectTransform> textRectTransform;
    float defaultTextWidth = 0;
    float defaultFontSize = 0;
    // Plays the toast's sound; handed in by the screen that makes the toast.
    host::Ref<AudioManager> audio;

    void Awake() override;
    void OnDestroy() override;

    void ShowToast(const std::string& message);
    void ApplyTextLayoutSettings();
};

} // namespace tangle
