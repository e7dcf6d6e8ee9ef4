/*
 * Shows a message on the shared toast: sound, text, layout, then the animation trigger. Awake
 * applies the text layout only if this component gets the shared slot, and ShowToast applies it
 * again before each message, so changed limits take effect on the next toast.
 */
#include "game/audio/Toast.h"

#include <algorithm>

#include "game/audio/AudioManager.h"
#include "game/audio/ToastAnimation.h"
#include "host/engine/InstanceSlot.h"
#include "host/engine/SharedInstance.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"

namespace tangle {

Toast* Toast::Instance() {
    return host::InstanceSlot<Toast>::Current();
}

Toast* Toast::Instance(const host::Engine& engine) {
    return host::InstanceSlot<Toast>::In(engine);
}

void Toast::Awake() {
    if (!host::ClaimSharedInstance(this)) return;
    ApplyTextLayoutSettings();
}

void Toast::OnDestroy() {
    host::InstanceSlot<Toast>::Release(engine(), this);
}

void Toast::ApplyTextLayoutSettings() {
    host::ui::Text* label = text.get();
    if (!label) return;
    // Measured once, because the code below changes the width and a later reading would return its
    // own result.
    if (!textRectTransform) {
        textRectTransform = host::ui::RectTransform::Of(label->gameObject());
        defaultFontSize = float(label->fontSize);
        float width = textRectTransform->rect().width;
        defaultTextWidth = width > 0 ? width : textRectTransform->sizeDelta().x;
    }
    // A default of 500 under a limit of 700 gives 500; a default of 900, or an unknown one of 0,
    // gives 700.
    float width =
        defaultTextWidth > 0 && defaultTextWidth < maxTextWidth ? defaultTextWidth : maxTextWidth;
    textRectTransform->SetSizeWithCurrentAnchors(host::ui::RectTransform::Axis::Horizontal, width);
    // A sentence wraps onto a second line rather than losing its end: a cut message no longer
    // says what happened.
    label->horizontalOverflow = host::ui::HorizontalWrapMode::Wrap;
    label->verticalOverflow = host::ui::VerticalWrapMode::Truncate;
    label->resizeTextForBestFit = true;
    int largest = defaultFontSize > 0 ? int(defaultFontSize) : label->fontSize;
    label->resizeTextMaxSize = largest;
    // Keeps the minimum from passing the maximum: a label of size 20 with a minimum of 28 uses 20
    // for both.
    label->resizeTextMinSize = std::min(int(minAutoFontSize), largest);
}

void Toast::ShowToast(const std::string& message) {
    if (audio) audio->Play("Toast");
    ApplyTextLayoutSettings();
    if (text) {
        text->text = message;
        text->layout(); // lay the new text out now, not at the next layout pass
    }
    if (toastAnim) toastAnim->SetTrigger(ToastAnimation::ToastTrigger);
}

} // namespace tangle
