// InputField: a one-line text entry. A press on it selects it and starts editing (so does
// ActivateInputField); while it is focused, every frame it takes the text typed since the
// last frame (host::Input::TakeTypedText) and the editing keys: Backspace and Delete remove
// the code point before / after the caret, Left and Right move the caret, Return ends the
// edit, Escape ends it and restores the text it started with. Typed characters that the
// content type does not allow, or beyond characterLimit (code points, 0 = none), are
// dropped. onValueChanged runs after every change, onEndEdit when editing ends (Return,
// Escape, a press elsewhere, DeactivateInputField).
//
// It shows its text in textComponent (as '*' for passwords) and shows placeholder only while
// the text is empty. The caret position and whether the caret is in the visible half of its
// blink are readable for drawing.
#pragma once

#include <string>

#include "host/ui/events/UiEvent.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Selectable.h"

namespace host::ui {

class InputField : public ComponentOf<InputField, Selectable>,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler {
  public:
    enum class ContentType { Standard, Alphanumeric, IntegerNumber, Password };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    float caretBlinkRate = 0.85f; // blinks per second
    bool readOnly = false;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (cut to the limit and filtered by the content type) and notifies.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // In code points from the start of the text.
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int p);
    bool caretVisible() const;
    // Where the caret is drawn: a line-high rectangle of zero width in the text component's
    // local units (y up). False without a text component.
    bool CaretRect(Rect& out) const;

    // Whether the content type allows `ch` at code point position `pos` of `text`.
    static bool IsAllowed(ContentType type, const std::string& text, int pos, char32_t ch);

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    // A text component or placeholder assigned after the field was enabled shows the text
    // from the next frame on.
    void OnRefresh() override;

  private:
    void Insert(const std::string& utf8);
    void EraseAt(int pos);
    void Changed();
    void Show();
    int length() const;
    std::string Filter(const std::string& text) const;
    double Now() const;

    const Text* shownText_ = nullptr;
    const Graphic* shownPlaceholder_ = nullptr;
    std::string text_;
    std::string original_;
    int caret_ = 0;
    bool focused_ = false;
    double blinkStart_ = 0;
};

} // namespace host::ui
