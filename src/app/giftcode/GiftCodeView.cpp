/*
 * Keeps one gift-code screen per engine and carries a claim from press to result. OpenView raises
 * the open screen or loads a new one, then runs Bind, which finds the parts and ends in Wire, and
 * reads the connection state last. A press reaches OnClaim, which retries the connection when
 * offline and otherwise hands the trimmed code to RedeemRoutine. isRedeeming spans that task and
 * keeps a second claim out.
 */
#include "app/giftcode/GiftCodeView.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "app/giftcode/TangleGiftCodeRewardAdapter.h"
#include "app/startup/Connection.h"
#include "bus/giftcode/GiftCodeRedeemService.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/TopLayerView.h"
#include "bus/views/ViewManager.h"
#include "host/engine/InstanceSlot.h"
#include "host/input/Input.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/InputField.h"

namespace tangle {

namespace {

using GiftCodeSlot = host::InstanceSlot<GiftCodeView>;
using host::ui::Placement;
using host::ui::Ui;

std::string TableText(const char* key) {
    return Bus::ConfigCtrl::GetStringByKey(key);
}

} // namespace

GiftCodeView* GiftCodeView::Instance() {
    return GiftCodeSlot::Current();
}

bool GiftCodeView::IsOpen() {
    return Instance() != nullptr;
}

void GiftCodeView::OpenView() {
    GiftCodeView* view = Instance();
    if (view) {
        // An open screen is raised, not loaded again, so typed text and a running redemption stay
        // as they are.
        view->transform()->SetAsLastSibling();
    } else {
        EnsureGiftCodeTemplate();
        host::GameObject* object = Bus::ViewManager::LoadViewObj(ResourcePath, SortingOrder);
        if (!object) return;
        view = object->GetComponent<GiftCodeView>();
        if (!view) view = object->AddComponent<GiftCodeView>();
    }
    // Bind goes first because ShowConnectionState needs the claim button and status line it finds.
    // On a view already bound it adds nothing.
    view->Bind();
    view->ShowConnectionState();
    // Ready to type at once.
    if (view->giftCodeInput && !view->isRedeeming) {
        if (auto* events = host::ui::EventSystem::current())
            events->SetSelectedGameObject(view->giftCodeInput->gameObject());
        view->giftCodeInput->ActivateInputField();
    }
}

void GiftCodeView::CloseView() {
    if (GiftCodeView* view = Instance()) {
        // Released here as well as in OnDestroy, so Instance stops returning this view without
        // waiting for its object to be destroyed.
        GiftCodeSlot::Release(view->engine(), view);
        Bus::ViewManager::CloseView(view->gameObject());
    }
}

void GiftCodeView::Awake() {
    GiftCodeSlot::Set(engine(), this);
    Bus::ViewManager::RegisterClearedViewOf<GiftCodeView>();
    // An adapter set before Awake is kept; this one is only the default.
    if (!rewardAdapter) rewardAdapter = std::make_unique<TangleGiftCodeRewardAdapter>();
    Bind();
}

void GiftCodeView::OnDestroy() {
    GiftCodeSlot::Release(engine(), this);
}

// Searches inward from both ends, so inner spaces stay: "  AB 12 " gives "AB 12". For blank or
// empty text the two ends do not enclose anything, begin < end fails and the result is "". Taking
// unsigned char matters because isspace is undefined for negative char values.
std::string GiftCodeView::TrimCode(const std::string& typed) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(typed.begin(), typed.end(), blank);
    auto end = std::find_if_not(typed.rbegin(), typed.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

void GiftCodeView::Bind() {
    host::GameObject* root = gameObject();
    // Parts already set are kept, and the short names are tried before the long ones. A screen
    // built by BuildScreen needs no search, as all its parts were assigned there.
    if (!screenBuilt) {
        if (!claimButton)
            claimButton = root->FindComponentInDescendant<host::ui::Button>("ClaimBtn");
        if (!claimButton)
            claimButton = root->FindComponentInDescendant<host::ui::Button>("ClaimButton");
        if (!closeButton)
            closeButton = root->FindComponentInDescendant<host::ui::Button>("CloseBtn");
        if (!closeButton)
            closeButton = root->FindComponentInDescendant<host::ui::Button>("CloseButton");
        if (!statusText) statusText = root->FindComponentInDescendant<host::ui::Text>("Status");
        if (!giftCodeInput)
            giftCodeInput = root->GetComponentInChildren<host::ui::InputField>(true);
        if (!giftCodeInput) {
            // A template that draws the field as a plain box with a text in it.
            host::Transform* found = root->transform()->FindDescendant("GiftCode");
            // Both the box and its text are needed; with either absent the input stays null and
            // the whole screen is built instead.
            host::GameObject* box = found ? found->gameObject() : nullptr;
            auto* shown = root->FindComponentInDescendant<host::ui::Text>("GiftCodeText");
            if (box && shown) {
                auto* field = box->GetComponent<host::ui::InputField>();
                if (!field) field = box->AddComponent<host::ui::InputField>();
                field->textComponent = shown;
                field->targetGraphic = box->GetComponentInChildren<host::ui::Image>(true);
                shown->horizontalOverflow = host::ui::HorizontalWrapMode::Overflow;
                giftCodeInput = field;
            }
        }
        if (giftCodeInput && claimButton && closeButton) {
            // wired is empty only until the first Wire, so the row is centred and a missing status
            // line added once. Only x is reset to 0; the row keeps its own y.
            if (wired.empty()) {
                auto* row = claimButton->transform()->parent();
                if (auto* rect = row ? host::ui::RectTransform::Of(row->gameObject()) : nullptr)
                    rect->SetAnchoredPosition({0, rect->anchoredPosition().y});
                if (!statusText && row) {
                    statusText =
                        Ui::Label(row->gameObject(), "Status",
                                  Placement::At({0.5f, 0.5f}, {520, 56}, {0, -292}), "", 22)
                            .get();
                }
            }
        } else {
            // One missing part is enough to come here, and the built parts then replace those that
            // were found.
            BuildScreen();
        }
    }
    Wire();
}

// Handlers hold a Ref and test it, so a press after the view is gone does nothing. Each part is
// remembered by identity in wired: running Bind again adds no second listener, which would make
// one press act twice.
void GiftCodeView::Wire() {
    host::Ref<GiftCodeView> self(this);
    auto once = [&](host::Component* part) {
        if (!part) return false;
        for (auto& done : wired)
            if (done.get() == part) return false;
        wired.emplace_back(part);
        return true;
    };
    if (once(claimButton.get()))
        claimButton->onClick.AddListener([self] {
            if (self) self->OnClaim();
        });
    if (once(closeButton.get()))
        closeButton->onClick.AddListener([self] {
            if (self) self->OnClose();
        });
    if (once(giftCodeInput.get()))
        giftCodeInput->onEndEdit.AddListener([self](const std::string&) {
            // Return claims; Escape and a press elsewhere only end the edit.
            if (self && host::Input::GetKeyDown(host::Key::Return)) self->OnClaim();
        });
}

// The close button is left out, so it keeps working during a redemption.
void GiftCodeView::SetEditable(bool editable) {
    if (claimButton) claimButton->interactable = editable;
    if (giftCodeInput) giftCodeInput->interactable = editable;
}

void GiftCodeView::ShowConnectionState() {
    host::ui::Text* caption =
        claimButton ? claimButton->gameObject()->GetComponentInChildren<host::ui::Text>() : nullptr;
    // Must be read before the caption is swapped below, or "Sign In" would be remembered as the
    // button's own text.
    if (caption && claimCaption.empty()) claimCaption = caption->text;
    const bool offline = startup::IsPlayingOffline();
    // With no change of state the status line is left alone, so reopening while still online does
    // not wipe the reason for a failed claim.
    if (offline == offersSignIn) return;
    offersSignIn = offline;
    if (caption) caption->text = offline ? SignInCaption : claimCaption;
    if (statusText)
        statusText->text = offline ? TableText(Bus::CustomLanguageKey::GiftCodeNeedsServer) : "";
}

void GiftCodeView::OnClaim() {
    if (isRedeeming) return;
    if (offersSignIn) {
        // No code can be claimed offline: the way forward is the server and its sign-in.
        host::Engine& world = engine();
        if (startup::RetryConnection(world))
            CloseView();
        else if (statusText)
            statusText->text = TableText(Bus::CustomLanguageKey::OnlineRetryFailed);
        return;
    }
    if (giftCodeInput) {
        giftCodeInput->DeactivateInputField();
        // Selection is cleared only if this field holds it; another object's selection stays.
        if (auto* events = host::ui::EventSystem::current())
            if (events->currentSelectedGameObject() == giftCodeInput->gameObject())
                events->SetSelectedGameObject(nullptr);
    }
    std::string code = TrimCode(giftCodeInput ? giftCodeInput->text() : "");
    // Returns before isRedeeming is set, so the next press is accepted.
    if (code.empty()) {
        Bus::TopLayerView::FloatingText(Bus::CustomLanguageKey::GiftCodeEmpty);
        return;
    }
    // Marked here, not first in the task, so a second press in the same frame is ignored too.
    isRedeeming = true;
    StartTask(RedeemRoutine(std::move(code)));
}

// The code is taken by value because the task outlives the call that starts it. The outcome is a
// local that the callback fills by reference, and it lives in the task across the await.
host::Task GiftCodeView::RedeemRoutine(std::string code) {
    isRedeeming = true;
    SetEditable(false);
    if (statusText) statusText->text = "";
    std::optional<Bus::GiftCodeRedeemOutcome> outcome;
    Bus::GiftCodeCallback onOutcome = [&](const Bus::GiftCodeRedeemOutcome& o) { outcome = o; };
    // The service gets a bare pointer to the adapter, so rewardAdapter must not be replaced while
    // this runs.
    co_await Bus::GiftCodeRedeemService::Redeem(code, rewardAdapter.get(), onOutcome);
    isRedeeming = false;
    SetEditable(true);
    if (outcome && outcome->IsSuccess) {
        std::string message =
            TableText(Bus::CustomLanguageKey::GiftCodeSuccessPrefix) +
            (outcome->Message.empty() ? TableText(Bus::CustomLanguageKey::GiftCodeRewardsReceived)
                                      : outcome->Message);
        if (statusText) statusText->text = "";
        if (giftCodeInput) giftCodeInput->SetText("");
        // The message was built beforehand as a local; after closing, no member of the view is
        // used.
        CloseView();
        Bus::TopLayerView::FloatingTextRaw(message);
        co_return;
    }
    // Also reached when the callback never ran: outcome is then empty and the general retry text
    // is shown. The typed code stays in the field for another try.
    if (statusText)
        statusText->text = outcome && !outcome->Message.empty()
                               ? outcome->Message
                               : TableText(Bus::CustomLanguageKey::GiftCodeFailedRetry);
}

void GiftCodeView::OnClose() {
    CloseView();
}

void GiftCodeEntryButton::Awake() {
    auto* button = gameObject()->GetComponent<host::ui::Button>();
    // Without a button nothing is marked as registered; with one, the flag keeps a repeated Awake
    // from adding a second listener.
    if (!button || registered) return;
    registered = true;
    button->onClick.AddListener([] { GiftCodeView::OpenView(); });
}

} // namespace tangle
