// AccountChooser: the account picker the desktop credential bridge shows in the game window
// for an interactive sign-in, drawn above every other layer: one button per local account,
// a field to add an account by name, and Cancel. It is opened by a message from the bridge's
// thread ("Open", with the accounts as JSON) and hands the player's choice back through
// `onAnswer`. The same choices are methods, for tests and the headless start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/startup/LocalAccounts.h"
#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class InputField;
}

namespace tangle::startup {

struct ChooserAnswer {
    bool cancelled = false;
    std::string name; // the account picked or added
};

class AccountChooser : public host::ComponentOf<AccountChooser> {
  public:
    static constexpr const char* ObjectName = "AccountChooser";
    static constexpr int SortingOrder = 6000;
    static constexpr size_t MaxListed = 6;

    AccountChooser();
    AccountChooser(const AccountChooser&) = delete;

    // The engine's chooser, made on a persistent object when there is none.
    static AccountChooser& Ensure(host::Engine& engine);
    static AccountChooser* Find(host::Engine& engine);

    std::function<void(const ChooserAnswer&)> onAnswer;

    // Message from the bridge: the accounts as a LocalAccountsFile record.
    void OnOpenMessage(const std::string& accountsJson);
    void Open(const std::vector<LocalAccount>& accounts);
    bool IsOpen() const;
    const std::vector<LocalAccount>& Accounts() const { return accounts_; }

    void Pick(size_t index);
    // An account by name: an existing one, or a new one.
    void PickName(const std::string& name);
    void Cancel();

  private:
    void Build();
    void Answer(ChooserAnswer answer);

    std::vector<LocalAccount> accounts_;
    host::Ref<host::GameObject> layer_;
    host::Ref<host::ui::InputField> nameField_;
};

} // namespace tangle::startup
