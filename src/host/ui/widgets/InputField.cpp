/*
 * Edits one UTF-8 string whose caret counts code points, so positions become byte offsets before
 * the string is touched. Typed text and keys arrive in OnUpdateSelected and go through Insert and
 * EraseAt, while text set from code goes through Filter. Changed then updates the display before
 * it notifies listeners. Focus and selection lead to each other: selecting the object activates
 * the field, and activating it selects the object.
 */
#include "host/ui/widgets/InputField.h"

#include <cmath>

#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/ui/UiSystem.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/text/FontMetrics.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"

namespace host::ui {

namespace {

// Walks whole code points and stops at the end of the string; in "aéb" position 2 is byte 3, as é
// takes two bytes.
size_t ByteOffset(const std::string& s, int codePoint) {
    size_t i = 0;
    for (int n = 0; n < codePoint && i < s.size(); ++n)
        i += CodePointLength(s, i);
    return i;
}

char32_t Decode(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = CodePointLength(s, i);
    if (n == 1) return c;
    // The lead byte of an n-byte sequence starts with n + 1 marker bits, which the mask drops. For
    // é (C3 A9) the mask is 0x1F, leaving 3; 3 << 6 | 0x29 gives 0xE9.
    char32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

} // namespace

bool InputField::IsAllowed(ContentType type, const std::string& text, int pos, char32_t ch) {
    if (ch < 0x20 || ch == 0x7F) return false;
    switch (type) {
    case ContentType::Standard:
    case ContentType::Password:
        return true;
    case ContentType::Alphanumeric:
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    case ContentType::IntegerNumber:
        // A digit may not go in front of an existing minus, so "-5" cannot become "3-5".
        if (ch >= '0' && ch <= '9') return !(pos == 0 && !text.empty() && text[0] == '-');
        return ch == '-' && pos == 0 && (text.empty() || text[0] != '-');
    }
    return false;
}

double InputField::Now() const {
    return engine().Time().unscaledTime;
}

int InputField::length() const {
    return int(CodePointCount(text_));
}

// Judges each character against the text kept so far, not against the input, so "1-2" as an
// integer becomes "12". The limit likewise counts only kept characters.
std::string InputField::Filter(const std::string& text) const {
    std::string out;
    int n = 0;
    for (size_t i = 0; i < text.size(); i += CodePointLength(text, i)) {
        if (characterLimit > 0 && n >= characterLimit) break;
        char32_t ch = Decode(text, i);
        if (!IsAllowed(contentType, out, n, ch)) continue;
        out += text.substr(i, CodePointLength(text, i));
        ++n;
    }
    return out;
}

void InputField::SetText(const std::string& text) {
    std::string filtered = Filter(text);
    // Text that is the same after filtering causes no notification.
    if (filtered == text_) return;
    text_ = filtered;
    caret_ = std::min(caret_, length());
    Changed();
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    text_ = Filter(text);
    caret_ = std::min(caret_, length());
    Show();
}

void InputField::Changed() {
    Show();
    onValueChanged.Invoke(text_);
}

// RefreshVisualState calls this before its own early return, so a swapped component is noticed
// even when the visual state is unchanged.
void InputField::OnRefresh() {
    if (textComponent.get() != shownText_ || placeholder.get() != shownPlaceholder_) Show();
}

void InputField::Show() {
    shownText_ = textComponent.get();
    shownPlaceholder_ = placeholder.get();
    if (Text* t = textComponent.get()) {
        t->supportRichText = false; // typed "<b>" is text, not markup
        // One '*' per code point keeps caret_ valid as an index into the masked text.
        t->text = contentType == ContentType::Password ? std::string(size_t(length()), '*') : text_;
    }
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::SetCaretPosition(int p) {
    caret_ = std::clamp(p, 0, length());
    blinkStart_ = Now();
}

bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0) return true;
    // At 0.85 blinks per second the period is about 1.18 s and the caret shows for the first 0.59
    // s. Edits and caret moves reset blinkStart_, so the caret is visible right after them.
    double period = 1.0 / caretBlinkRate;
    return std::fmod(Now() - blinkStart_, period) < period / 2;
}

bool InputField::CaretRect(Rect& out) const {
    const Text* t = textComponent.get();
    if (!t) return false;
    const TextLayout& layout = t->layout();
    Rect r = t->rectTransform()->rect();
    FontFace face{t->font, layout.fontSize, false, false};
    const FontMetrics& metrics = UiSystem::Of(engine()).fontMetrics();
    std::string shown = t->text;
    float before = metrics.Width(face, shown.substr(0, ByteOffset(shown, caret_)));
    // Empty text may have no line to measure from, so the alignment places the caret: a factor of
    // 0.5 in a width of 300 gives 150.
    float lineX =
        layout.lines.empty() ? r.width * HorizontalAlignment(t->alignment) : layout.lines[0].x;
    float height = metrics.LineHeight(face) * t->lineSpacing;
    float top = layout.lines.empty() ? (r.height - height) * VerticalAlignment(t->alignment)
                                     : layout.lines[0].y;
    // The layout's y runs down from the top while the rectangle's runs up: with yMax 20, top 5 and
    // height 30 the caret's bottom is at -15.
    out = {r.xMin() + lineX + before, r.yMax() - top - height, 0, height};
    return true;
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (!focused_) {
        // Set before the object is selected, so that OnSelect calling back in here does not take
        // the starting text and caret again.
        focused_ = true;
        original_ = text_;
        caret_ = length();
        blinkStart_ = Now();
        Input::TakeTypedText(); // what was typed before the field had focus is not for it
    }
    if (auto* es = UiSystem::Of(engine()).eventSystem();
        es && es->currentSelectedGameObject() != gameObject())
        es->SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a further call from a listener, OnDeselect or OnDisable returns
    // early and onEndEdit runs once per edit.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::Insert(const std::string& utf8) {
    bool changed = false;
    for (size_t i = 0; i < utf8.size(); i += CodePointLength(utf8, i)) {
        char32_t ch = Decode(utf8, i);
        if (ch == '\n' || ch == '\r') {
            // Text ahead of the line break is reported before the edit ends, and whatever follows
            // it is dropped: "ab\ncd" inserts "ab".
            if (changed) Changed();
            DeactivateInputField();
            return;
        }
        if (characterLimit > 0 && length() >= characterLimit) break;
        if (!IsAllowed(contentType, text_, caret_, ch)) continue;
        text_.insert(ByteOffset(text_, caret_), utf8.substr(i, CodePointLength(utf8, i)));
        ++caret_;
        changed = true;
    }
    if (changed) {
        blinkStart_ = Now();
        Changed();
    }
}

void InputField::EraseAt(int pos) {
    if (pos < 0 || pos >= length()) return;
    size_t at = ByteOffset(text_, pos);
    text_.erase(at, CodePointLength(text_, at));
    // Backspace passes the position before the caret, so the caret steps back; Delete passes the
    // caret itself, which then stays. Backspace at the start passes -1 and is refused above.
    if (caret_ > pos) --caret_;
    blinkStart_ = Now();
    Changed();
}

void InputField::OnUpdateSelected() {
    if (!focused_) return;
    // Listeners run inside the calls below and may destroy this field or end the edit, hence the
    // repeated tests of self and focused_.
    Ref<InputField> self(this);
    if (Input::GetKeyDown(Key::Escape)) {
        bool changed = text_ != original_;
        // Restored before the edit ends, so onEndEdit receives the starting text.
        text_ = original_;
        caret_ = std::min(caret_, length());
        if (changed) Changed();
        if (self) DeactivateInputField();
        return;
    }
    // A read-only field leaves typed text untaken but still handles the arrows, Return and Escape.
    if (!readOnly) {
        std::string typed = Input::TakeTypedText();
        if (!typed.empty()) Insert(typed);
        if (!self || !focused_) return;
        if (Input::GetKeyDown(Key::Backspace)) EraseAt(caret_ - 1);
        if (self && Input::GetKeyDown(Key::Delete)) EraseAt(caret_);
    }
    if (!self || !focused_) return;
    if (Input::GetKeyDown(Key::Left)) SetCaretPosition(caret_ - 1);
    if (Input::GetKeyDown(Key::Right)) SetCaretPosition(caret_ + 1);
    if (Input::GetKeyDown(Key::Return)) DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Show();
}

void InputField::OnDisable() {
    // Ends the edit first; a deselection triggered by the base class then finds no focus left to
    // end.
    DeactivateInputField();
    Selectable::OnDisable();
}

} // namespace host::ui
