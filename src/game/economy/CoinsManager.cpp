#include "game/economy/CoinsManager.h"

#include <algorithm>
#include <string>

#include "game/audio/Toast.h"
#include "host/engine/InstanceSlot.h"
#include "host/engine/SharedInstance.h"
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
    collectedCoins = Progress::Of(engine()).Coins();
    ShowAndSave();
}

void CoinsManager::AddCoins(int amount) {
    collectedCoins += amount;
    ShowAndSave(ProgressReason::CoinsAdded);
}

void CoinsManager::AddCoinsShownLater(int amount) {
    unshownCoins_ += amount;
    AddCoins(amount);
}

void CoinsManager::ShowCreditedCoins(int amount) {
    unshownCoins_ -= std::clamp(amount, 0, unshownCoins_);
    ShowBalance();
}

void CoinsManager::ShowOn(host::ui::Text* label) {
    collectedCoinsText = label;
    unshownCoins_ = 0;
    ShowBalance();
}

void CoinsManager::ShowBalance() {
    SetCoinsText(collectedCoins - unshownCoins_);
}

void CoinsManager::LessCoins(int amount) {
    collectedCoins -= amount;
    ShowAndSave(ProgressReason::CoinsSpent);
}

bool CoinsManager::TrySpendCoins(int amount) {
    if (collectedCoins >= amount) {
        LessCoins(amount);
        return true;
    }
    RefuseForWantOfCoins();
    return false;
}

void CoinsManager::RefuseForWantOfCoins() {
    if (toast) toast->ShowToast(NotEnoughCoinsText);
    if (offerCoins) offerCoins();
}

void CoinsManager::ShowAndSave() {
    ShowBalance();
    Progress::Of(engine()).StoreCoins(collectedCoins);
}

void CoinsManager::ShowAndSave(ProgressReason reason) {
    ShowBalance();
    Progress::Of(engine()).SaveCoins(collectedCoins, reason);
}

void CoinsManager::SetCoinsText(int amount) {
    if (collectedCoinsText) collectedCoinsText->text = '$' + std::to_string(amount);
}

void CoinsManager::ResetBalance() {
    collectedCoins = StartingCoins;
    unshownCoins_ = 0;
    ShowBalance();
}

} // namespace tangle
