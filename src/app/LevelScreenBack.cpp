#include "app/LevelScreenBack.h"

#include <functional>

#include "app/giftcode/GiftCodeView.h"
#include "app/screens/SettingView.h"
#include "app/shop/CoinShopScreen.h"
#include "app/shop/PurchaseSheet.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"

namespace tangle {

namespace {

constexpr const char* BackdropName = "Backdrop";

// The views the level screen opens over itself, topmost first: whether one is open, its root
// and how it closes.
struct View {
    bool (*isOpen)();
    std::function<host::GameObject*()> root;
    void (*close)();
};

host::GameObject* RootOf(host::Component* view) {
    return view ? view->gameObject() : nullptr;
}

const std::vector<View>& Views() {
    static const std::vector<View> views = {
        {&SettingView::IsOpen, [] { return RootOf(SettingView::Instance()); },
         &SettingView::CloseView},
        {&GiftCodeView::IsOpen, [] { return RootOf(GiftCodeView::Instance()); },
         &GiftCodeView::CloseView},
        {&CoinShopScreen::IsOpen, [] { return host::GameObject::Find(CoinShopScreen::ObjectName); },
         &CoinShopScreen::CloseView},
    };
    return views;
}

void MakeBackdropLeave(host::GameObject* backdrop, std::function<void()> leave) {
    if (!backdrop || backdrop->GetComponent<host::ui::Button>()) return;
    auto button = host::ui::Ui::Clickable(backdrop, backdrop->GetComponent<host::ui::Image>());
    button->transition = host::ui::Selectable::Transition::None;
    button.OnClick(std::move(leave));
}

bool EditingText(host::Engine& engine) {
    for (auto* field : engine.FindObjectsOfType<host::ui::InputField>())
        if (field->isFocused()) return true;
    return false;
}

} // namespace

void LeaveOnBackdrop(host::GameObject* backdrop, LevelScreenBack& back) {
    host::Ref<LevelScreenBack> ref(&back);
    MakeBackdropLeave(backdrop, [ref] {
        if (ref) ref->GoBack();
    });
}

void LevelScreenBack::Update() {
    LetViewBackdropsLeave();
    // The Escape that ends an edit only ends the edit.
    if (host::Input::GetKeyDown(host::Key::Escape) && !editedText_ && !EditingText(engine()))
        GoBack();
}

void LevelScreenBack::LateUpdate() {
    editedText_ = EditingText(engine());
}

bool LevelScreenBack::GoBack() {
    // A purchase waits for the player's own choice on its sheet.
    if (shop::PurchaseSheet::IsOpen()) return false;
    for (const View& view : Views()) {
        if (!view.isOpen()) continue;
        view.close();
        return true;
    }
    for (const Exit& exit : exits)
        if (exit.panel && exit.panel->activeInHierarchy() && exit.button)
            return exit.button->Click();
    return false;
}

// The views are built by their own screens; their backdrops learn to leave when they open.
void LevelScreenBack::LetViewBackdropsLeave() {
    for (const View& view : Views()) {
        host::GameObject* root = view.isOpen() ? view.root() : nullptr;
        if (!root) continue;
        auto* backdrop = root->FindComponentInDescendant<host::ui::Image>(BackdropName);
        MakeBackdropLeave(backdrop ? backdrop->gameObject() : nullptr, view.close);
    }
}

} // namespace tangle
