#include "game/economy/CoinsManager.h"

#include <string>

#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/audio/Toast.h"
#include "game/flow/DeveloperKeys.h"
#include "game/flow/GameplayToolConfig.h"
#include "host/engine/SharedInstance.h"
#include "host/engine/InstanceSlot.h"
#include "host/input/Input.h"
#include "host/store/Prefs.h"
#include "host/ui/text/Text.h"

namespace tangle {

CoinsManager* CoinsManager::Instance() {
    return host::InstanceSlot<CoinsManager>::Current();
}

CoinsManager* CoinsManager::Instance(const host::Engine& engine) {
    return host::InstanceSlot<CoinsManager>::In(engine);
}

void CoinsManager::Awake() {
    host::ClaimSharedInstance(this);
}

void CoinsManager::Start() {
    collectedCoins = host::PlayerPrefs::GetInt(CoinsKey, StartingCoins);
    ShowAndSave();
}

void CoinsManager::Update() {
    if (DeveloperKeys::Enabled() && host::Input::GetKeyDown(host::Key::C))
        AddCoins(DeveloperCoinGift);
}

void CoinsManager::AddCoins(int amount) {
    collectedCoins += amount;
    ShowAndSave();
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("coins_added");
}

void CoinsManager::LessCoins(int amount) {
    collectedCoins -= amount;
    ShowAndSave();
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("coins_spent");
}

bool CoinsManager::TrySpendCoins(int amount) {
    if (collectedCoins >= amount) {
        LessCoins(amount);
        return true;
    }
    if (Toast* toast = Toast::Instance()) toast->ShowToast(GameplayToolConfig::NotEnoughCoinsText);
    return false;
}

void CoinsManager::ShowAndSave() {
    SetCoinsText(collectedCoins);
    host::PlayerPrefs::SetInt(CoinsKey, collectedCoins);
}

void CoinsManager::SetCoinsText(int amount) {
    if (collectedCoinsText) collectedCoinsText->text = '$' + std::to_string(amount);
}

} // namespace tangle
