// GiftCodeView: the screen on which the player types a gift code and claims it. It loads the
// template "UI/Common/GiftCode" onto the online views' layer, binds to the template's input
// field, claim and close buttons and status line by name, and builds a complete screen of its
// own when the template lacks the input or a button. A claim (the button, or Return in the
// field) trims the code and runs one redemption; success closes the view and floats the
// reward summary, failure shows the reason in the status line and leaves the view open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bus/giftcode/IGiftCodeRewardAdapter.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/time/Task.h"

namespace host::ui {
class Button;
class InputField;
class Text;
} // namespace host::ui

namespace tangle {

class GiftCodeView : public host::ComponentOf<GiftCodeView> {
  public:
    static constexpr const char* ResourcePath = "UI/Common/GiftCode";
    static constexpr int SortingOrder = 2000;

    static void OpenView();
    static void CloseView();
    static bool IsOpen();
    // The open view of the current engine, or null.
    static GiftCodeView* Instance();

    host::Ref<host::ui::InputField> giftCodeInput;
    host::Ref<host::ui::Button> claimButton;
    host::Ref<host::ui::Button> closeButton;
    host::Ref<host::ui::Text> statusText;
    bool isRedeeming = false;
    std::unique_ptr<Bus::IGiftCodeRewardAdapter> rewardAdapter;

    void Awake() override;
    void OnDestroy() override;

    // Finds the parts (or builds the screen) and wires the handlers; a second run changes
    // nothing more.
    void Bind();
    void OnClaim();
    void OnClose();
    // Offline, the claim button reads "Sign In" and tries the game server again.
    bool OffersSignIn() const { return offersSignIn; }
    static constexpr const char* SignInCaption = "Sign In";

    // The code as sent: the typed text without the white space around it.
    static std::string TrimCode(const std::string& typed);

  private:
    host::Task RedeemRoutine(std::string code);
    void BuildScreen();
    void Wire();
    void SetEditable(bool editable);

    void ShowConnectionState();

    bool screenBuilt = false;
    bool offersSignIn = false;
    std::string claimCaption;                      // the claim button's own caption
    std::vector<host::Ref<host::Component>> wired; // buttons and the field, given handlers once
};

// Registers the game's template "UI/Common/GiftCode" with the current engine, once.
void EnsureGiftCodeTemplate();

// GiftCodeEntryButton: put on a button object, a tap on that button opens the gift-code view.
class GiftCodeEntryButton : public host::ComponentOf<GiftCodeEntryButton> {
  public:
    void Awake() override;

  private:
    bool registered = false;
};

} // namespace tangle
